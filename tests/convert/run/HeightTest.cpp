#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rtl/CodePage932.h"
#include "tests/convert/ConversionFixture.h"

namespace dravik::test {
namespace {

using Heights = ConversionFixture;

// The Z value lines of the drawing's entities, as numbers ("0.0" gives 0).
std::vector<double> ZValues(const Lines& entityLines) {
  std::vector<double> z;
  for (const std::string& text : ValuesAfter(entityLines, " 30")) z.push_back(std::stod(text));
  return z;
}

struct ElevationFieldCase {
  std::string name;
  std::string selection;  // the last log line
  double z;
};

// A PointZ whose own Z is 765.13, in a code page 932 table with the height
// in a field named 標高 and another value in ELEV.
TEST_F(Heights, ElevationFieldIsNamedAndMatchedExactly) {
  const ElevationFieldCase cases[] = {
      {"標高", "proceeding with id = -1, elevation = 1", 765.13},
      {"ELEV", "proceeding with id = -1, elevation = 2", 12.5},
      {"標", "proceeding with id = -1, elevation = -1", 0},
      {"elev", "proceeding with id = -1, elevation = -1", 0},
  };
  {
    ShapefileBuilder shp(Base(), SHPT_POINTZ);
    int name = shp.AddField(Utf8ToCp932("名称"), FTString, 10);
    int height = shp.AddField(Utf8ToCp932("標高"), FTDouble, 10, 2);
    int elev = shp.AddField("ELEV", FTDouble, 10, 2);
    shp.AddPoint(139.7, 35.6, 765.13);
    shp.SetString(0, name, Utf8ToCp932("東京"));
    shp.SetDouble(0, height, 765.13);
    shp.SetDouble(0, elev, 12.5);
  }
  for (const ElevationFieldCase& c : cases) {
    log_.lines.clear();
    ConversionOptions options = Options(Base());
    options.elevationField = c.name;
    ConvertShapefile(options, log_);
    EXPECT_EQ(log_.lines.back(), c.selection) << c.name;
    EXPECT_EQ(ZValues(EntityLines()), std::vector<double>{c.z}) << c.name;
  }
  // The listing stops at the field found, as it does for ELEV.
  EXPECT_EQ(FieldLog(), (Lines{"0：名称", "1：標高", "2：ELEV",
                               "proceeding with id = -1, "
                               "elevation = -1"}));
}

struct GeometryZCase {
  const char* fixture;
  std::vector<double> withOption;
  std::vector<double> without;
};

TEST_F(Heights, ZFromGeometryWritesEachVertexsOwnZForTheZTypes) {
  const GeometryZCase cases[] = {
      {"goshp-pointz/pointz", {100, 50, 75}, {0, 0, 0}},
      {"goshp-polylinez/polylinez", {0, 5, 10, 15, 20, 25}, {0, 0, 0, 0, 0, 0}},
      // M types keep the record's elevation, 2D types their "0.0".
      {"goshp-polylinem/polylinem", {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
      {"goshp-point/point", {0, 0, 0}, {0, 0, 0}},
  };
  for (const GeometryZCase& c : cases) {
    ConversionOptions options = Options(std::string(DRAVIK_TEST_DATA) + "/" + c.fixture);
    ConvertShapefile(options, log_);
    const Lines without = EntityLines();
    EXPECT_EQ(ZValues(without), c.without) << c.fixture;
    options.zFromGeometry = true;
    ConvertShapefile(options, log_);
    const Lines with = EntityLines();
    EXPECT_EQ(ZValues(with), c.withOption) << c.fixture;
    // Nothing but the Z values changes.
    ASSERT_EQ(with.size(), without.size()) << c.fixture;
    for (std::size_t i = 0; i + 1 < with.size(); i += 2) {
      if (with[i] != " 30") {
        EXPECT_EQ(with[i + 1], without[i + 1]) << c.fixture << " line " << i;
      }
    }
  }
}

// A multipatch's Z is "0.0" by today's rule; its vertices carry their own.
TEST_F(Heights, ZFromGeometryGivesTheMultipatchItsHeights) {
  ConversionOptions options =
      Options(std::string(DRAVIK_TEST_DATA) + "/goshp-multipatch/multipatch");
  ConvertShapefile(options, log_);
  for (const std::string& z : ValuesAfter(EntityLines(), " 30")) EXPECT_EQ(z, "0.0");
  options.zFromGeometry = true;
  ConvertShapefile(options, log_);
  const std::vector<double> z = ZValues(EntityLines());
  ASSERT_EQ(z.size(), 30u);
  EXPECT_EQ(std::count(z.begin(), z.end(), 10.0), 13);
  EXPECT_EQ(std::count(z.begin(), z.end(), 0.0), 17);
  EXPECT_EQ(ValuesAfter(EntityLines(), " 30")[6], "        10.00000");
}

}  // namespace
}  // namespace dravik::test
