#include "convert/coords/PlaneZones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace dravik {
namespace {

// From the Ministry of Land, Infrastructure, Transport and Tourism's
// notification No. 9 of 2002, as the Geospatial Information Authority of
// Japan publishes it.
constexpr std::array<PlaneZone, 19> kZones = {{
    {1, "I", 6669, 33.0, 129.5, "長崎県、鹿児島県の島（北緯27〜32度で東経130度以西、奄美群島）"},
    {2, "II", 6670, 33.0, 131.0, "福岡県、佐賀県、熊本県、大分県、宮崎県、鹿児島県（I系を除く）"},
    {3, "III", 6671, 36.0, 132.0 + 10.0 / 60, "山口県、島根県、広島県"},
    {4, "IV", 6672, 33.0, 133.5, "香川県、愛媛県、徳島県、高知県"},
    {5, "V", 6673, 36.0, 134.0 + 20.0 / 60, "兵庫県、鳥取県、岡山県"},
    {6, "VI", 6674, 36.0, 136.0, "京都府、大阪府、福井県、滋賀県、三重県、奈良県、和歌山県"},
    {7, "VII", 6675, 36.0, 137.0 + 10.0 / 60, "石川県、富山県、岐阜県、愛知県"},
    {8, "VIII", 6676, 36.0, 138.5, "新潟県、長野県、山梨県、静岡県"},
    {9, "IX", 6677, 36.0, 139.0 + 50.0 / 60,
     "東京都（XIV・XVIII・XIX系を除く）、福島県、栃木県、茨城県、埼玉県、千葉県、群馬県、神奈川県"},
    {10, "X", 6678, 40.0, 140.0 + 50.0 / 60, "青森県、秋田県、山形県、岩手県、宮城県"},
    {11, "XI", 6679, 44.0, 140.25,
     "北海道（小樽市、函館市、伊達市、北斗市、後志・檜山・渡島など）"},
    {12, "XII", 6680, 44.0, 142.25, "北海道（XI・XIII系を除く）"},
    {13, "XIII", 6681, 44.0, 144.25,
     "北海道（北見市、帯広市、釧路市、網走市、根室市、十勝・釧路・根室など）"},
    {14, "XIV", 6682, 26.0, 142.0, "東京都（小笠原諸島）"},
    {15, "XV", 6683, 26.0, 127.5, "沖縄県（沖縄本島など）"},
    {16, "XVI", 6684, 26.0, 124.0, "沖縄県（先島諸島）"},
    {17, "XVII", 6685, 26.0, 131.0, "沖縄県（大東諸島）"},
    {18, "XVIII", 6686, 20.0, 136.0, "東京都（沖ノ鳥島）"},
    {19, "XIX", 6687, 26.0, 154.0, "東京都（南鳥島）"},
}};

constexpr std::array<UtmZone, 6> kUtmZones = {
    {{51, 6688}, {52, 6689}, {53, 6690}, {54, 6691}, {55, 6692}, {56, 6693}}};

// Prefectures' seats and the larger towns of the prefectures that span more
// than their seat's surroundings; each knows its prefecture's zone.
struct Place {
  double lat;
  double lon;
  int zone;
};

constexpr Place kPlaces[] = {
    // I: Nagasaki, Sasebo, Goto, Tsushima, Iki
    {32.750, 129.868, 1},
    {33.180, 129.715, 1},
    {32.696, 128.841, 1},
    {34.203, 129.289, 1},
    {33.750, 129.690, 1},
    // II: Fukuoka, Kitakyushu, Saga, Kumamoto, Oita, Miyazaki, Nobeoka, Kagoshima, Kanoya
    {33.590, 130.402, 2},
    {33.883, 130.875, 2},
    {33.249, 130.299, 2},
    {32.803, 130.708, 2},
    {33.238, 131.613, 2},
    {31.911, 131.424, 2},
    {32.580, 131.670, 2},
    {31.597, 130.557, 2},
    {31.378, 130.852, 2},
    // III: Yamaguchi, Shimonoseki, Iwakuni, Matsue, Hamada, Hiroshima, Fukuyama
    {34.186, 131.471, 3},
    {33.958, 130.941, 3},
    {34.170, 132.220, 3},
    {35.468, 133.050, 3},
    {34.900, 132.080, 3},
    {34.396, 132.459, 3},
    {34.486, 133.362, 3},
    // IV: Takamatsu, Matsuyama, Uwajima, Tokushima, Kochi, Shimanto
    {34.340, 134.043, 4},
    {33.839, 132.766, 4},
    {33.220, 132.560, 4},
    {34.066, 134.559, 4},
    {33.559, 133.531, 4},
    {32.990, 132.930, 4},
    // V: Kobe, Himeji, Toyooka, Tottori, Yonago, Okayama
    {34.690, 135.196, 5},
    {34.816, 134.686, 5},
    {35.544, 134.820, 5},
    {35.501, 134.235, 5},
    {35.430, 133.330, 5},
    {34.662, 133.935, 5},
    // VI: Kyoto, Maizuru, Osaka, Fukui, Tsuruga, Otsu, Tsu, Yokkaichi, Owase, Nara,
    // Wakayama, Tanabe, Shingu
    {35.021, 135.756, 6},
    {35.470, 135.390, 6},
    {34.686, 135.520, 6},
    {36.065, 136.222, 6},
    {35.650, 136.060, 6},
    {35.004, 135.869, 6},
    {34.730, 136.509, 6},
    {34.970, 136.620, 6},
    {34.070, 136.190, 6},
    {34.685, 135.833, 6},
    {34.226, 135.168, 6},
    {33.730, 135.380, 6},
    {33.720, 135.990, 6},
    // VII: Kanazawa, Wajima, Toyama, Gifu, Takayama, Nagoya, Toyohashi
    {36.594, 136.626, 7},
    {37.390, 136.900, 7},
    {36.695, 137.211, 7},
    {35.391, 136.722, 7},
    {36.146, 137.252, 7},
    {35.181, 136.906, 7},
    {34.769, 137.392, 7},
    // VIII: Niigata, Nagaoka, Joetsu, Sado, Nagano, Matsumoto, Iida, Kofu, Shizuoka,
    // Hamamatsu, Numazu
    {37.902, 139.023, 8},
    {37.450, 138.850, 8},
    {37.150, 138.240, 8},
    {38.020, 138.370, 8},
    {36.651, 138.181, 8},
    {36.240, 137.970, 8},
    {35.510, 137.820, 8},
    {35.664, 138.568, 8},
    {34.977, 138.383, 8},
    {34.711, 137.726, 8},
    {35.100, 138.860, 8},
    // IX: Tokyo, Hachioji, Izu Oshima, Hachijojima, Fukushima, Aizuwakamatsu, Iwaki,
    // Utsunomiya, Mito, Saitama, Chiba, Tateyama, Choshi, Maebashi, Yokohama, Odawara
    {35.690, 139.692, 9},
    {35.666, 139.316, 9},
    {34.750, 139.360, 9},
    {33.110, 139.790, 9},
    {37.750, 140.468, 9},
    {37.490, 139.930, 9},
    {37.050, 140.890, 9},
    {36.566, 139.884, 9},
    {36.342, 140.447, 9},
    {35.857, 139.649, 9},
    {35.605, 140.123, 9},
    {34.990, 139.870, 9},
    {35.730, 140.830, 9},
    {36.391, 139.061, 9},
    {35.448, 139.642, 9},
    {35.260, 139.150, 9},
    // X: Aomori, Hachinohe, Akita, Yamagata, Sakata, Morioka, Miyako, Sendai
    {40.824, 140.740, 10},
    {40.510, 141.490, 10},
    {39.719, 140.102, 10},
    {38.240, 140.363, 10},
    {38.910, 139.840, 10},
    {39.704, 141.153, 10},
    {39.640, 141.950, 10},
    {38.269, 140.872, 10},
    // XI: Otaru, Hakodate, Esashi, Kutchan, Date
    {43.190, 141.000, 11},
    {41.769, 140.729, 11},
    {41.870, 140.130, 11},
    {42.900, 140.760, 11},
    {42.470, 140.870, 11},
    // XII: Sapporo, Asahikawa, Wakkanai, Rumoi, Tomakomai, Muroran, Urakawa, Monbetsu,
    // Iwamizawa, Nayoro
    {43.064, 141.347, 12},
    {43.771, 142.365, 12},
    {45.415, 141.673, 12},
    {43.940, 141.640, 12},
    {42.630, 141.600, 12},
    {42.320, 140.970, 12},
    {42.170, 142.770, 12},
    {44.360, 143.350, 12},
    {43.200, 141.760, 12},
    {44.360, 142.460, 12},
    // XIII: Kitami, Abashiri, Obihiro, Kushiro, Nemuro
    {43.800, 143.900, 13},
    {44.020, 144.270, 13},
    {42.920, 143.200, 13},
    {42.980, 144.380, 13},
    {43.330, 145.580, 13},
};

// The remote islands' own places, for telling data near them from data far
// out at sea; their zones come from the notification's lines (IslandZone).
constexpr Place kIslandPlaces[] = {
    {28.377, 129.494, 1},   // Amami
    {27.094, 142.192, 14},  // Chichijima
    {26.212, 127.681, 15},  // Naha
    {24.340, 124.156, 16},  // Ishigaki
    {25.829, 131.232, 17},  // Minamidaito
    {20.423, 136.081, 18},  // Okinotorishima
    {24.287, 153.981, 19},  // Minamitorishima
};

// Beyond this distance (in degrees of latitude, about 280 km) from every
// place the data lies outside the places' reach.
constexpr double kPlaceReach = 2.5;

// Squared distance in degrees of latitude, longitude shrunk with the latitude.
double SquaredDistance(double lon, double lat, double placeLon, double placeLat) {
  const double dx = (lon - placeLon) * std::cos((lat + placeLat) / 2 * std::numbers::pi / 180);
  const double dy = lat - placeLat;
  return dx * dx + dy * dy;
}

// The remote islands, by the lines the notification draws; 0 elsewhere.
int IslandZone(double lon, double lat) {
  if (lat < 20 || lat >= 32 || lon < 122 || lon > 155) return 0;
  if (lat < 28 && lon >= 140.5) return lon < 143 ? 14 : 19;   // Ogasawara, Minamitorishima
  if (lat < 28 && lon >= 135) return 18;                      // Okinotorishima
  if (lat < 27) return lon < 126 ? 16 : lon < 130 ? 15 : 17;  // Okinawa
  // Kagoshima's islands west of 130°E, and the Amami islands to 130°13'E.
  if (lon < 130 || (lat < 28.6 && lon < 130.23)) return 1;
  return 0;
}

// The squared distance to the nearest place any zone serves.
double NearestPlace(double lon, double lat) {
  double nearest = std::numeric_limits<double>::infinity();
  for (const std::span<const Place> places :
       {std::span<const Place>(kPlaces), std::span<const Place>(kIslandPlaces)}) {
    for (const Place& place : places) {
      nearest = std::min(nearest, SquaredDistance(lon, lat, place.lon, place.lat));
    }
  }
  return nearest;
}

}  // namespace

