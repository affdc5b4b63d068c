// Cutting shapes to an area: what lies inside is kept exactly, nothing
// outside is, pieces are whole paths and closed rings, and a vertex made on
// the boundary takes its Z along the segment it was cut from.
#include "convert/clip/ClipArea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "convert/ConversionError.h"

namespace dravik {
namespace {

const Box kTen{0, 0, 10, 10};

double Length(const ClipPath& path) {
  double length = 0;
  for (std::size_t i = 1; i < path.size(); ++i) {
    length += std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
  }
  return length;
}

double RingArea(const ClipPath& ring) {
  double sum = 0;
  for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
    sum += ring[i].x * ring[i + 1].y - ring[i + 1].x * ring[i].y;
  }
  return std::abs(sum) / 2;
}

double Area(const std::vector<ClipPolygon>& polygons) {
  double area = 0;
  for (const ClipPolygon& polygon : polygons) {
    area += RingArea(polygon.rings.front());
    for (std::size_t i = 1; i < polygon.rings.size(); ++i) area -= RingArea(polygon.rings[i]);
  }
  return area;
}

bool Inside(const ClipVertex& v, const Box& box) {
  return v.x >= box.minX && v.x <= box.maxX && v.y >= box.minY && v.y <= box.maxY;
}

// A square ring from (x0, y0) to (x1, y1), clockwise as outer rings are.
ClipPath Square(double x0, double y0, double x1, double y1, bool clockwise = true) {
  ClipPath ring{{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}, {x0, y0, 0}};
  if (!clockwise) std::reverse(ring.begin(), ring.end());
  return ring;
}

TEST(ClipArea, CutsLinesIntoTheirStretchesInside) {
  struct Case {
    const char* name;
    ClipPath line;
    std::size_t pieces;
    double length;
  };
  const Case cases[] = {
      {"inside", {{1, 1, 0}, {2, 3, 0}, {9, 9, 0}}, 1, std::hypot(1, 2) + std::hypot(7, 6)},
      {"outside", {{-5, -5, 0}, {-1, 20, 0}}, 0, 0},
      {"in from outside", {{-5, 5, 0}, {5, 5, 0}}, 1, 5},
      {"across", {{-5, 5, 0}, {15, 5, 0}}, 1, 10},
      {"out and back in", {{2, 5, 0}, {2, 15, 0}, {8, 15, 0}, {8, 5, 0}}, 2, 10},
      {"along the diagonal, corner to corner", {{-1, -1, 0}, {11, 11, 0}}, 1, std::hypot(10, 10)},
  };
  const ClipArea area = ClipArea::Rectangle(kTen, "test");
  for (const Case& c : cases) {
    const std::vector<ClipPath> pieces = area.CutLine(c.line, false);
    ASSERT_EQ(pieces.size(), c.pieces) << c.name;
    double length = 0;
    for (const ClipPath& piece : pieces) {
      length += Length(piece);
      for (const ClipVertex& v : piece) EXPECT_TRUE(Inside(v, kTen)) << c.name;
    }
    EXPECT_NEAR(length, c.length, 1e-9 * c.length) << c.name;
  }
  // What lies inside whole is kept vertex for vertex.
  EXPECT_EQ(area.CutLine(cases[0].line, false).front(), cases[0].line);
}

TEST(ClipArea, VerticesMadeOnTheBoundaryTakeTheirZAlongTheCutSegment) {
  const ClipArea area = ClipArea::Rectangle(kTen, "test");
  // Z rises by 1 a unit of x from -2 at x = -2, and keeps its own at (5, 5).
  const ClipPath line{{-2, 5, -2}, {5, 5, 77}, {12, 5, 12}};
  const std::vector<ClipPath> pieces = area.CutLine(line, true);
  ASSERT_EQ(pieces.size(), 1u);
  const ClipPath expected{
      {0, 5, (77.0 + 2) * 2 / 7 - 2}, {5, 5, 77}, {10, 5, 77 + (12.0 - 77) * 5 / 7}};
  ASSERT_EQ(pieces.front().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_DOUBLE_EQ(pieces.front()[i].x, expected[i].x) << i;
    EXPECT_DOUBLE_EQ(pieces.front()[i].y, expected[i].y) << i;
    EXPECT_NEAR(pieces.front()[i].z, expected[i].z, 1e-9) << i;
  }
  // Without Z every vertex has 0.
  const std::vector<ClipPath> flat = area.CutLine(line, false);
  ASSERT_EQ(flat.size(), 1u);
  for (const ClipVertex& v : flat.front()) EXPECT_EQ(v.z, 0);
}

TEST(ClipArea, CutsPolygonsIntoClosedPolygonsWithTheirHoles) {
  struct Case {
    const char* name;
    std::vector<ClipPath> rings;
    std::size_t polygons;
    std::size_t holes;
    double area;
  };
  // An upside-down U whose base lies above the box: its arms are cut apart.
  const ClipPath u{{2, 2, 0},  {2, 14, 0}, {8, 14, 0}, {8, 2, 0}, {6, 2, 0},
                   {6, 12, 0}, {4, 12, 0}, {4, 2, 0},  {2, 2, 0}};
  const Case cases[] = {
      {"a square with a hole, inside",
       {Square(1, 1, 9, 9), Square(4, 4, 6, 6, false)},
       1,
       1,
       64 - 4},
      {"the hole before its outer ring",
       {Square(4, 4, 6, 6, false), Square(1, 1, 9, 9)},
       1,
       1,
       64 - 4},
      {"a hole cut open", {Square(5, 1, 15, 9), Square(9, 4, 11, 6, false)}, 1, 0, 40 - 2},
      {"a U cut into two", {u}, 2, 0, 2 * (2 * 8)},
      {"outside", {Square(20, 20, 30, 30)}, 0, 0, 0},
      {"a hole no ring holds is an island", {Square(1, 1, 3, 3, false)}, 1, 0, 4},
      {"two islands, one cut", {Square(1, 1, 3, 3), Square(8, 8, 12, 12)}, 2, 0, 4 + 4},
  };
  const ClipArea area = ClipArea::Rectangle(kTen, "test");
  for (const Case& c : cases) {
    const std::vector<ClipPolygon> polygons = area.CutPolygon(c.rings, false);
    ASSERT_EQ(polygons.size(), c.polygons) << c.name;
    std::size_t holes = 0;
    for (const ClipPolygon& polygon : polygons) {
      holes += polygon.rings.size() - 1;
      for (const ClipPath& ring : polygon.rings) {
        ASSERT_GE(ring.size(), 4u) << c.name;
        EXPECT_EQ(ring.front(), ring.back()) << c.name;
        for (const ClipVertex& v : ring) EXPECT_TRUE(Inside(v, kTen)) << c.name;
      }
    }
    EXPECT_EQ(holes, c.holes) << c.name;
    EXPECT_NEAR(Area(polygons), c.area, 1e-9 * (c.area + 1)) << c.name;
  }
}

TEST(ClipArea, PolygonVerticesMadeOnTheBoundaryTakeTheirZAlongTheirEdge) {
  const ClipArea area = ClipArea::Rectangle(kTen, "test");
  // The edge from (5, 2) to (15, 2) rises from 0 to 10: cut at x = 10, Z 5.
  const ClipPath ring{{5, 2, 0}, {5, 8, 0}, {15, 8, 10}, {15, 2, 10}, {5, 2, 0}};
  const std::vector<ClipPolygon> polygons = area.CutPolygon({ring}, true);
  ASSERT_EQ(polygons.size(), 1u);
  int made = 0;
  const ClipPath& cut = polygons.front().rings.front();
  for (std::size_t i = 0; i + 1 < cut.size(); ++i) {  // the last repeats the first
    const ClipVertex& v = cut[i];
    if (v.x == 10) {
      EXPECT_NEAR(v.z, 5, 1e-9);
      ++made;
    } else {
      EXPECT_EQ(v.z, 0);
    }
  }
  EXPECT_EQ(made, 2);
}

TEST(ClipArea, KeepsThePointsInsideOrOnTheBoundary) {
  // An L made of two records: the notch at (7, 7) is outside.
  const ClipArea l = ClipArea::UnionOf({{Square(0, 0, 10, 5)}, {Square(0, 5, 5, 10)}}, "area.shp");
  struct Case {
    double x, y;
    bool rectangle, l;
  };
  const Case cases[] = {{5, 5, true, true},   {0, 0, true, true}, {10, 10, true, false},
                        {7, 7, true, false},  {2, 7, true, true}, {-0.001, 5, false, false},
                        {11, 3, false, false}};
  const ClipArea rectangle = ClipArea::Rectangle(kTen, "test");
  for (const Case& c : cases) {
    EXPECT_EQ(rectangle.Holds(c.x, c.y), c.rectangle) << c.x << "," << c.y;
    EXPECT_EQ(l.Holds(c.x, c.y), c.l) << c.x << "," << c.y;
  }
  EXPECT_EQ(l.Bounds().maxX, 10);
  EXPECT_EQ(l.Bounds().maxY, 10);
  EXPECT_TRUE(l.Misses({11, 0, 12, 1}));
  EXPECT_FALSE(l.Misses({9, 9, 12, 12}));
  // A line across the notch is cut where it leaves the L and where it comes back.
  EXPECT_EQ(l.CutLine({{2, 7, 0}, {7, 7, 0}, {7, 2, 0}}, false).size(), 2u);
}

TEST(ClipArea, RefusesAnAreaThatCoversNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Box& box : {Box{0, 0, 0, 10}, Box{5, 0, 1, 10}, Box{0, nan, 10, 10},
                         Box{0, 0, std::numeric_limits<double>::infinity(), 10}}) {
    EXPECT_THROW(ClipArea::Rectangle(box, "--clip"), EConversionError);
  }
  EXPECT_THROW(ClipArea::UnionOf({}, "area.shp"), EConversionError);
  EXPECT_THROW(
      ClipArea::UnionOf({{ClipPath{{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {0, 0, 0}}}}, "area.shp"),
      EConversionError);
}

}  // namespace
}  // namespace dravik
