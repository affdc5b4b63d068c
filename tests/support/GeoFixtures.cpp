/*
 * Writes a small road shapefile with its .prj and reads coordinates back for comparison.
 * Shapefiles are read through shapelib; drawings are walked two lines at a time, a group code and
 * then its value. Both vertex readers keep file order, so their results can be compared index by
 * index.
 */
#include "tests/support/GeoFixtures.h"

#include <gtest/gtest.h>
#include <shapefil.h>

#include "rtl/CodePage932.h"
#include "tests/support/TempDir.h"

namespace dravik::test {

const char* const kJgd2011EsriWkt =
    "GEOGCS[\"GCS_JGD_2011\",DATUM[\"D_JGD_2011\",SPHEROID[\"GRS_1980\",6378137.0,"
    "298.257222101]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";

void WriteNagoyaRoads(const std::string& base) {
  {
    ShapefileBuilder shp(base, SHPT_ARCZ);
    const int name = shp.AddField(Utf8ToCp932("名称"), FTString, 20);
    const int height = shp.AddField(Utf8ToCp932("標高"), FTDouble, 10, 2);
    // Coordinates with every digit a double holds, as converted data has.
    int r = shp.AddShape({0}, {{136.88170123456789, 35.17090987654321, 3.2},
                               {136.89901234567891, 35.17003456789012, 4.1},
                               {136.90660987654321, 35.18150123456789, 5.0}});
    shp.SetString(r, name, Utf8ToCp932("名駅通"));
    shp.SetDouble(r, height, 4.25);
    // Parts start at vertices 0 and 2: the first has two vertices, the second three.
    r = shp.AddShape({0, 2}, {{136.70, 35.40, 12.5},
                              {136.76, 35.42, 15.0},
                              {137.00, 35.05, 30.0},
                              {137.10, 35.10, 45.5},
                              {137.25, 34.95, 8.0}});
    shp.SetString(r, name, Utf8ToCp932("岐阜豊橋線"));
    shp.SetDouble(r, height, 18.0);
    r = shp.AddShape({0}, {{136.9, 35.2, 0}, {136.95, 35.25, 1.5}});
    shp.SetString(r, name, Utf8ToCp932("環状線"));
    shp.SetDouble(r, height, 765.13);
  }
  WriteFile(base + ".prj", kJgd2011EsriWkt);
}

std::vector<Vertex> ShapefileVertices(const std::string& shpPath) {
  std::vector<Vertex> vertices;
  SHPHandle shp = SHPOpen(shpPath.c_str(), "rb");
  EXPECT_NE(shp, nullptr) << shpPath;
  // EXPECT_NE records the failure but does not leave the function, so a null handle must be
  // stopped here.
  if (shp == nullptr) return vertices;
  int records = 0;
  SHPGetInfo(shp, &records, nullptr, nullptr, nullptr);
  for (int i = 0; i < records; ++i) {
    SHPObject* shape = SHPReadObject(shp, i);
    // An unreadable record is skipped without a failure, so the result is then shorter than the
    // file's vertex count.
    if (shape == nullptr) continue;
    for (int v = 0; v < shape->nVertices; ++v) {
      vertices.push_back({shape->padfX[v], shape->padfY[v], shape->padfZ[v]});
    }
    SHPDestroyObject(shape);
  }
  SHPClose(shp);
  return vertices;
}

std::vector<Vertex> DrawingVertices(const std::vector<std::string>& dxfLines) {
  std::vector<Vertex> vertices;
  std::string entity;
  for (std::size_t i = 0; i + 1 < dxfLines.size(); i += 2) {
    const std::string& code = dxfLines[i];
    const std::string& value = dxfLines[i + 1];
    if (code == "  0") entity = value;
    // The entity holds until the next "  0" line, so a " 10" in the header, the VPORT entry or a
    // POLYLINE adds no vertex.
    if (entity != "VERTEX" && entity != "POINT") continue;
    if (code == " 10") vertices.push_back({std::stod(value), 0});
    // This completes the vertex that " 10" pushed, so within an entity " 10" has to come before "
    // 20"; back() needs a non-empty vector.
    if (code == " 20") vertices.back().y = std::stod(value);
  }
  return vertices;
}

Vertex HeaderCorner(const std::vector<std::string>& dxfLines, const std::string& variable) {
  Vertex corner{0, 0};
  // A match at i uses six lines: "  9", the name, " 10", x at i + 3, " 20" and y at i + 5. The
  // bound keeps the last of them inside the vector.
  for (std::size_t i = 0; i + 5 < dxfLines.size(); i += 2) {
    if (dxfLines[i] == "  9" && dxfLines[i + 1] == variable) {
      EXPECT_EQ(dxfLines[i + 2], " 10");
      EXPECT_EQ(dxfLines[i + 4], " 20");
      return {std::stod(dxfLines[i + 3]), std::stod(dxfLines[i + 5])};
    }
  }
  ADD_FAILURE() << "no " << variable << " in the header";
  return corner;
}

}  // namespace dravik::test
