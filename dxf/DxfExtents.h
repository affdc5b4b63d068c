// The box a drawing's header and view take in. Every number of it is one a
// DXF file can hold: a box that would reach beyond the largest double stops
// there.
#pragma once

#include <algorithm>
#include <limits>

namespace dravik {

struct DxfExtents {
  double minX = 0;
  double minY = 0;
  double maxX = 0;
  double maxY = 0;

  // A box that takes in nothing yet (Include makes it one).
  static constexpr DxfExtents None() {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    return {kInf, kInf, -kInf, -kInf};
  }
  bool IsNone() const { return minX > maxX; }

  // Widens the box to take in [x0, x1] x [y0, y1], each edge kept finite.
  void Include(double x0, double y0, double x1, double y1) {
    constexpr double kMax = std::numeric_limits<double>::max();
    minX = std::min(minX, std::max(x0, -kMax));
    minY = std::min(minY, std::max(y0, -kMax));
    maxX = std::max(maxX, std::min(x1, kMax));
    maxY = std::max(maxY, std::min(y1, kMax));
  }
  void Include(const DxfExtents& other) {
    if (!other.IsNone()) Include(other.minX, other.minY, other.maxX, other.maxY);
  }
};

}  // namespace dravik
