// One record's shape as the run reads it: its vertices and where its parts
// start. A view of memory that the reader owns.
#pragma once

#include <cstdint>

namespace dravik {

struct ShapeRecord {
  std::int32_t vertexCount = 0;
  std::int32_t partCount = 0;
  const int* partStarts = nullptr;  // partCount of them
  const double* x = nullptr;        // vertexCount each
  const double* y = nullptr;
  const double* z = nullptr;  // zeros for a shape without Z

  // A record of one vertex and no parts, such as each of a point file's.
  bool IsSingleVertex() const { return vertexCount == 1 && partCount == 0; }
};

}  // namespace dravik
