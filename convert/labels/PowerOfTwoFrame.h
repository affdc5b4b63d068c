// Coordinates scaled by the power of two that brings the farthest of them
// within 1, so that no square or product of them overflows. A power of two
// scales every sum, product, quotient and square root exactly: a result
// worked out in the frame is the one the coordinates as they are give,
// scaled, wherever those do not overflow.
#pragma once

#include <algorithm>
#include <cmath>

namespace dravik {

class PowerOfTwoFrame {
 public:
  PowerOfTwoFrame() = default;
  // The frame of coordinates none of which is farther from 0 than `extent`.
  explicit PowerOfTwoFrame(double extent) {
    std::frexp(extent, &exponent_);
    // 2 to the power of 1000 at most, which a double holds.
    exponent_ = std::max(exponent_, -1000);
    scale_ = std::ldexp(1.0, -exponent_);
  }

  double In(double value) const { return value * scale_; }
  double Out(double value) const { return std::ldexp(value, exponent_); }

 private:
  int exponent_ = 0;
  double scale_ = 1;
};

}  // namespace dravik
