// RecordCut on real shapefiles against cutters of its own: GEOS's overlay of
// each record as a whole and GDAL's ogr2ogr -clipdst keep the same length,
// area or points; no vertex kept lies outside the area; every vertex made on
// the boundary has its Z along the segment it was cut from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "convert/clip/RecordCut.h"
#include "convert/shapefile/ShapeFile.h"
#include "dxf/ShapeTypeGroups.h"
#include "tests/convert/clip/CutReference.h"
#include "tests/support/CaseName.h"
#include "tests/support/TempDir.h"

namespace dravik {
namespace {

using test::AreaBoxes;

// Real shapefiles of every kind that is cut: lines and polygons with and
// without Z, holes, many parts, points and multipoints.
struct Fixture {
  const char* name;  // its folder and base name in the test data
};
const Fixture kFixtures[] = {
    {"mbostock-polylines/polylines"},
    {"goshp-polylinez/polylinez"},
    {"shapefilejs-export-polylinez/export_polylinez"},
    {"mbostock-polygons/polygons"},
    {"goshp-polygonz/polygonz"},
    {"pyshp-mypolyz/MyPolyZ"},
    {"mbostock-congress22/Congress22"},
    {"shapefilejs-lga2013/LGA_2013_AUST"},
    {"goshp-point/point"},
    {"goshp-multipoint/multipoint"},
};

// A box of `from` to `to` fractions of `extent` in X and Y.
Box Within(const Box& extent, double fromX, double fromY, double toX, double toY) {
  const double w = extent.maxX - extent.minX;
  const double h = extent.maxY - extent.minY;
  return {extent.minX + fromX * w, extent.minY + fromY * h, extent.minX + toX * w,
          extent.minY + toY * h};
}

// A rectangle, an L of two boxes and a frame with a hole, each crossing the
// middle of the extent.
std::vector<std::pair<std::string, AreaBoxes>> Areas(const Box& extent) {
  return {
      {"rectangle", {{{Within(extent, 0.2, 0.3, 0.75, 0.8), false, {}}}}},
      {"L",
       {{{Within(extent, 0.1, 0.1, 0.9, 0.5), false, {}},
         {Within(extent, 0.1, 0.5, 0.5, 0.9), false, {}}}}},
      {"frame",
       {{{Within(extent, 0.1, 0.1, 0.9, 0.9), true, Within(extent, 0.4, 0.35, 0.6, 0.65)}}}},
  };
}

// The area as ClipArea takes it: each box clockwise, its hole counter-clockwise.
ClipArea ClipAreaOf(const AreaBoxes& boxes) {
  const auto ring = [](const Box& b, bool clockwise) {
    ClipPath path{{b.minX, b.minY, 0},
                  {b.minX, b.maxY, 0},
                  {b.maxX, b.maxY, 0},
                  {b.maxX, b.minY, 0},
                  {b.minX, b.minY, 0}};
    if (!clockwise) std::reverse(path.begin(), path.end());
    return path;
  };
  std::vector<std::vector<ClipPath>> polygons;
  for (const AreaBoxes::Polygon& polygon : boxes.polygons) {
    polygons.push_back({ring(polygon.outer, true)});
    if (polygon.hasHole) polygons.back().push_back(ring(polygon.hole, false));
  }
  return ClipArea::UnionOf(polygons, "area.shp");
}

// Whether the vertex at `i` of `kept`, where it lies on a segment of a part
// of `source` (within `tolerance`), has the Z that segment has there. A
// vertex on none is a corner of the area, inside a polygon.
bool ZAlongItsSegment(const ShapeRecord& source, const ShapeRecord& kept, std::int32_t i,
                      double tolerance) {
  bool onASegment = false;
  for (std::int32_t p = 0; p < std::max(source.partCount, 1); ++p) {
    const int from = source.partCount > 0 ? source.partStarts[p] : 0;
    const int to = p + 1 < source.partCount ? source.partStarts[p + 1] : source.vertexCount;
    for (int s = from; s + 1 < to; ++s) {
      const double dx = source.x[s + 1] - source.x[s];
      const double dy = source.y[s + 1] - source.y[s];
      const double length2 = dx * dx + dy * dy;
      const double t =
          length2 > 0
              ? std::clamp(
                    ((kept.x[i] - source.x[s]) * dx + (kept.y[i] - source.y[s]) * dy) / length2,
                    0.0, 1.0)
              : 0.0;
      if (std::hypot(source.x[s] + t * dx - kept.x[i], source.y[s] + t * dy - kept.y[i]) >
          tolerance) {
        continue;
      }
      onASegment = true;
      const double z = source.z[s] + t * (source.z[s + 1] - source.z[s]);
      if (std::abs(z - kept.z[i]) <= 1e-9 * (1 + std::abs(z))) return true;
    }
  }
  return !onASegment;
}

class RecordCutOnRealShapefiles : public ::testing::TestWithParam<Fixture> {};

TEST_P(RecordCutOnRealShapefiles, KeepsWhatGeosAndOgr2ogrKeepWithNothingOutside) {
  const char* const fixture = GetParam().name;
  const std::string base = std::string(DRAVIK_TEST_DATA) + "/" + fixture;
  const ShapefileInfo info = ShapeFile(base).Info();
  const Box extent{info.minBound[0], info.minBound[1], info.maxBound[0], info.maxBound[1]};
  for (const auto& [areaName, boxes] : Areas(extent)) {
    const std::string name = std::string(fixture) + ", " + areaName;
    const ClipArea area = ClipAreaOf(boxes);
    const test::GeosReference reference(boxes);
    const double size = std::max(extent.maxX - extent.minX, extent.maxY - extent.minY);
    RecordCut cut(area, info.shapeType, base + ".shp");
    // Each reader reads each record once.
    ShapeFile shapes(base);
    double kept = 0;
    double expected = 0;
    int cutRecords = 0;
    for (std::int32_t r = 0; r < info.recordCount; ++r) {
      const ShapeRecord* shape = shapes.Read(r);
      ASSERT_NE(shape, nullptr) << name;
      const RecordCut::Result result = cut.Cut(*shape, true);
      expected += reference.MeasureInside(*shape, info.shapeType);
      if (result.kept == RecordCut::Kept::kNothing) continue;
      const ShapeRecord& inside = *result.shape;
      kept += test::Measure(inside, info.shapeType);
      cutRecords += result.kept == RecordCut::Kept::kCut ? 1 : 0;
      for (std::int32_t i = 0; i < inside.vertexCount; ++i) {
        EXPECT_LE(reference.Distance(inside.x[i], inside.y[i]), 1e-9 * size)
            << name << ", record " << r << ", vertex " << i;
        if (IsVertexZType(info.shapeType) && result.kept == RecordCut::Kept::kCut) {
          EXPECT_TRUE(ZAlongItsSegment(*shape, inside, i, 1e-9 * size))
              << name << ", record " << r << ", vertex " << i << " Z " << inside.z[i];
        }
      }
    }
    // The boxes cross the middle of every fixture's lines and polygons.
    if (IsPolylineType(info.shapeType)) {
      EXPECT_GT(cutRecords, 0) << name;
    }
    EXPECT_NEAR(kept, expected, 1e-9 * std::abs(expected)) << name;
    const test::TempDir folder;
    EXPECT_NEAR(kept, reference.Ogr2ogrMeasure(base + ".shp", info.shapeType, folder.Path()),
                1e-9 * std::abs(expected))
        << name << " against ogr2ogr";
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RecordCutOnRealShapefiles, ::testing::ValuesIn(kFixtures),
                         test::CaseName());

}  // namespace
}  // namespace dravik
