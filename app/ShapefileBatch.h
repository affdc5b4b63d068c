// Several shapefiles converted by one press of 変換: one after the other on
// the run's thread, each as a run of its own would be, with one cancel flag
// and one progress line for them all. A shapefile that fails is reported in
// the log and the next one goes on.
#pragma once

#include <atomic>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "convert/run/ConvertShapefile.h"

namespace dravik {

// One shapefile of a batch: its run's options (paths included) and the
// window's notes for its block of the log.
struct BatchFile {
  ConversionOptions options;
  std::vector<std::string> notes;
};

// Raised when every shapefile of a batch has had its turn and some failed.
class EBatchFailures : public std::runtime_error {
 public:
  EBatchFailures(int failed, int total);
};

class ShapefileBatch {
 public:
  // No files: no batch.
  explicit ShapefileBatch(std::vector<BatchFile> files = {}) : files_(std::move(files)) {}

  int Count() const { return static_cast<int>(files_.size()); }
  // The shapefile whose records are being converted, counted from 1; 0
  // before the first reports any.
  int Current() const { return current_.load(std::memory_order_relaxed); }

  // The run of the whole batch through `convert`, for a BackgroundRun: it
  // takes the cancel flag and progress callback from the options it is given
  // and refers to this object. Each shapefile's block of the log starts with
  // the line naming it; a failure adds its error line. It ends as cancelled
  // when stopped, with EBatchFailures when any failed.
  ConvertFunction Function(ConvertFunction convert);

 private:
  std::vector<BatchFile> files_;
  std::atomic<int> current_{0};
};

}  // namespace dravik
