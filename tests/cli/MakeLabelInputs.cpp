// Writes the small shapefiles that labels.py converts with labels and
// attributes and reads back in independent readers, through shapelib's own
// writing API. Every table is UTF-8 (.cpg), so that a character the drawing's
// code page 932 lacks is written as its escape.
//   labels-points      points with text, whole, decimal, date and logical
//                      fields; values padded, empty, with a tab, with "é"
//   labels-multipoint  one record of three points
//   labels-lines       a line drawn right to left; a record of two parts
//   labels-polygons    a concave U, a square with a hole, a record of two parts
//   labels-pointz, labels-linez, labels-polygonz
//                      Z types whose vertices' Z differ from their ELEV
//   labels-arctic      lon/lat points on either side of 180 degrees
//   labels-huge, labels-huge-line
//                      points and a line near the largest double
//
// Usage: dravik-test-label-inputs FOLDER
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tests/support/ShapefileBuilder.h"

namespace {

using dravik::test::ShapefileBuilder;
using dravik::test::Vertex;

void Points(const std::string& base) {
  ShapefileBuilder shp(base, SHPT_POINT, "UTF-8");
  const int name = shp.AddField("NAME", FTString, 20);
  const int code = shp.AddField("CODE", FTInteger, 9);
  const int area = shp.AddField("AREA", FTDouble, 12, 2);
  const int day = shp.AddNativeField("DAY", 'D', 8);
  const int ok = shp.AddNativeField("OK", 'L', 1);
  struct Row {
    const char* name;
    int code;
    double area;
    const char* day;
    const char* ok;
  };
  const std::vector<Row> rows = {{"東京タワー", 101, 12.5, "20240131", "T"},
                                 {"  padded  ", -7, 0.25, "19991231", "F"},
                                 {"", 0, 0, "20000101", "T"},
                                 {"tab\there", 3, 1, "20200229", "F"},
                                 {"café", 4, 1234567.89, "20010911", "T"}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int r = shp.AddPoint(10.0 * static_cast<double>(i + 1), 5.0 * static_cast<double>(i));
    shp.SetString(r, name, rows[i].name);
    shp.SetInt(r, code, rows[i].code);
    shp.SetDouble(r, area, rows[i].area);
    shp.SetRaw(r, day, rows[i].day);
    shp.SetRaw(r, ok, rows[i].ok);
  }
}

void MultiPoint(const std::string& base) {
  ShapefileBuilder shp(base, SHPT_MULTIPOINT, "UTF-8");
  const int name = shp.AddField("NAME", FTString, 20);
  shp.SetString(shp.AddShape({}, {{0, 0}, {50, 10}, {100, 40}}), name, "点群");
}

void Lines(const std::string& base) {
  ShapefileBuilder shp(base, SHPT_ARC, "UTF-8");
  const int name = shp.AddField("NAME", FTString, 20);
  shp.SetString(shp.AddShape({0}, {{100, 0}, {60, 30}, {0, 30}}), name, "国道1号");
  shp.SetString(shp.AddShape({0, 2}, {{0, 50}, {5, 50}, {0, 60}, {0, 100}}), name, "県道");
}

void Polygons(const std::string& base) {
  ShapefileBuilder shp(base, SHPT_POLYGON, "UTF-8");
  const int name = shp.AddField("NAME", FTString, 20);
  const std::vector<Vertex> u = {{0, 0},    {0, 100},   {30, 100}, {30, 30}, {70, 30},
                                 {70, 100}, {100, 100}, {100, 0},  {0, 0}};
  shp.SetString(shp.AddShape({0}, u), name, "U字");
  shp.SetString(shp.AddShape({0, 5}, {{200, 0},
                                      {200, 100},
                                      {300, 100},
                                      {300, 0},
                                      {200, 0},
                                      {220, 20},
                                      {280, 20},
                                      {280, 80},
                                      {220, 80},
                                      {220, 20}}),
                name, "穴");
  shp.SetString(shp.AddShape({0, 5}, {{400, 0},
                                      {400, 5},
                                      {405, 5},
                                      {405, 0},
                                      {400, 0},
                                      {450, 0},
                                      {450, 90},
                                      {540, 90},
                                      {540, 0},
                                      {450, 0}}),
                name, "二つ");
}

// Each record's ELEV differs from its vertices' Z.
void ZTypes(const std::string& folder) {
  {
    ShapefileBuilder shp(folder + "/labels-pointz", SHPT_POINTZ, "UTF-8");
    const int name = shp.AddField("NAME", FTString, 20);
    const int elev = shp.AddField("ELEV", FTDouble, 12, 2);
    const int r = shp.AddPoint(10, 20, 7);
    shp.SetString(r, name, "点");
    shp.SetDouble(r, elev, 3);
  }
  {
    ShapefileBuilder shp(folder + "/labels-linez", SHPT_ARCZ, "UTF-8");
    const int name = shp.AddField("NAME", FTString, 20);
    const int elev = shp.AddField("ELEV", FTDouble, 12, 2);
    const int r = shp.AddShape({0}, {{0, 0, 10}, {100, 0, 30}});
    shp.SetString(r, name, "坂");
    shp.SetDouble(r, elev, 99);
  }
  {
    ShapefileBuilder shp(folder + "/labels-polygonz", SHPT_POLYGONZ, "UTF-8");
    const int name = shp.AddField("NAME", FTString, 20);
    const int elev = shp.AddField("ELEV", FTDouble, 12, 2);
    const int r = shp.AddShape({0}, {{0, 0, 5}, {0, 10, 5}, {10, 10, 5}, {10, 0, 5}, {0, 0, 5}});
    shp.SetString(r, name, "池");
    shp.SetDouble(r, elev, 99);
  }
}

// Two points 0.2 degrees apart across 180 degrees: their source box goes
// round the pole, the box of the points in a polar projection is small.
void Arctic(const std::string& base) {
  ShapefileBuilder shp(base, SHPT_POINT, "UTF-8");
  const int name = shp.AddField("NAME", FTString, 20);
  shp.SetString(shp.AddPoint(-179.9, 65), name, "西");
  shp.SetString(shp.AddPoint(179.9, 65.5), name, "東");
}

void Huge(const std::string& folder) {
  {
    ShapefileBuilder shp(folder + "/labels-huge", SHPT_POINT, "UTF-8");
    const int name = shp.AddField("NAME", FTString, 20);
    shp.SetString(shp.AddPoint(-1.7e308, -1.7e308), name, "min");
    shp.SetString(shp.AddPoint(1.7e308, 1.7e308), name, "max");
  }
  ShapefileBuilder shp(folder + "/labels-huge-line", SHPT_ARC, "UTF-8");
  const int name = shp.AddField("NAME", FTString, 20);
  shp.SetString(shp.AddShape({0}, {{-1.7e308, 0}, {1.7e308, 0}}), name, "wide");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  try {
    const std::string folder = argv[1];
    Points(folder + "/labels-points");
    MultiPoint(folder + "/labels-multipoint");
    Lines(folder + "/labels-lines");
    Polygons(folder + "/labels-polygons");
    ZTypes(folder);
    Arctic(folder + "/labels-arctic");
    Huge(folder);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
