// A record cut to an area as the run writes it: dropped, whole, or the parts
// inside, with lines in pieces, polygons as closed rings oriented as
// shapefiles orient them, and points kept when inside or on the boundary.
#include "convert/clip/RecordCut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace dravik {
namespace {

// A record's vertices and parts, owned by the test, seen as a ShapeRecord.
struct Record {
  std::vector<int> starts;
  std::vector<ClipVertex> vertices;
  std::vector<double> x, y, z;

  ShapeRecord View() {
    x.clear();
    y.clear();
    z.clear();
    for (const ClipVertex& v : vertices) {
      x.push_back(v.x);
      y.push_back(v.y);
      z.push_back(v.z);
    }
    return {static_cast<std::int32_t>(vertices.size()),
            static_cast<std::int32_t>(starts.size()),
            starts.data(),
            x.data(),
            y.data(),
            z.data()};
  }
};

// The parts of a record, each a path.
std::vector<ClipPath> Parts(const ShapeRecord& shape) {
  std::vector<ClipPath> parts;
  for (std::int32_t p = 0; p < shape.partCount; ++p) {
    const int end = p + 1 < shape.partCount ? shape.partStarts[p + 1] : shape.vertexCount;
    ClipPath& part = parts.emplace_back();
    for (int i = shape.partStarts[p]; i < end; ++i) {
      part.push_back({shape.x[i], shape.y[i], shape.z[i]});
    }
  }
  return parts;
}

double SignedArea(const ClipPath& ring) {
  double sum = 0;
  for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
    sum += ring[i].x * ring[i + 1].y - ring[i + 1].x * ring[i].y;
  }
  return sum / 2;
}

// A square ring, clockwise as outer rings run unless `clockwise` is false.
std::vector<ClipVertex> Square(double x0, double y0, double x1, double y1, bool clockwise = true) {
  std::vector<ClipVertex> ring{{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}, {x0, y0, 0}};
  if (!clockwise) std::reverse(ring.begin(), ring.end());
  return ring;
}

Record Rings(const std::vector<std::vector<ClipVertex>>& rings) {
  Record record;
  for (const std::vector<ClipVertex>& ring : rings) {
    record.starts.push_back(static_cast<int>(record.vertices.size()));
    record.vertices.insert(record.vertices.end(), ring.begin(), ring.end());
  }
  return record;
}

const Box kTen{0, 0, 10, 10};

// Both areas hold (5, 5) and lie within kTen; the L lacks the square from (5, 5) to (10, 10).
ClipArea Area(bool l) {
  if (!l) return ClipArea::Rectangle(kTen, "--clip");
  std::vector<ClipPath> bottom{Square(0, 0, 10, 5)};
  std::vector<ClipPath> left{Square(0, 5, 5, 10)};
  return ClipArea::UnionOf({bottom, left}, "area.shp");
}

struct Case {
  const char* name;
  std::int32_t shapeType;
  Record record;
  RecordCut::Kept rectangle;  // what a cut to kTen keeps
  RecordCut::Kept l;          // and one to the L
  std::size_t parts;          // of the L's cut, when it cuts
  std::size_t vertices;
};

using K = RecordCut::Kept;

std::vector<Case> Cases() {
  return {
      {"a line inside", 3, Rings({{{1, 1, 0}, {4, 4, 0}}}), K::kWhole, K::kWhole, 0, 0},
      {"a line outside", 3, Rings({{{11, 1, 0}, {14, 4, 0}}}), K::kNothing, K::kNothing, 0, 0},
      {"a line inside the box, across the notch", 3, Rings({{{2, 7, 0}, {7, 7, 0}, {7, 2, 0}}}),
       K::kWhole, K::kCut, 2, 4},
      {"a line around the notch, inside the L", 3,
       Rings({{{1, 8, 0}, {4, 8, 0}, {4, 1, 0}, {9, 1, 0}}}), K::kWhole, K::kWhole, 0, 0},
      {"two parts, one outside", 3, Rings({{{1, 1, 0}, {4, 1, 0}}, {{20, 20, 0}, {30, 30, 0}}}),
       K::kCut, K::kCut, 1, 2},
      {"a part of one vertex beside a line inside", 3,
       Rings({{{1, 1, 0}}, {{2, 2, 0}, {3, 2, 0}}, {{7, 7, 0}}}), K::kWhole, K::kCut, 2, 3},
      {"a square inside", 5, Rings({Square(1, 1, 4, 4)}), K::kWhole, K::kWhole, 0, 0},
      {"a square over the notch's corner", 5, Rings({Square(4, 4, 6, 6)}), K::kWhole, K::kCut, 1,
       7},
      {"a frame around the area, which lies in its hole", 5,
       Rings({Square(-5, -5, 15, 15), Square(-1, -1, 11, 11, false)}), K::kNothing, K::kNothing, 0,
       0},
      {"an unclosed ring across the edge", 5,
       Rings({{{8, 1, 0}, {8, 4, 0}, {12, 4, 0}, {12, 1, 0}}}), K::kCut, K::kCut, 1, 5},
      {"a bow tie, crossing itself, across the edge", 5,
       Rings({{{8, 1, 0}, {12, 4, 0}, {12, 1, 0}, {8, 4, 0}, {8, 1, 0}}}), K::kCut, K::kCut, 1, 4},
      {"rings too short to hold anything", 5, Rings({{{8, 1, 0}, {12, 4, 0}, {8, 1, 0}}}),
       K::kNothing, K::kNothing, 0, 0},
      {"a point inside", 1, Rings({{{5, 5, 0}}}), K::kWhole, K::kWhole, 0, 0},
      {"a point on the boundary", 1, Rings({{{10, 3, 0}}}), K::kWhole, K::kWhole, 0, 0},
      {"a point in the notch", 1, Rings({{{7, 7, 0}}}), K::kWhole, K::kNothing, 0, 0},
      {"a multipoint", 8, Rings({{{1, 1, 0}, {7, 7, 0}, {12, 1, 0}, {2, 8, 0}}}), K::kCut, K::kCut,
       0, 2},
      {"a multipatch, drawn as its points", 31,
       Rings({Square(4, 4, 6, 6), {{12, 1, 0}, {2, 2, 0}, {13, 3, 0}}}), K::kCut, K::kCut, 0, 5},
  };
}

