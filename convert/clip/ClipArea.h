// The area a drawing is cut to, and the cutting of each record's shapes by
// it, done by GEOS. Lines are cut at the area's boundary into pieces, one
// for each stretch inside; polygons into the closed polygons, holes kept,
// that lie inside; points are kept or dropped whole. A vertex made where a
// shape crosses the boundary takes its Z from the segment it was cut from,
// in proportion along it; every other vertex is one of the record's own.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "convert/clip/GeosHandles.h"
#include "convert/coords/CoordinateTransform.h"

namespace dravik {

struct ClipVertex {
  double x;
  double y;
  double z;

  bool operator==(const ClipVertex&) const = default;
};

// A line, or a ring whose last vertex repeats its first.
using ClipPath = std::vector<ClipVertex>;

// A polygon: its outer ring first, then its holes.
struct ClipPolygon {
  std::vector<ClipPath> rings;
};

class ClipArea {
 public:
  // The box from (minX, minY) to (maxX, maxY); refused (EConversionError
  // naming `source`) unless each corner is finite and the box has room.
  static ClipArea Rectangle(const Box& box, const std::string& source);
  // The union of `polygons`, each given by its rings as a shapefile stores
  // them (outer rings clockwise, holes counter-clockwise, in any order);
  // refused when it covers nothing.
  static ClipArea UnionOf(const std::vector<std::vector<ClipPath>>& polygons,
                          const std::string& source);

  ClipArea(ClipArea&&) noexcept;
  ClipArea& operator=(ClipArea&&) noexcept;
  ~ClipArea();

  // The box around the area.
  const Box& Bounds() const { return bounds_; }
  // Whether a record within `box` cannot touch the area: such a record is
  // dropped without looking at its vertices.
  bool Misses(const Box& box) const {
    return box.maxX < bounds_.minX || box.minX > bounds_.maxX || box.maxY < bounds_.minY ||
           box.minY > bounds_.maxY;
  }
  // Whether every point of `box` lies in the area or on its boundary: a
  // record within it is kept whole. Exact; cheap for a rectangular area.
  bool Covers(const Box& box) const;
  // Whether the point lies in the area or on its boundary.
  bool Holds(double x, double y) const;
  // The pieces of the line through `vertices` that lie in the area, in the
  // order GEOS gives them; with `withZ` false every Z is 0.
  std::vector<ClipPath> CutLine(const ClipPath& vertices, bool withZ) const;
  // The polygons that the rings of one polygon record make inside the area.
  std::vector<ClipPolygon> CutPolygon(const std::vector<ClipPath>& rings, bool withZ) const;

 private:
  struct Geos;
  ClipArea(std::unique_ptr<Geos> geos, const Box& bounds);

  std::unique_ptr<Geos> geos_;
  Box bounds_;
};

}  // namespace dravik
