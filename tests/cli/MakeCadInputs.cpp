// Writes the small shapefiles that cad_drawings.py converts and reads back in
// independent readers, through shapelib's own writing API:
//   lonlat-meridian   a line along 50° N from 0° to 5.9° E, in WGS 84: in UTM
//                     zone 31 its vertex on the central meridian (3° E) has
//                     the least northing, which the box of the source's
//                     edges, transformed, can miss
//   lonlat-antimeridian  a line along 35° N to just past 180° E, in WGS 84
//   pointz, linez, polygonz   Z types with an ELEV field and a CODE field
//
// Usage: dravik-test-cad-inputs FOLDER
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ShapefileBuilder.h"

namespace {

using dravik::test::ShapefileBuilder;
using dravik::test::Vertex;

const char* const kWgs84Prj =
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"
    "298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";

void WritePrj(const std::string& base) {
  std::ofstream(base + ".prj") << kWgs84Prj;
}

void LonLatLine(const std::string& base, const std::vector<Vertex>& vertices) {
  {
    ShapefileBuilder shp(base, SHPT_ARC);
    const int name = shp.AddField("NAME", FTString, 10);
    shp.SetString(shp.AddShape({0}, vertices), name, "line");
  }
  WritePrj(base);
}

// Two records of three vertices each, with elevations and codes.
void ZType(const std::string& base, int type) {
  ShapefileBuilder shp(base, type, "UTF-8");
  const int elev = shp.AddField("ELEV", FTDouble, 10, 2);
  const int code = shp.AddField("CODE", FTInteger, 9);
  const int name = shp.AddField("NAME", FTString, 12);
  const char* names[] = {"東京", "大阪"};
  for (int r = 0; r < 2; ++r) {
    const double o = 10.0 * r;
    const int record = type == SHPT_POINTZ ? shp.AddPoint(1000 + o, 2000 - o, 5 + r)
                                           : shp.AddShape({0}, {{1000 + o, 2000, 1.5 + r},
                                                                {1010 + o, 2005, 2.5 + r},
                                                                {1000 + o, 2010, 3.5 + r}});
    shp.SetDouble(record, elev, 12.5 + r);
    shp.SetInt(record, code, 100 + r);
    shp.SetString(record, name, names[r]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  try {
    const std::string folder = argv[1];
    LonLatLine(folder + "/lonlat-meridian", {{0, 50}, {3, 50}, {5.9, 50}});
    LonLatLine(folder + "/lonlat-antimeridian", {{179.9, 35}, {180.0033, 35.01}});
    ZType(folder + "/pointz", SHPT_POINTZ);
    ZType(folder + "/linez", SHPT_ARCZ);
    ZType(folder + "/polygonz", SHPT_POLYGONZ);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
