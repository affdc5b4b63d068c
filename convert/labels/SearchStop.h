// Where a label's search looks at the run's stop: a part of millions of
// vertices takes long enough that a stop must not wait for its end.
#pragma once

#include <atomic>
#include <cstddef>

#include "convert/ConversionCancelled.h"

namespace dravik {

// Raises EConversionCancelled when `stop` (when not null) is set.
inline void StopIfAsked(const std::atomic<bool>* stop) {
  if (stop != nullptr && stop->load(std::memory_order_relaxed)) throw EConversionCancelled();
}

// The same at step `i` of a long loop, looked at once every 65 536 steps.
inline void StopEvery64K(std::size_t i, const std::atomic<bool>* stop) {
  if ((i & 0xFFFF) == 0) StopIfAsked(stop);
}

}  // namespace dravik
