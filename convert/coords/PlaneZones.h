// The coordinate systems a Japanese drawing is usually made in: the 19 zones
// of the Japan Plane Rectangular Coordinate System and the UTM zones over
// Japan, all on JGD2011; and the zone to propose for data in latitude and
// longitude.
#pragma once

#include <span>
#include <string>

namespace dravik {

// JGD2011 latitude/longitude: what data without a .prj is taken to be in
// once the user agrees.
inline constexpr const char* kJgd2011Geographic = "EPSG:6668";

struct PlaneZone {
  int number;         // 1 to 19
  const char* roman;  // "I" to "XIX"
  int epsg;           // 6669 to 6687
  double originLat;   // degrees
  double originLon;
  const char* areas;  // the prefectures and areas it serves, in Japanese
};

// The 19 zones, in their order.
std::span<const PlaneZone> PlaneZones();

// The zone with this number (1 to 19).
const PlaneZone& PlaneZoneNumber(int number);

// "EPSG:6677" for a zone.
std::string PlaneZoneCode(const PlaneZone& zone);

// "平面直角座標系 IX 系 (EPSG:6677)".
std::string PlaneZoneName(const PlaneZone& zone);

struct UtmZone {
  int zone;  // 51 to 56, north
  int epsg;  // 6688 to 6693
};

std::span<const UtmZone> UtmZonesOfJapan();

// The zone proposed for data whose centre is at `lon`, `lat` (degrees): the
// zone of the place nearest the centre among the prefectures' seats and the
// larger towns of the prefectures split between zones, or of the remote
// islands by the notification's own lines; for a centre far from all of
// them, the zone whose origin is nearest. A proposal, not a certainty: near
// a prefecture's border it can be the neighbour's zone.
const PlaneZone& ProposedPlaneZone(double lon, double lat);

// The system proposed for data in degrees centred at `lon`, `lat`.
struct ProposedCrs {
  std::string code;   // "EPSG:6677"
  std::string name;   // PlaneZoneName, or the UTM zone's
  std::string areas;  // a plane zone's areas; empty for a UTM zone
  // Whether the data lies within about 280 km of a place a plane zone
  // serves; beyond, no plane zone fits and the UTM zone of its longitude is
  // proposed, with a warning that the data lies far from Japan's zones.
  bool planeZone;
};
ProposedCrs ProposeCrs(double lon, double lat);

}  // namespace dravik
