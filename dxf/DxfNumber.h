// A coordinate as DXF number text: five decimals, a full stop whatever the
// locale says, right-aligned in 16 characters and never cut.
#pragma once

#include <cstddef>

#include "rtl/NumberFormat.h"

namespace dravik {

inline constexpr int kDxfNumberWidth = 16;
inline constexpr int kDxfDecimals = 5;
inline constexpr std::size_t kMaxDxfNumberText = kMaxNumberText + kDxfNumberWidth;

// Writes the number text of `value` into `out` (kMaxDxfNumberText bytes) and
// returns its length.
std::size_t DxfNumberText(double value, char* out);

}  // namespace dravik