TEST(RecordCut, KeepsWhatLiesInTheAreaInThePartsTheRunWrites) {
  for (const bool l : {false, true}) {
    const ClipArea area = Area(l);
    for (Case& c : Cases()) {
      // One cut for two records of each case's type: what the first left
      // in its memory must not show in the second.
      RecordCut cut(area, c.shapeType, "roads.shp");
      Record other = Rings({Square(-3, -3, 3, 3), Square(7, 7, 8, 8, false)});
      cut.Cut(other.View(), false);
      const ShapeRecord shape = c.record.View();
      const RecordCut::Result result = cut.Cut(shape, false);
      const std::string name = std::string(c.name) + (l ? ", L" : ", rectangle");
      const K expected = l ? c.l : c.rectangle;
      ASSERT_EQ(result.kept, expected) << name;
      if (expected == K::kNothing) {
        EXPECT_EQ(result.shape, nullptr) << name;
        continue;
      }
      if (expected == K::kWhole) {
        EXPECT_EQ(result.shape, &shape) << name;
        continue;
      }
      const ShapeRecord& kept = *result.shape;
      for (std::int32_t i = 0; i < kept.vertexCount; ++i) {
        EXPECT_TRUE(area.Holds(kept.x[i], kept.y[i])) << name << " vertex " << i;
        EXPECT_EQ(kept.z[i], 0) << name;
      }
      if (!l) continue;
      EXPECT_EQ(static_cast<std::size_t>(kept.partCount), c.parts) << name;
      EXPECT_EQ(static_cast<std::size_t>(kept.vertexCount), c.vertices) << name;
    }
  }
}

TEST(RecordCut, GivesPolygonsClosedRingsOutersClockwiseHolesCounterClockwise) {
  const ClipArea area = Area(false);
  RecordCut cut(area, 5, "parcels.shp");
  // A square with a hole, across the right edge; the hole, counter-clockwise
  // as given, stays inside; a second square that the edge cuts in two.
  Record record = Rings({Square(6, 1, 14, 9), Square(7, 4, 8, 6, false), Square(-2, 2, 1, 3)});
  const RecordCut::Result result = cut.Cut(record.View(), false);
  ASSERT_EQ(result.kept, K::kCut);
  const std::vector<ClipPath> rings = Parts(*result.shape);
  ASSERT_EQ(rings.size(), 3u);
  double area2 = 0;
  int holes = 0;
  for (const ClipPath& ring : rings) {
    ASSERT_GE(ring.size(), 4u);
    EXPECT_EQ(ring.front(), ring.back());
    const double signedArea = SignedArea(ring);
    // The hole is the one ring of area 2.
    const bool hole = std::abs(std::abs(signedArea) - 2) < 1e-12;
    holes += hole ? 1 : 0;
    EXPECT_EQ(signedArea > 0, hole);
    area2 += signedArea;
  }
  EXPECT_EQ(holes, 1);
  EXPECT_NEAR(-area2, 4 * 8 - 2 + 1, 1e-12);
  // Each polygon's outer ring comes before its holes.
  EXPECT_LT(SignedArea(rings.front()), 0);
}

TEST(RecordCut, VerticesMadeOnTheBoundaryTakeZAlongTheirSegmentOrNoneWithoutZ) {
  const ClipArea area = Area(false);
  struct ZCase {
    const char* name;
    std::int32_t shapeType;
    Record record;
    double cutZ;  // of every vertex made at x = 10
  };
  // Z rises along x from 0 at x = 6 by 1 a unit: 4 at the edge.
  ZCase cases[] = {
      {"a line", 13, Rings({{{6, 5, 0}, {12, 5, 6}}}), 4},
      {"a polygon", 15, Rings({{{6, 2, 0}, {6, 8, 0}, {14, 8, 8}, {14, 2, 8}, {6, 2, 0}}}), 4},
  };
  for (ZCase& c : cases) {
    RecordCut cut(area, c.shapeType, "z.shp");
    const ShapeRecord shape = c.record.View();
    for (const bool withZ : {true, false}) {
      const RecordCut::Result result = cut.Cut(shape, withZ);
      ASSERT_EQ(result.kept, K::kCut) << c.name;
      const ShapeRecord& kept = *result.shape;
      int made = 0;
      for (std::int32_t i = 0; i < kept.vertexCount; ++i) {
        const bool onEdge = kept.x[i] == 10;
        made += onEdge ? 1 : 0;
        const double expected = !withZ ? 0 : onEdge ? c.cutZ : kept.x[i] - 6;
        EXPECT_NEAR(kept.z[i], expected, 1e-12) << c.name << " withZ " << withZ << " at " << i;
      }
      EXPECT_GE(made, 1) << c.name;
    }
  }
}

}  // namespace
}  // namespace dravik
