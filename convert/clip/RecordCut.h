// What is left of each record of one source in the area a drawing is cut to,
// in the parts the run writes: a line record's pieces each a part of its own
// (each its own POLYLINE); a polygon record's polygons, all their rings as
// parts, outer rings clockwise and holes counter-clockwise, each closed; of
// every type drawn as points (points, multipoints, multipatches, unknown
// types) the vertices in the area or on its boundary, without parts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "convert/clip/ClipArea.h"
#include "convert/shapefile/ShapeRecord.h"

namespace dravik {

class RecordCut {
 public:
  enum class Kept {
    kNothing,  // no vertex of it lies in the area: nothing is written
    kWhole,    // all of it lies in the area: the record is written as it is
    kCut,      // the pieces that lie in the area
  };

  struct Result {
    Kept kept;
    // Null for kNothing; the record given for kWhole; for kCut a view of the
    // cut's own memory, valid until its next Cut.
    const ShapeRecord* shape;
  };

  // One cut for every record of a source of `shapeType`; `area` must outlive
  // it, and both serve one thread at a time (GEOS's context is the area's).
  // `sourcePath` names the source in messages.
  RecordCut(const ClipArea& area, std::int32_t shapeType, std::string sourcePath);

  // What of `shape` lies in the area. With `withZ` the vertices made on the
  // boundary take their Z along the segment they were cut from; without it
  // every Z of a cut is 0. Raises EConversionError naming the source when
  // GEOS cannot cut a shape.
  Result Cut(const ShapeRecord& shape, bool withZ);

 private:
  enum class Drawn { kPoints, kLines, kPolygons };

  Result CutPoints(const ShapeRecord& shape, bool withZ);
  Result CutLines(const ShapeRecord& shape, bool withZ);
  Result CutPolygons(const ShapeRecord& shape, bool withZ);
  void StartCut();
  void AppendVertex(const ClipVertex& v) {
    x_.push_back(v.x);
    y_.push_back(v.y);
    z_.push_back(v.z);
  }
  void AppendPart(const ClipPath& path);
  Result Finished();

  const ClipArea& area_;
  Drawn drawn_;
  std::string sourcePath_;
  // The cut's own memory, reused from record to record.
  std::vector<double> x_;
  std::vector<double> y_;
  std::vector<double> z_;
  std::vector<int> partStarts_;
  ClipPath path_;                // a line's part
  std::vector<ClipPath> rings_;  // a polygon's rings
  ShapeRecord cut_;
};

}  // namespace dravik
