// The command line of dravik-convert, apart from main() so that tests can
// run it in the process with a conversion of their own.
#pragma once

#include <ostream>

#include "convert/ConversionLog.h"
#include "convert/ConversionOptions.h"
#include "convert/ConvertShapefile.h"

namespace dravik {

// Parses the arguments, runs `convert` with the log going to `out`, and
// gives the exit code: 0 done, 1 any failure (its message on `err`), 2 a
// usage error. Nothing escapes as an exception.
int RunConvertCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                      const ConvertFunction& convert);

}  // namespace dravik
