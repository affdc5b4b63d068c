// The orientation of rings, by the sign of their area.
#pragma once

#include <cstddef>

#include "convert/clip/ClipArea.h"

namespace dravik {

// Twice the signed area of a ring whose last vertex repeats its first:
// negative when it runs clockwise, as a shapefile's outer rings do.
inline double SignedArea2(const ClipPath& ring) {
  double sum = 0;
  for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
    sum += ring[i].x * ring[i + 1].y - ring[i + 1].x * ring[i].y;
  }
  return sum;
}

}  // namespace dravik
