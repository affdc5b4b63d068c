// A conversion for the window's tests that keeps the options of each run it
// is given and converts nothing.
#pragma once

#include <mutex>
#include <vector>

#include "convert/run/ConvertShapefile.h"

namespace dravik::test {

struct RecordingConvert {
  ConvertFunction Function() {
    return [this](const ConversionOptions& options, ConversionLog&) {
      const std::lock_guard<std::mutex> lock(mutex);
      seen = options;
      runs.push_back(options);
    };
  }
  std::mutex mutex;
  ConversionOptions seen;  // the last run's
  std::vector<ConversionOptions> runs;
};

}  // namespace dravik::test
