// The area read from a polygon shapefile: the union of its polygons, holes
// kept, reprojected like the sources; refused, naming the file, when it
// gives no area; stopped when asked to.
#include "convert/clip/AreaShapefile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "convert/ConversionCancelled.h"
#include "convert/ConversionError.h"
#include "convert/coords/CrsError.h"
#include "tests/support/Cs2cs.h"
#include "tests/support/GeoFixtures.h"
#include "tests/support/ShapefileBuilder.h"
#include "tests/support/TempDir.h"

namespace dravik {
namespace {

using test::Vertex;

// A square ring, clockwise as outer rings run unless `clockwise` is false.
std::vector<Vertex> Square(double x0, double y0, double x1, double y1, bool clockwise = true) {
  // The ring runs up the left side, along the top and down the right, and repeats its first vertex
  // to close. Both ends being equal, it stays closed when reversed.
  std::vector<Vertex> ring{{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
  if (!clockwise) std::reverse(ring.begin(), ring.end());
  return ring;
}

// A shapefile of one record for each list of rings given.
void WritePolygons(const std::string& base, int shapeType,
                   const std::vector<std::vector<std::vector<Vertex>>>& records) {
  // Each record's rings go into one vertex list, with the index where each ring starts: two
  // squares of five vertices give the starts 0 and 5.
  test::ShapefileBuilder builder(base, shapeType);
  for (const std::vector<std::vector<Vertex>>& rings : records) {
    std::vector<int> starts;
    std::vector<Vertex> vertices;
    for (const std::vector<Vertex>& ring : rings) {
      starts.push_back(static_cast<int>(vertices.size()));
      vertices.insert(vertices.end(), ring.begin(), ring.end());
    }
    builder.AddShape(starts, vertices);
  }
  // Every file ends with a record without a shape, so each successful read also shows that such
  // records are passed over. With no records given it is the only one.
  builder.AddNull();
}

// The point (3, 3) lies in the hole, while (2, 3) on the hole's edge and the corner (20, 5) count
// as held. (9, 4) is in both squares and must stay held, so overlaps may not cancel out. (15, 7)
// is within the bounds but above the second square.
TEST(AreaShapefile, IsTheUnionOfItsPolygonsWithTheirHoles) {
  const test::TempDir dir;
  // A square with a hole and a square beside it that overlaps it.
  WritePolygons(dir / "area", SHPT_POLYGONZ,
                {{Square(0, 0, 10, 10), Square(2, 2, 4, 4, false)}, {Square(8, 0, 20, 5)}});
  const ClipArea area = ReadClipArea(dir / "area.shp", "", nullptr);
  struct Case {
    double x, y;
    bool held;
  };
  const Case cases[] = {{1, 1, true},   {3, 3, false}, {2, 3, true},   {15, 2, true},
                        {15, 7, false}, {9, 4, true},  {-1, 5, false}, {20, 5, true}};
  for (const Case& c : cases) EXPECT_EQ(area.Holds(c.x, c.y), c.held) << c.x << "," << c.y;
  EXPECT_EQ(area.Bounds().maxX, 20);
  EXPECT_EQ(area.Bounds().maxY, 10);
}

TEST(AreaShapefile, IsReprojectedFromItsPrjLikeTheSources) {
  const test::TempDir dir;
  const std::vector<Vertex> corners = Square(136.8, 35.1, 136.9, 35.2);
  WritePolygons(dir / "area", SHPT_POLYGON, {{corners}});
  test::WriteFile(dir / "area.prj", test::kJgd2011EsriWkt);
  const ClipArea area = ReadClipArea(dir / "area.shp", "EPSG:6675", nullptr);
  const std::vector<Vertex> expected =
      test::Cs2cs(test::kJgd2011EsriWkt, "EPSG:6675", corners, false, true);
  // Starts from the first corner rather than from zeros, which would stretch the box to the origin
  // of the projection.
  Box box{expected[0].x, expected[0].y, expected[0].x, expected[0].y};
  for (const Vertex& v : expected) {
    box = {std::min(box.minX, v.x), std::min(box.minY, v.y), std::max(box.maxX, v.x),
           std::max(box.maxY, v.y)};
  }
  // EPSG:6675 is in metres, so the two boxes must agree to a millimetre.
  EXPECT_NEAR(area.Bounds().minX, box.minX, 1e-3);
  EXPECT_NEAR(area.Bounds().minY, box.minY, 1e-3);
  EXPECT_NEAR(area.Bounds().maxX, box.maxX, 1e-3);
  EXPECT_NEAR(area.Bounds().maxY, box.maxY, 1e-3);
}

// Each file fails for one reason: lines instead of polygons, no shapes, a ring whose vertices lie
// on one line, no .prj although a target system is asked for, and no file at all. For the missing
// .prj the error names that file and not the .shp.
TEST(AreaShapefile, RefusesWhatGivesNoAreaNamingTheFile) {
  const test::TempDir dir;
  WritePolygons(dir / "lines", SHPT_ARC, {{Square(0, 0, 1, 1)}});
  WritePolygons(dir / "nulls", SHPT_POLYGON, {});
  WritePolygons(dir / "flat", SHPT_POLYGON, {{{{0, 0}, {1, 1}, {2, 2}, {0, 0}}}});
  WritePolygons(dir / "noprj", SHPT_POLYGON, {{Square(0, 0, 1, 1)}});
  struct Case {
    const char* name;
    std::string toCrs;
    std::string path;  // what the refusal names
  };
  const Case cases[] = {
      {"lines", "", dir / "lines.shp"},   {"nulls", "", dir / "nulls.shp"},
      {"flat", "", dir / "flat.shp"},     {"noprj", "EPSG:6675", dir / "noprj.prj"},
      {"absent", "", dir / "absent.shp"},
  };
  for (const Case& c : cases) {
    try {
      ReadClipArea(dir / (std::string(c.name) + ".shp"), c.toCrs, nullptr);
      ADD_FAILURE() << c.name << " was taken";
    } catch (const EConversionError& error) {
      EXPECT_EQ(error.Path(), c.path) << c.name;
    }
  }
  EXPECT_THROW(ReadClipArea(dir / "noprj.shp", "EPSG:6675", nullptr), ENoSourceCrs);
  // The flag is set before the call. Without a target system this file needs no .prj and holds a
  // proper square, so only the flag can end the reading.
  const std::atomic<bool> stop{true};
  EXPECT_THROW(ReadClipArea(dir / "noprj.shp", "", &stop), EConversionCancelled);
}

}  // namespace
}  // namespace dravik
