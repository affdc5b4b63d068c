// The whole-run tests run twice, everything on the run's thread and with two
// formatting threads: ctest sets DRAVIK_TEST_FORMAT_THREADS for each. Without
// it the runs keep the default.
#pragma once

#include <cstdlib>
#include <string>

#include "convert/ConversionOptions.h"

namespace dravik::test {

inline ConversionOptions WithTestFormatThreads(ConversionOptions options) {
  const char* threads = std::getenv("DRAVIK_TEST_FORMAT_THREADS");
  if (threads != nullptr && *threads != '\0') options.formatThreads = std::stoi(threads);
  return options;
}

}  // namespace dravik::test
