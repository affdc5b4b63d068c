// The command line of dravik-convert, apart from main() so that tests can
// run it in the process with a conversion of their own.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <ostream>

#include "convert/ConversionLog.h"
#include "convert/ConversionOptions.h"
#include "convert/run/ConvertShapefile.h"

namespace dravik {

// What the command knows of the process around it.
struct CommandConsole {
  // Standard error is a terminal: the progress bar shows there once a run
  // lasts, and `errColumns` gives its width at the moment.
  bool errIsTerminal = false;
  std::function<std::size_t()> errColumns;
  // Set when a signal asks the command to stop, and which signal it was.
  const std::atomic<bool>* stopRequested = nullptr;
  const std::atomic<int>* stopSignal = nullptr;
};

// Parses the arguments, runs `convert` for each shapefile with the log going
// to `out`, and gives the exit code: 0 done, 1 any failure (its message on
// `err`), 2 a usage error, 128 + the signal's number when a signal stopped
// the run. Nothing escapes as an exception.
int RunConvertCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                      const ConvertFunction& convert, const CommandConsole& console = {});

// main() of dravik-convert: SIGPIPE ignored, SIGINT and SIGTERM turned into a
// request to stop, standard error's terminal found; the command then runs on
// std::cout and std::cerr.
int ConvertCommandMain(int argc, const char* const* argv, const ConvertFunction& convert);

}  // namespace dravik
