// How far a conversion run has come, as the run reports it between records.
#pragma once

#include <cstdint>

namespace dravik {

struct RunProgress {
  // Records converted so far, of the records the run converts (the record
  // count, or fewer under a record limit).
  std::int32_t recordsDone = 0;
  std::int32_t recordsTotal = 0;
  // Bytes of the drawing written so far, buffered ones included.
  std::uint64_t bytesWritten = 0;
};

// recordsDone as a whole percentage of recordsTotal; 100 when there is nothing to do.
inline int ProgressPercent(const RunProgress& progress) {
  if (progress.recordsTotal <= 0) return 100;
  return static_cast<int>(static_cast<std::int64_t>(progress.recordsDone) * 100 /
                          progress.recordsTotal);
}

}  // namespace dravik
