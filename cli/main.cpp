// dravik-convert: the conversion run of the window, for batch work.
#include <iostream>

#include "cli/ConvertCommand.h"
#include "convert/ConvertShapefile.h"

int main(int argc, char** argv) {
  return dravik::RunConvertCommand(argc, argv, std::cout, std::cerr, dravik::ConvertShapefile);
}
