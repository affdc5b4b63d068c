// dravik-convert: the conversion run of the window, for batch work.
#include "cli/ConvertCommand.h"
#include "convert/run/ConvertShapefile.h"

int main(int argc, char** argv) {
  return dravik::ConvertCommandMain(argc, argv, dravik::ConvertShapefile);
}
