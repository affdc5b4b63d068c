// The vertices of each part of a record, as far as its part starts can be
// trusted: a damaged record's may run out of order or past its vertices.
#pragma once

#include <algorithm>
#include <cstdint>

#include "convert/shapefile/ShapeRecord.h"

namespace dravik {

struct VertexRange {
  std::int32_t from;
  std::int32_t to;  // past the last
};

// Vertices without parts make one.
inline std::int32_t PartCountOf(const ShapeRecord& shape) {
  return shape.partCount > 0 ? shape.partCount : (shape.vertexCount > 0 ? 1 : 0);
}

// Part `p`'s vertices: what lies between its start and the next part's, both
// held to the record's vertices; none when they run backwards.
inline VertexRange PartVertices(const ShapeRecord& shape, std::int32_t p) {
  if (shape.partCount <= 0) return {0, shape.vertexCount};
  const auto held = [&shape](std::int32_t i) { return std::clamp(i, 0, shape.vertexCount); };
  const std::int32_t from = held(shape.partStarts[p]);
  const std::int32_t to =
      p + 1 < shape.partCount ? held(shape.partStarts[p + 1]) : shape.vertexCount;
  return {from, std::max(from, to)};
}

}  // namespace dravik
