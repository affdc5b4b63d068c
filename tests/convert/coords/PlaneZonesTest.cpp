// The zone proposed for data in latitude and longitude, and the evidence
// that data is in degrees.
#include <gtest/gtest.h>

#include "convert/coords/DegreesCheck.h"
#include "convert/coords/PlaneZones.h"
#include "tests/support/GeoFixtures.h"

namespace dravik {
namespace {

TEST(PlaneZonesTest, ZonesAreTheNineteenOfJgd2011InOrder) {
  ASSERT_EQ(PlaneZones().size(), 19u);
  for (const PlaneZone& zone : PlaneZones()) {
    // Ties each code to its zone number rather than to its place in the list: zone 1 is 6669, zone
    // 9 is 6677 and zone 19 is 6687.
    EXPECT_EQ(zone.epsg, 6668 + zone.number) << zone.roman;
  }
  EXPECT_EQ(PlaneZoneName(PlaneZoneNumber(9)), "平面直角座標系 IX 系 (EPSG:6677)");
  // The UTM codes carry on where the plane zones' end, one code a zone: 6688 is zone 51, so zone
  // 56 is 6693.
  EXPECT_EQ(UtmZonesOfJapan().front().epsg, 6688);
  EXPECT_EQ(UtmZonesOfJapan().back().zone, 56);
}

// ProposedPlaneZone has an answer for every place here, even Seoul. Whether a place is too far off
// for a plane zone shows only in ProposeCrs, tested below.
TEST(PlaneZonesTest, ProposalIsTheZoneOfThePlace) {
  const struct {
    const char* place;
    double lon, lat;
    int zone;
  } cases[] = {
      {"Tokyo, Shinjuku", 139.70, 35.69, 9},
      {"Osaka", 135.50, 34.69, 6},
      {"Fukuoka", 130.40, 33.59, 2},
      // Nearer another zone's origin than their own:
      {"Kobe (Hyogo)", 135.19, 34.69, 5},
      {"Hamamatsu (Shizuoka)", 137.73, 34.71, 8},
      {"Hachijojima (Tokyo)", 139.79, 33.11, 9},
      {"Sapporo", 141.35, 43.06, 12},
      {"Hakodate", 140.73, 41.77, 11},
      {"Kushiro", 144.38, 42.98, 13},
      {"Amami Oshima (Kagoshima)", 129.49, 28.38, 1},
      {"Yakushima (Kagoshima)", 130.53, 30.35, 2},
      {"Naha", 127.68, 26.21, 15},
      {"Ishigaki", 124.16, 24.34, 16},
      {"Minamidaito", 131.24, 25.83, 17},
      {"Chichijima", 142.19, 27.09, 14},
      {"Okinotorishima", 136.08, 20.42, 18},
      {"Minamitorishima", 153.98, 24.29, 19},
      // Far from every place: the nearest origin.
      {"Seoul", 126.98, 37.57, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProposedPlaneZone(c.lon, c.lat).number, c.zone) << c.place;
  }
}

// Seoul gets zone 3 above but UTM 52N (EPSG:6689) here. Outside JGD2011's UTM zones the code is
// WGS 84's, 32600 or 32700 plus the zone: Honolulu is zone 4 north, 32604. Sydney is in zone 56
// too, but south of the equator, so 32756.
TEST(PlaneZonesTest, DataFarFromEveryZoneIsProposedItsUtmZone) {
  const struct {
    const char* place;
    double lon, lat;
    const char* code;
    bool planeZone;
  } cases[] = {
      {"Tokyo", 139.69, 35.69, "EPSG:6677", true},
      {"Minamitorishima", 153.98, 24.29, "EPSG:6687", true},
      {"Sea south-east of Japan", 150.0, 30.0, "EPSG:6693", false},
      {"Seoul", 126.98, 37.57, "EPSG:6689", false},
      {"Sydney", 151.21, -33.87, "EPSG:32756", false},
      {"Honolulu", -157.86, 21.31, "EPSG:32604", false},
  };
  for (const auto& c : cases) {
    const ProposedCrs proposed = ProposeCrs(c.lon, c.lat);
    EXPECT_EQ(proposed.code, c.code) << c.place;
    EXPECT_EQ(proposed.planeZone, c.planeZone) << c.place;
    // Areas come with a plane zone and are empty with a UTM zone.
    EXPECT_EQ(proposed.areas.empty(), !c.planeZone) << c.place;
  }
  // 150 degrees is the edge between zones 55 and 56 and counts to the eastern one: (150 + 180) / 6
  // + 1 = 56.
  EXPECT_EQ(ProposeCrs(150.0, 30.0).name, "JGD2011 UTM 56N 帯 (EPSG:6693)");
}

// A .prj outweighs the box both ways; the box counts only without one.
TEST(DegreesCheckTest, EvidenceFromThePrjOrTheBox) {
  const Box tokyo{139.6, 35.6, 139.8, 35.8};
  const Box metres{-30000, -64000, -29000, -63000};
  // A projected system's WKT holds a GEOGCS too, so finding that word is no proof of degrees.
  const CrsText projected{"PROJCS[\"JGD_2011_Japan_Zone_9\",GEOGCS[\"GCS_JGD_2011\"]]", "x.prj"};
  // The limits ±180 and ±90 themselves still count as degrees. The empty box has its maximum below
  // its minimum; its numbers would pass as degrees, so its emptiness must be what rules it out.
  const struct {
    const char* name;
    std::optional<CrsText> prj;
    Box box;
    DegreesEvidence evidence;
  } cases[] = {
      {"geographic .prj", CrsText{test::kJgd2011EsriWkt, "x.prj"}, metres,
       DegreesEvidence::kGeographicPrj},
      {"projected .prj", projected, tokyo, DegreesEvidence::kNone},
      {"no .prj, box in degrees", std::nullopt, tokyo, DegreesEvidence::kBoxWithoutPrj},
      {"no .prj, box in metres", std::nullopt, metres, DegreesEvidence::kNone},
      {"no .prj, edges of the world",
       std::nullopt,
       {-180, -90, 180, 90},
       DegreesEvidence::kBoxWithoutPrj},
      {"no .prj, empty box", std::nullopt, {0, 0, -1, -1}, DegreesEvidence::kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindDegrees(c.prj, c.box), c.evidence) << c.name;
  }
  EXPECT_EQ(DegreesWarning(DegreesEvidence::kGeographicPrj, tokyo),
            "警告：シェープファイルの座標系は緯度経度です。図面は度の単位になります。メートルで描く"
            "には変換先の座標系を指定してください（データの位置からの提案: 平面直角座標系 IX 系 "
            "(EPSG:6677)）");
}

}  // namespace
}  // namespace dravik
