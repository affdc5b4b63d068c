// dravik-convert: the conversion run of the window, for batch work.
#include <csignal>
#include <iostream>

#include "cli/ConvertCommand.h"
#include "convert/ConvertShapefile.h"

int main(int argc, char** argv) {
  // A reader that goes away (`dravik-convert ... | head -1`) must not kill the
  // run half-way: the log then stops, the drawing is still finished, and the
  // conversion's result alone decides the exit code.
  std::signal(SIGPIPE, SIG_IGN);
  return dravik::RunConvertCommand(argc, argv, std::cout, std::cerr, dravik::ConvertShapefile);
}