std::span<const PlaneZone> PlaneZones() {
  return kZones;
}

const PlaneZone& PlaneZoneNumber(int number) {
  return kZones.at(static_cast<std::size_t>(number - 1));
}

std::string PlaneZoneCode(const PlaneZone& zone) {
  return "EPSG:" + std::to_string(zone.epsg);
}

std::string PlaneZoneName(const PlaneZone& zone) {
  return std::string("平面直角座標系 ") + zone.roman + " 系 (" + PlaneZoneCode(zone) + ")";
}

std::span<const UtmZone> UtmZonesOfJapan() {
  return kUtmZones;
}

const PlaneZone& ProposedPlaneZone(double lon, double lat) {
  if (const int island = IslandZone(lon, lat); island != 0) return PlaneZoneNumber(island);
  double nearest = std::numeric_limits<double>::infinity();
  int zone = 0;
  for (const Place& place : kPlaces) {
    const double d = SquaredDistance(lon, lat, place.lon, place.lat);
    if (d < nearest) {
      nearest = d;
      zone = place.zone;
    }
  }
  if (nearest <= kPlaceReach * kPlaceReach) return PlaneZoneNumber(zone);
  const PlaneZone* closest = &kZones[0];
  nearest = std::numeric_limits<double>::infinity();
  for (const PlaneZone& candidate : kZones) {
    const double d = SquaredDistance(lon, lat, candidate.originLon, candidate.originLat);
    if (d < nearest) {
      nearest = d;
      closest = &candidate;
    }
  }
  return *closest;
}

ProposedCrs ProposeCrs(double lon, double lat) {
  if (NearestPlace(lon, lat) <= kPlaceReach * kPlaceReach) {
    const PlaneZone& zone = ProposedPlaneZone(lon, lat);
    return {PlaneZoneCode(zone), PlaneZoneName(zone), zone.areas, true};
  }
  // A UTM zone fits anywhere: Japan's on JGD2011, others on WGS 84.
  const int zone = std::clamp(static_cast<int>(std::floor((lon + 180) / 6)) + 1, 1, 60);
  const bool north = lat >= 0;
  for (const UtmZone& japan : kUtmZones) {
    if (north && japan.zone == zone) {
      return {
          "EPSG:" + std::to_string(japan.epsg),
          "JGD2011 UTM " + std::to_string(zone) + "N 帯 (EPSG:" + std::to_string(japan.epsg) + ")",
          "", false};
    }
  }
  const int epsg = (north ? 32600 : 32700) + zone;
  return {"EPSG:" + std::to_string(epsg),
          "WGS 84 UTM " + std::to_string(zone) + (north ? "N" : "S") +
              " 帯 (EPSG:" + std::to_string(epsg) + ")",
          "", false};
}

}  // namespace dravik
