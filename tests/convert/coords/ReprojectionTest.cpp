#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "convert/coords/CrsError.h"
#include "tests/convert/ConversionFixture.h"
#include "tests/support/Cs2cs.h"
#include "tests/support/GeoFixtures.h"

namespace dravik::test {
namespace {

struct ReprojectionCase {
  const char* name;
  const char* shapefile;  // under the test data; empty: the Nagoya roads
  const char* fromCrs;
  const char* toCrs;
  // Whether cs2cs takes and gives the systems' coordinates northing first.
  bool sourceNorthFirst;
  bool targetNorthFirst;
  const char* logLine;  // the log line after the summary
};

void PrintTo(const ReprojectionCase& c, std::ostream* out) {
  *out << c.name;
}

class Reprojection : public ConversionFixture,
                     public ::testing::WithParamInterface<ReprojectionCase> {};

// Every vertex agrees with PROJ's cs2cs within 1 mm, and the header's extents
// enclose every vertex.
TEST_P(Reprojection, VerticesAgreeWithCs2csAndTheExtentsEncloseThem) {
  const ReprojectionCase& c = GetParam();
  std::string shp = std::string(DRAVIK_TEST_DATA) + "/" + c.shapefile;
  if (*c.shapefile == '\0') {
    WriteNagoyaRoads(Base());
    shp = Base() + ".shp";
  }
  ConversionOptions options = Options(shp);
  options.fromCrs = c.fromCrs;
  options.toCrs = c.toCrs;
  ConvertShapefile(options, log_);
  // After the summary, and after the encoding line of a table that is not in
  // code page 932.
  const std::size_t crsLine = LogLine(4).starts_with("文字コード：") ? 5 : 4;
  EXPECT_EQ(LogLine(crsLine), c.logLine);

  // The source system as cs2cs is to read it: the user's, or the .prj's WKT.
  const std::string source =
      *c.fromCrs != '\0' ? c.fromCrs : ReadFile(shp.substr(0, shp.size() - 4) + ".prj");
  const std::vector<Vertex> expected =
      Cs2cs(source, c.toCrs, ShapefileVertices(shp), c.sourceNorthFirst, c.targetNorthFirst);
  const Lines dxf = DxfLines();
  const std::vector<Vertex> drawn = DrawingVertices(dxf);
  ASSERT_EQ(drawn.size(), expected.size());
  const Vertex min = HeaderCorner(dxf, "$EXTMIN");
  const Vertex max = HeaderCorner(dxf, "$EXTMAX");
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_NEAR(drawn[i].x, expected[i].x, 1e-3) << "vertex " << i;
    EXPECT_NEAR(drawn[i].y, expected[i].y, 1e-3) << "vertex " << i;
    EXPECT_TRUE(min.x <= drawn[i].x && drawn[i].x <= max.x) << "vertex " << i;
    EXPECT_TRUE(min.y <= drawn[i].y && drawn[i].y <= max.y) << "vertex " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, Reprojection,
    ::testing::Values(
        ReprojectionCase{"jgd2011_to_zone_vii", "", "", "EPSG:6675", false, true,
                         "座標系：JGD2011 → JGD2011 / Japan Plane Rectangular CS VII"},
        // Projected metres into another projection, on the same datum.
        ReprojectionCase{"nad83_utm_to_conus_albers", "mbostock-congress22/Congress22.shp", "",
                         "EPSG:5070", false, false,
                         "座標系：NAD83 / UTM zone 18N → NAD83 / Conus Albers"},
        ReprojectionCase{"wgs84_to_utm", "shapefilejs-export-polylinez/export_polylinez.shp", "",
                         "EPSG:32611", false, false, "座標系：WGS 84 → WGS 84 / UTM zone 11N"},
        // Null shapes among the polygons. The .prj names its EPSG code, and
        // PROJ takes that code's latitude-first order from it.
        ReprojectionCase{"gda94_to_mga", "shapefilejs-lga2013/LGA_2013_AUST.shp", "", "EPSG:28353",
                         true, false, "座標系：GDA94 → GDA94 / MGA zone 53"},
        ReprojectionCase{"wgs84_to_web_mercator", "mbostock-polylines/polylines.shp", "",
                         "EPSG:3857", false, false, "座標系：WGS 84 → WGS 84 / Pseudo-Mercator"},
        // No records: only the header's box is reprojected.
        ReprojectionCase{"empty", "mbostock-empty/empty.shp", "", "EPSG:3857", false, false,
                         "座標系：WGS 84 → WGS 84 / Pseudo-Mercator"},
        // No .prj: the user names the system, latitude first by EPSG's
        // definition, yet the drawing's x stays the longitude.
        ReprojectionCase{"from_crs_without_prj", "xjr-shift-jis/shift_jis.shp", "EPSG:6668",
                         "EPSG:6675", true, true,
                         "座標系：JGD2011 → JGD2011 / Japan Plane Rectangular CS VII"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConversionFixture, FromCrsWinsOverThePrjFile) {
  WriteNagoyaRoads(Base());
  WriteFile(Base() + ".prj", "no CRS at all");
  ConversionOptions options = Options(Base());
  options.fromCrs = "EPSG:6668";
  options.toCrs = "EPSG:6675";
  ConvertShapefile(options, log_);
  EXPECT_EQ(log_.lines[4], "座標系：JGD2011 → JGD2011 / Japan Plane Rectangular CS VII");
}

class ReprojectionFailure : public ConversionFixture {
 protected:
  // The message of the error the run raises ("" when it succeeds), and
  // whether it is the usage error of text that is no CRS.
  std::string FailureOf(const ConversionOptions& options, bool* notACrs = nullptr) {
    try {
      ConvertShapefile(options, log_);
    } catch (const ENotACrs& e) {
      if (notACrs != nullptr) *notACrs = true;
      return e.what();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(ReprojectionFailure, EachFailureHasItsMessageAndLeavesNoFile) {
  WriteNagoyaRoads(Base());
  ConversionOptions options = Options(Base());
  options.toCrs = "EPSG:6675";

  // No .prj and no --from-crs: nothing is created at all.
  std::remove((Base() + ".prj").c_str());
  EXPECT_EQ(FailureOf(options),
            "変換元の座標系が分かりません（.prj ファイルがありません）: " + Base() + ".prj");
  EXPECT_FALSE(FileExists(DxfPath()));
  EXPECT_FALSE(FileExists(TracePath()));
  EXPECT_TRUE(log_.lines.empty());

  // A target that is no CRS.
  WriteFile(Base() + ".prj", kJgd2011EsriWkt);
  options.toCrs = "EPSG:99999";
  bool notACrs = false;
  EXPECT_EQ(FailureOf(options, &notACrs).rfind("変換先の座標系が分かりません: EPSG:99999", 0), 0u);
  EXPECT_TRUE(notACrs);
  EXPECT_FALSE(FileExists(DxfPath()));
  EXPECT_FALSE(FileExists(TracePath()));

  // A .prj that is no CRS: a failed run, not a usage error.
  WriteFile(Base() + ".prj", "GEOGCS[");
  options.toCrs = "EPSG:6675";
  notACrs = false;
  const std::string prjFailure = FailureOf(options, &notACrs);
  EXPECT_EQ(prjFailure.rfind("変換元の座標系を読めません", 0), 0u) << prjFailure;
  EXPECT_EQ(prjFailure.substr(prjFailure.size() - Base().size() - 4), Base() + ".prj");
  EXPECT_FALSE(notACrs);
  EXPECT_FALSE(FileExists(DxfPath()));
}

TEST_F(ReprojectionFailure, VertexThatCannotBeTransformedLeavesNoDrawing) {
  {
    ShapefileBuilder shp(Base(), SHPT_ARC);
    shp.AddShape({0}, {{136.9, 35.1}, {136.95, 35.15}});
    shp.AddShape({0}, {{136.9, 35.1}, {136.95, 100.0}});  // beyond the pole
    shp.AddShape({0}, {{136.9, 35.1}, {136.95, 35.15}});
  }
  WriteFile(Base() + ".prj", kJgd2011EsriWkt);
  ConversionOptions options = Options(Base());
  options.toCrs = "EPSG:6675";
  EXPECT_EQ(FailureOf(options), "レコード 2 の座標を変換できません: " + Base() + ".shp");
  EXPECT_FALSE(FileExists(DxfPath()));
}

// A coordinate that is no number fails as it does without reprojection,
// before PROJ sees it.
TEST_F(ReprojectionFailure, CoordinateThatIsNoNumberKeepsItsOwnMessage) {
  {
    ShapefileBuilder shp(Base(), SHPT_POINT);
    shp.AddPoint(136.9, 35.1);
    shp.AddPoint(136.95, 35.1);
  }
  // The second point's X (after the 100-byte header, the first record's 28
  // bytes and the second's record header and type) becomes a NaN, leaving
  // the header's extents as they were.
  std::fstream shp(Base() + ".shp", std::ios::in | std::ios::out | std::ios::binary);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  shp.seekp(100 + 28 + 12);
  shp.write(reinterpret_cast<const char*>(&nan), sizeof nan);
  shp.close();
  WriteFile(Base() + ".prj", kJgd2011EsriWkt);
  ConversionOptions options = Options(Base());
  options.toCrs = "EPSG:6675";
  EXPECT_EQ(FailureOf(options), "レコード 2 の座標が数ではありません: " + Base() + ".shp");
  EXPECT_FALSE(FileExists(DxfPath()));
}

}  // namespace
}  // namespace dravik::test
