// The window program's command line: `dravik [SHAPEFILE]`, or --help or
// --version, which print their text and end the program before any window.
#pragma once

#include <QString>
#include <optional>
#include <ostream>

#include "cmdline/CommandLineText.h"

namespace dravik {

struct StartArguments {
  // Set when the program ends here with this code (help, version or a
  // usage error, already printed).
  std::optional<int> exitCode;
  // The shapefile to open, as an absolute clean path; empty when none.
  QString shapefile;
};

StartArguments ReadStartArguments(int argc, const char* const* argv, const CommandLineText& text,
                                  const std::string& versionText, std::ostream& out,
                                  std::ostream& err);

}  // namespace dravik
