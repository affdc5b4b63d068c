// Where a record's label goes, from the record's vertices as they are
// written: a line's at the middle of its longest part, measured along it,
// turned along the segment there and never upside down; a polygon's at the
// pole of inaccessibility of its largest part, so that it sits inside
// concave and holed shapes too. Part starts are taken as the record holds
// them, clamped to its vertices.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "convert/labels/EvenOddBands.h"
#include "convert/labels/PoleOfInaccessibility.h"
#include "convert/shapefile/ShapeRecord.h"

namespace dravik {

// Z: where the record's vertices carry one, a line's Z at the place, a
// polygon's mean Z of its largest part's vertices; else 0.
struct LabelPlace {
  double x = 0;
  double y = 0;
  double z = 0;
  double angle = 0;  // degrees, from -90 to 90
};

class LabelPlacer {
 public:
  // A polygon's label that `stop` (when not null) ends with
  // EConversionCancelled once it is set.
  explicit LabelPlacer(const std::atomic<bool>* stop = nullptr) : stop_(stop), pole_(stop) {}

  // The pole is found within this share of the larger side of the part's
  // box.
  static constexpr double kPolePrecision = 0.01;

  // Nothing for a record without vertices.
  static bool HasPlace(const ShapeRecord& shape) { return shape.vertexCount > 0; }

  LabelPlace AlongLine(const ShapeRecord& shape) const;
  LabelPlace InPolygon(const ShapeRecord& shape);

 private:
  // Lists the edges of the ring of vertices `begin` to `end`, of the heights
  // minY to maxY, in largestBands_.
  void IndexLargest(const ShapeRecord& shape, std::int32_t begin, std::int32_t end, double minY,
                    double maxY);

  const std::atomic<bool>* stop_;
  PoleOfInaccessibility pole_;
  std::vector<PoleOfInaccessibility::Ring> rings_;
  // The largest ring's edges, by bands, to tell the rings inside it.
  std::vector<double> ax_, ay_, bx_, by_;
  EvenOddBands largestBands_;
};

}  // namespace dravik
