#include "convert/coords/CoordinateTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "convert/coords/CrsError.h"
#include "tests/support/Cs2cs.h"

namespace dravik::test {
namespace {

// ESRI's WKT of JGD2011 latitude/longitude, as Japanese open data ships it.
const char* const kJgd2011Esri =
    "GEOGCS[\"GCS_JGD_2011\",DATUM[\"D_JGD_2011\",SPHEROID[\"GRS_1980\",6378137.0,"
    "298.257222101]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
// ESRI's WKT of UTM zone 18N on NAD83, projected metres.
const char* const kNad83Utm18Esri =
    "PROJCS[\"NAD_1983_UTM_Zone_18N\",GEOGCS[\"GCS_North_American_1983\",DATUM["
    "\"D_North_American_1983\",SPHEROID[\"GRS_1980\",6378137.0,298.257222101]],PRIMEM["
    "\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
    "PARAMETER[\"False_Easting\",500000.0],PARAMETER[\"False_Northing\",0.0],PARAMETER["
    "\"Central_Meridian\",-75.0],PARAMETER[\"Scale_Factor\",0.9996],PARAMETER["
    "\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]";

struct TransformCase {
  const char* source;
  const char* target;
  // Whether cs2cs takes and gives the systems' coordinates northing first.
  bool sourceNorthFirst;
  bool targetNorthFirst;
  std::vector<Vertex> points;
  double tolerance;  // 1 mm, or its equivalent in degrees
};

class CoordinateTransformCases : public ::testing::TestWithParam<TransformCase> {};

TEST_P(CoordinateTransformCases, AgreesWithCs2csInDrawingAxisOrder) {
  const TransformCase& c = GetParam();
  CoordinateTransform transform({c.source, ""}, {c.target, ""});
  std::vector<double> x;
  std::vector<double> y;
  for (const Vertex& p : c.points) {
    x.push_back(p.x);
    y.push_back(p.y);
  }
  ASSERT_TRUE(transform.Transform(x.data(), y.data(), static_cast<int>(x.size())));
  const std::vector<Vertex> expected =
      Cs2cs(c.source, c.target, c.points, c.sourceNorthFirst, c.targetNorthFirst);
  ASSERT_EQ(expected.size(), x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    EXPECT_NEAR(x[i], expected[i].x, c.tolerance) << "point " << i;
    EXPECT_NEAR(y[i], expected[i].y, c.tolerance) << "point " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Systems, CoordinateTransformCases,
    ::testing::Values(
        // Japan Plane Rectangular CS on JGD2011 is northing first; EPSG's
        // latitude/longitude systems are latitude first.
        TransformCase{"EPSG:6668",
                      "EPSG:6677",
                      true,
                      true,
                      {{139.7671, 35.6812}, {139.5, 35.5}, {140.1, 36.2}},
                      1e-3},
        TransformCase{kJgd2011Esri,
                      "EPSG:6675",
                      false,
                      true,
                      {{136.9066, 35.1815}, {137.25, 34.75}, {136.5, 35.5}},
                      1e-3},
        TransformCase{kNad83Utm18Esri,
                      "EPSG:4326",
                      false,
                      true,
                      {{105571.16, 4480943.06}, {770761.9, 4985475.7}, {500000, 4700000}},
                      1e-8},
        // The Tokyo datum: a datum shift of some 400 m.
        TransformCase{
            "EPSG:4301", "EPSG:6677", true, true, {{139.7671, 35.6812}, {139.9, 35.9}}, 1e-3},
        // PROJ strings without +type=crs, as cs2cs takes them.
        TransformCase{"+proj=longlat +datum=WGS84",
                      "+proj=utm +zone=54 +datum=WGS84",
                      false,
                      false,
                      {{141.35, 43.06}, {139.7671, 35.6812}},
                      1e-3},
        TransformCase{"JGD2011",
                      "JGD2011 / Japan Plane Rectangular CS IX",
                      true,
                      true,
                      {{139.7671, 35.6812}},
                      1e-3}));

TEST(CoordinateTransform, NamesTheSystemsAsPROJDoes) {
  CoordinateTransform transform({kJgd2011Esri, "/data/roads.prj"}, {"EPSG:6677", ""});
  EXPECT_EQ(transform.SourceName(), "JGD2011");
  EXPECT_EQ(transform.TargetName(), "JGD2011 / Japan Plane Rectangular CS IX");
}

// The message of the error that building the transformation raises, and
// whether it is the usage error of text that is no CRS at all.
struct Failure {
  std::string message;
  bool notACrs = false;
};

Failure FailureOf(const CrsText& source, const CrsText& target) {
  try {
    CoordinateTransform transform(source, target);
  } catch (const ENotACrs& e) {
    return {e.what(), true};
  } catch (const EConversionError& e) {
    return {e.what(), false};
  }
  return {"", false};
}

TEST(CoordinateTransform, TypedTextThatIsNoCrsIsAUsageError) {
  const char* const transformation = "urn:ogc:def:coordinateOperation:EPSG::15483";
  for (const char* text : {"hello world", "EPSG:99999", "", transformation}) {
    Failure f = FailureOf({"EPSG:6668", ""}, {text, ""});
    EXPECT_TRUE(f.notACrs) << text;
    EXPECT_EQ(f.message.rfind(std::string("変換先の座標系が分かりません: ") + text, 0), 0u)
        << f.message;
    f = FailureOf({text, ""}, {"EPSG:6677", ""});
    EXPECT_TRUE(f.notACrs) << text;
    EXPECT_EQ(f.message.rfind(std::string("変換元の座標系が分かりません: ") + text, 0), 0u)
        << f.message;
  }
  // A transformation is no CRS.
  EXPECT_NE(FailureOf({"EPSG:6668", ""}, {transformation, ""}).message.find("CRS ではありません"),
            std::string::npos);
}

// Typed text is a code, WKT, PROJJSON, a PROJ string, or the name of the
// CRS PROJ takes for it, letter case aside; a name PROJ merely finds part of
// is refused, naming close candidates.
TEST(CoordinateTransform, TypedNameMustBeTheCrsNameItself) {
  const struct {
    const char* text;
    const char* name;    // the target's name, when accepted
    const char* reason;  // the refusal's reason, when refused
  } cases[] = {
      {"JGD2011 / Japan Plane Rectangular CS IX", "JGD2011 / Japan Plane Rectangular CS IX",
       nullptr},
      {"jgd2011 / japan plane rectangular cs ix", "JGD2011 / Japan Plane Rectangular CS IX",
       nullptr},
      {"EPSG:6677", "JGD2011 / Japan Plane Rectangular CS IX", nullptr},
      {"urn:ogc:def:crs:EPSG::6677", "JGD2011 / Japan Plane Rectangular CS IX", nullptr},
      {"+proj=utm +zone=54 +datum=WGS84", "unknown", nullptr},
      {"GEOGCS[\"GCS_JGD_2011\",DATUM[\"D_JGD_2011\",SPHEROID[\"GRS_1980\",6378137.0,"
       "298.257222101]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]",
       "JGD2011", nullptr},
      {"foo", nullptr, "（近い名前: EPSG:4289 Amersfoort, "},
      {"Japan Plane Rectangular CS IX", nullptr, "（近い名前: "},
      {"qqqqzzzz", nullptr, "（この名前の座標系はありません）"},
  };
  for (const auto& c : cases) {
    if (c.name != nullptr) {
      const CoordinateTransform transform({"EPSG:6668", ""}, {c.text, ""});
      EXPECT_EQ(transform.TargetName(), c.name) << c.text;
      continue;
    }
    const Failure f = FailureOf({"EPSG:6668", ""}, {c.text, ""});
    EXPECT_TRUE(f.notACrs) << c.text;
    EXPECT_EQ(f.message.rfind(std::string("変換先の座標系が分かりません: ") + c.text + c.reason, 0),
              0u)
        << f.message;
  }
  // PROJJSON, as projinfo writes it.
  const CoordinateTransform json(
      {"EPSG:6668", ""},
      {R"({"type": "GeographicCRS", "name": "JGD2011", "datum": {"type": "GeodeticReferenceFrame",)"
       R"( "name": "Japanese Geodetic Datum 2011", "ellipsoid": {"name": "GRS 1980",)"
       R"( "semi_major_axis": 6378137, "inverse_flattening": 298.257222101}},)"
       R"( "coordinate_system": {"subtype": "ellipsoidal", "axis": [)"
       R"({"name": "Geodetic latitude", "abbreviation": "Lat", "direction": "north", "unit": "degree"},)"
       R"({"name": "Geodetic longitude", "abbreviation": "Lon", "direction": "east", "unit": "degree"}]}})",
       ""});
  EXPECT_EQ(json.TargetName(), "JGD2011");
}

TEST(CoordinateTransform, PrjFileThatIsNoCrsIsARunFailureNamingTheFile) {
  Failure f = FailureOf({"GEOGCS[\"broken\"", "/data/roads.prj"}, {"EPSG:6677", ""});
  EXPECT_FALSE(f.notACrs);
  EXPECT_EQ(f.message.rfind("変換元の座標系を読めません（", 0), 0u) << f.message;
  EXPECT_EQ(f.message.substr(f.message.size() - 17), ": /data/roads.prj") << f.message;
}

TEST(CoordinateTransform, NoTransformationBetweenTheSystemsIsARunFailure) {
  const char* mars =
      "GEOGCS[\"Mars\",DATUM[\"Mars\",SPHEROID[\"Mars\",3396190,169.89]],"
      "PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433]]";
  Failure f = FailureOf({mars, ""}, {"EPSG:6677", ""});
  EXPECT_FALSE(f.notACrs);
  EXPECT_EQ(f.message.rfind(
                "座標変換が見つかりません: Mars → JGD2011 / Japan Plane Rectangular CS IX", 0),
            0u)
      << f.message;
}

TEST(CoordinateTransform, ReportsAVertexThatGivesNoFiniteNumbers) {
  CoordinateTransform transform({"EPSG:6668", ""}, {"EPSG:6677", ""});
  std::vector<double> x = {139.5, 139.6, 139.7};
  std::vector<double> y = {35.5, 100.0, 35.7};  // a latitude beyond the pole
  EXPECT_FALSE(transform.Transform(x.data(), y.data(), 3));
  EXPECT_TRUE(transform.Transform(nullptr, nullptr, 0));
}

TEST(CoordinateTransform, TransformedBoxEnclosesEveryPointOfTheBox) {
  CoordinateTransform transform({"EPSG:6668", ""}, {"EPSG:6677", ""});
  const Box box{138.0, 34.0, 142.0, 38.0};
  const std::optional<Box> transformed = transform.TransformBox(box);
  ASSERT_TRUE(transformed);
  const Box& out = *transformed;
  // A grid over the box: transverse Mercator bends its edges, so corners
  // alone would not do.
  std::vector<double> x;
  std::vector<double> y;
  for (int i = 0; i <= 40; ++i) {
    for (int j = 0; j <= 40; ++j) {
      x.push_back(box.minX + (box.maxX - box.minX) * i / 40);
      y.push_back(box.minY + (box.maxY - box.minY) * j / 40);
    }
  }
  ASSERT_TRUE(transform.Transform(x.data(), y.data(), static_cast<int>(x.size())));
  double minY = y[0];
  for (std::size_t i = 0; i < x.size(); ++i) {
    EXPECT_GE(x[i], out.minX - 1e-6);
    EXPECT_LE(x[i], out.maxX + 1e-6);
    EXPECT_GE(y[i], out.minY - 1e-6);
    EXPECT_LE(y[i], out.maxY + 1e-6);
    minY = std::min(minY, y[i]);
  }
  // ... and it is no bigger than it needs to be.
  EXPECT_NEAR(out.minY, minY, 1.0);
}

TEST(CoordinateTransform, BoxThatCannotBeTransformedGivesNothing) {
  CoordinateTransform transform({"EPSG:6668", ""}, {"EPSG:6677", ""});
  EXPECT_FALSE(transform.TransformBox({139.0, 100.0, 140.0, 120.0}));
}

}  // namespace
}  // namespace dravik::test
