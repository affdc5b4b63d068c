// The vertices of each part of a record, as far as its part starts can be
// trusted: a damaged record's may run out of order or past its vertices;
// and the box of a stretch of them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "convert/coords/CoordinateTransform.h"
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

namespace detail {

// The least and greatest of `values[from, to)` in four lanes: one running
// minimum would be a chain of compares, each waiting for the one before,
// where four lanes go through vector registers. A NaN is passed over, as
// std::min passes it over.
inline void ExtentOf(const double* values, std::int32_t from, std::int32_t to, double& min,
                     double& max) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  double low[4] = {kInfinity, kInfinity, kInfinity, kInfinity};
  double high[4] = {-kInfinity, -kInfinity, -kInfinity, -kInfinity};
  std::int32_t i = from;
  for (; i + 4 <= to; i += 4) {
    for (int lane = 0; lane < 4; ++lane) {
      low[lane] = std::min(low[lane], values[i + lane]);
      high[lane] = std::max(high[lane], values[i + lane]);
    }
  }
  for (; i < to; ++i) {
    low[0] = std::min(low[0], values[i]);
    high[0] = std::max(high[0], values[i]);
  }
  min = std::min(std::min(low[0], low[1]), std::min(low[2], low[3]));
  max = std::max(std::max(high[0], high[1]), std::max(high[2], high[3]));
}

}  // namespace detail

// The box of the vertices in `range`; for none, a box whose minimum lies
// above its maximum.
inline Box BoxOfVertices(const ShapeRecord& shape, VertexRange range) {
  Box box{};
  detail::ExtentOf(shape.x, range.from, range.to, box.minX, box.maxX);
  detail::ExtentOf(shape.y, range.from, range.to, box.minY, box.maxY);
  return box;
}

}  // namespace dravik
