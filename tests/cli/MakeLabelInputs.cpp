// Writes the small shapefiles that labels.py converts with labels and
// attributes and reads back in independent readers, through shapelib's own
// writing API. Every table is UTF-8 (.cpg), so that a character the drawing's
// code page 932 lacks is written as its escape.
//   labels-points      points with text, whole, decimal, date and logical
//                      fields; values padded, empty, with a tab, with "é"
//   labels-multipoint  one record of three points
//   labels-lines       a line drawn right to left; a record of two parts
//   labels-polygons    a concave U, a square with a hole, a record of two parts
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
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
