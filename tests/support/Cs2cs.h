// PROJ's own command-line transformation, as the reference that reprojected
// vertices are checked against.
#pragma once

#include <string>
#include <vector>

#include "tests/support/ShapefileBuilder.h"

namespace dravik::test {

// Transforms `points` with cs2cs from `source` to `target` (any text cs2cs
// takes as a CRS). cs2cs reads and writes each system's own axis order;
// `swapIn` and `swapOut` turn the drawing's x-east, y-north order into it and
// back. A point cs2cs cannot transform comes back as NaN.
std::vector<Vertex> Cs2cs(const std::string& source, const std::string& target,
                          const std::vector<Vertex>& points, bool swapIn, bool swapOut);

}  // namespace dravik::test
