// dravik-bench-generate: writes the large, deterministic shapefiles that the
// benchmark script converts, through shapelib's own writing API.
//
//   polylines  100,000 arcs of 100 vertices each          (10,000,000 vertices)
//   polygonz    10,000 polygon Z records, 2 rings of 50   (1,000,000 vertices)
//   points   1,000,000 points                             (1,000,000 vertices)
//   jgd2011    100,000 arcs of 100 vertices each          (10,000,000 vertices)
//              in JGD2011 latitude/longitude around Tokyo, with its .prj, to
//              be reprojected
//
// With --prefecture it writes instead
//
//   prefecture 1,200,000 roads of 2 to 100 vertices (about 1 GB) in metres of
//              zone IX of the Japan Plane Rectangular CS, with its .prj,
//              spread evenly over 100 km x 100 km, and their quadtree index
//              (.qix, as shapelib writes it), for cutting a site of 1 km x
//              1 km out of it (bench/site.sh)
//
// Every file has the fields NAME (text), CODE (integer) and ELEV (double).
// Coordinates look like projected data: plane-rectangular systems around
// their origin (negative values), UTM, web mercator and a few far larger
// values; half of the records are snapped to millimetres, the other half keep
// every bit of the double, as data reprojected by a program does.
//
// The output depends on nothing but the arguments: the same run writes the
// same bytes on every machine.
#include <shapefil.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/DeterministicRandom.h"

namespace {

using Random = dravik::test::DeterministicRandom;

struct Point {
  double x;
  double y;
};

// Where a record lies, as the coordinate systems of real data put it.
Point RecordOrigin(Random& random) {
  int kind = random.Below(100);
  if (kind < 50) {  // plane-rectangular system: both signs around its origin
    return {random.Between(-80000, 80000), random.Between(-150000, 150000)};
  }
  if (kind < 88) {  // UTM: six-digit eastings, seven-digit northings
    return {random.Between(300000, 800000), random.Between(3500000, 4600000)};
  }
  if (kind < 98) {  // web mercator: up to eight digits, both signs
    return {random.Between(-20000000, 20000000), random.Between(-8000000, 8000000)};
  }
  // Millimetre units of a large grid: eleven and twelve digits, longer than
  // the 16-character field.
  return {random.Between(-9.0e11, 9.0e11), random.Between(1.0e10, 9.0e11)};
}

double SnapToMillimetres(double value) {
  return std::round(value * 1000.0) / 1000.0;
}

class Writer {
 public:
  Writer(const std::string& base, int shapeType)
      : base_(base),
        shp_(SHPCreate((base + ".shp").c_str(), shapeType)),
        dbf_(DBFCreate((base + ".dbf").c_str())),
        shapeType_(shapeType) {
    if (shp_ == nullptr || dbf_ == nullptr) throw std::runtime_error("cannot create " + base);
    if (DBFAddField(dbf_, "NAME", FTString, 24, 0) != 0 ||
        DBFAddField(dbf_, "CODE", FTInteger, 9, 0) != 1 ||
        DBFAddField(dbf_, "ELEV", FTDouble, 12, 3) != 2) {
      throw std::runtime_error("cannot add the fields of " + base);
    }
  }
  ~Writer() {
    if (shp_ != nullptr) SHPClose(shp_);
    if (dbf_ != nullptr) DBFClose(dbf_);
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void Add(const std::vector<int>& partStarts, const std::vector<double>& x,
           const std::vector<double>& y, const std::vector<double>& z, Random& random) {
    std::vector<int> partTypes(partStarts.size(), SHPP_RING);
    SHPObject* object =
        SHPCreateObject(shapeType_, -1, static_cast<int>(partStarts.size()),
                        partStarts.empty() ? nullptr : partStarts.data(),
                        partTypes.empty() ? nullptr : partTypes.data(), static_cast<int>(x.size()),
                        x.data(), y.data(), z.empty() ? nullptr : z.data(), nullptr);
    int record = SHPWriteObject(shp_, -1, object);
    SHPDestroyObject(object);
    if (record < 0) throw std::runtime_error("cannot write a shape to " + base_);
    WriteAttributes(record, random);
  }

  void Close() {
    SHPClose(shp_);
    DBFClose(dbf_);
    shp_ = nullptr;
    dbf_ = nullptr;
  }

 private:
  void WriteAttributes(int record, Random& random) {
    char name[32];
    // Few distinct names, as road or river names repeat; some carry blanks
    // at their ends, which the layer names lose.
    int n = random.Below(1000);
    if (n % 17 == 0) {
      std::snprintf(name, sizeof name, "  Route %d ", n);
    } else {
      std::snprintf(name, sizeof name, "Route %d", n);
    }
    bool ok = DBFWriteStringAttribute(dbf_, record, 0, name) != 0 &&
              DBFWriteIntegerAttribute(dbf_, record, 1, random.Below(100000)) != 0 &&
              DBFWriteDoubleAttribute(dbf_, record, 2,
                                      std::round(random.Between(-50, 3000) * 1000) / 1000) != 0;
    if (!ok) throw std::runtime_error("cannot write the attributes of " + base_);
  }

  std::string base_;
  SHPHandle shp_;
  DBFHandle dbf_;
  int shapeType_;
};

// Lines wandering from a random origin; with SHPT_ARCZ each vertex has a Z
// too (the "linez" input: as many vertices as the polygons with Z below, for
// comparing the two).
void WriteLines(const std::string& base, int shapeType, std::uint64_t seed, int records,
                int vertices) {
  Random random(seed);
  Writer writer(base, shapeType);
  const bool withZ = shapeType == SHPT_ARCZ;
  std::vector<double> x(static_cast<std::size_t>(vertices));
  std::vector<double> y(x.size());
  std::vector<double> z(withZ ? x.size() : 0);
  for (int r = 0; r < records; ++r) {
    Point p = RecordOrigin(random);
    bool snap = random.Below(2) == 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      p.x += random.Between(-25, 25);
      p.y += random.Between(-25, 25);
      x[i] = snap ? SnapToMillimetres(p.x) : p.x;
      y[i] = snap ? SnapToMillimetres(p.y) : p.y;
      if (withZ) z[i] = random.Between(0, 500);
    }
    writer.Add({0}, x, y, z, random);
  }
  writer.Close();
}

// Roads of the Kanto plain and around (zone IX of the Japan Plane
// Rectangular CS): steps of about 30 m in degrees; half of the records carry
// the seven decimals (about a centimetre) of typical open data, the other
// half every bit of the double.
void WriteGeographicPolylines(const std::string& base, int records, int vertices) {
  Random random(4);
  Writer writer(base, SHPT_ARC);
  std::vector<double> x(static_cast<std::size_t>(vertices));
  std::vector<double> y(x.size());
  for (int r = 0; r < records; ++r) {
    Point p{random.Between(138.5, 141.0), random.Between(34.9, 37.2)};
    bool snap = random.Below(2) == 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      p.x += random.Between(-0.0003, 0.0003);
      p.y += random.Between(-0.0003, 0.0003);
      x[i] = snap ? std::round(p.x * 1e7) / 1e7 : p.x;
      y[i] = snap ? std::round(p.y * 1e7) / 1e7 : p.y;
    }
    writer.Add({0}, x, y, {}, random);
  }
  writer.Close();
  std::ofstream prj(base + ".prj", std::ios::binary | std::ios::trunc);
  prj << "GEOGCS[\"GCS_JGD_2011\",DATUM[\"D_JGD_2011\",SPHEROID[\"GRS_1980\",6378137.0,"
         "298.257222101]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
  if (!prj.flush()) throw std::runtime_error("cannot write " + base + ".prj");
}

// Roads of a prefecture: each starts anywhere in a square of 100 km and
// bends a little at every vertex, 5 to 30 m apart, snapped to millimetres.
void WritePrefectureRoads(const std::string& base, int records) {
  Random random(6);
  Writer writer(base, SHPT_ARC);
  std::vector<double> x, y;
  for (int r = 0; r < records; ++r) {
    Point p{random.Between(-60000, 40000), random.Between(-80000, 20000)};
    double heading = random.Between(0, 2 * std::acos(-1.0));
    const int vertices = 2 + random.Below(99);
    x.clear();
    y.clear();
    for (int i = 0; i < vertices; ++i) {
      x.push_back(SnapToMillimetres(p.x));
      y.push_back(SnapToMillimetres(p.y));
      const double step = random.Between(5, 30);
      heading += random.Between(-0.3, 0.3);
      p.x += step * std::cos(heading);
      p.y += step * std::sin(heading);
    }
    writer.Add({0}, x, y, {}, random);
  }
  writer.Close();
  std::ofstream prj(base + ".prj", std::ios::binary | std::ios::trunc);
  prj << "PROJCS[\"JGD_2011_Japan_Zone_9\",GEOGCS[\"GCS_JGD_2011\",DATUM[\"D_JGD_2011\","
         "SPHEROID[\"GRS_1980\",6378137.0,298.257222101]],PRIMEM[\"Greenwich\",0.0],"
         "UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
         "PARAMETER[\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0],"
         "PARAMETER[\"Central_Meridian\",139.833333333333],PARAMETER[\"Scale_Factor\",0.9999],"
         "PARAMETER[\"Latitude_Of_Origin\",36.0],UNIT[\"Meter\",1.0]]";
  if (!prj.flush()) throw std::runtime_error("cannot write " + base + ".prj");
}

// The quadtree index of a finished shapefile, as shapelib builds it (depth
// chosen by the record count), without its empty nodes.
void WriteQuadtreeIndex(const std::string& base) {
  SHPHandle shp = SHPOpen((base + ".shp").c_str(), "rb");
  if (shp == nullptr) throw std::runtime_error("cannot open " + base + " for its index");
  SHPTree* tree = SHPCreateTree(shp, 2, 0, nullptr, nullptr);
  if (tree != nullptr) SHPTreeTrimExtraNodes(tree);
  const bool written = tree != nullptr && SHPWriteTree(tree, (base + ".qix").c_str()) != 0;
  if (tree != nullptr) SHPDestroyTree(tree);
  SHPClose(shp);
  if (!written) throw std::runtime_error("cannot write the index " + base + ".qix");
}

void WritePolygonsZ(const std::string& base, int records, int ringVertices) {
  Random random(2);
  Writer writer(base, SHPT_POLYGONZ);
  std::vector<double> x, y, z;
  const double pi = std::acos(-1.0);
  for (int r = 0; r < records; ++r) {
    Point c = RecordOrigin(random);
    bool snap = random.Below(2) == 0;
    double outer = random.Between(50, 2000);
    x.clear();
    y.clear();
    z.clear();
    // An outer ring and a hole, each closed by repeating its first vertex.
    for (double radius : {outer, outer * 0.4}) {
      std::size_t first = x.size();
      for (int i = 0; i + 1 < ringVertices; ++i) {
        double angle = 2 * pi * i / (ringVertices - 1);
        double rr = radius * random.Between(0.8, 1.0);
        double vx = c.x + rr * std::cos(angle);
        double vy = c.y + rr * std::sin(angle);
        x.push_back(snap ? SnapToMillimetres(vx) : vx);
        y.push_back(snap ? SnapToMillimetres(vy) : vy);
        z.push_back(random.Between(0, 500));
      }
      x.push_back(x[first]);
      y.push_back(y[first]);
      z.push_back(z[first]);
    }
    writer.Add({0, ringVertices}, x, y, z, random);
  }
  writer.Close();
}

void WritePoints(const std::string& base, int records) {
  Random random(3);
  Writer writer(base, SHPT_POINT);
  std::vector<double> x(1);
  std::vector<double> y(1);
  for (int r = 0; r < records; ++r) {
    Point p = RecordOrigin(random);
    bool snap = random.Below(2) == 0;
    x[0] = snap ? SnapToMillimetres(p.x) : p.x;
    y[0] = snap ? SnapToMillimetres(p.y) : p.y;
    writer.Add({}, x, y, {}, random);
  }
  writer.Close();
}

}  // namespace

int main(int argc, char** argv) {
  const bool prefecture = argc > 1 && std::string(argv[1]) == "--prefecture";
  const int first = prefecture ? 2 : 1;
  if (argc < first + 1 || argc > first + 2) {
    std::fprintf(stderr,
                 "usage: dravik-bench-generate [--prefecture] FOLDER [DIVISOR]\n"
                 "Writes polylines, polygonz, linez, points and jgd2011 shapefiles into FOLDER,\n"
                 "or with --prefecture the roads of a prefecture and their .qix;\n"
                 "DIVISOR divides every record count (for quick checks).\n");
    return 2;
  }
  const std::string folder = argv[first];
  const int divisor = argc == first + 2 ? std::atoi(argv[first + 1]) : 1;
  if (divisor < 1) {
    std::fprintf(stderr, "dravik-bench-generate: DIVISOR must be a positive integer\n");
    return 2;
  }
  try {
    if (prefecture) {
      WritePrefectureRoads(folder + "/prefecture", 1200000 / divisor);
      WriteQuadtreeIndex(folder + "/prefecture");
      return 0;
    }
    WriteLines(folder + "/polylines", SHPT_ARC, 1, 100000 / divisor, 100);
    WritePolygonsZ(folder + "/polygonz", 10000 / divisor, 50);
    WriteLines(folder + "/linez", SHPT_ARCZ, 5, 10000 / divisor, 100);
    WritePoints(folder + "/points", 1000000 / divisor);
    WriteGeographicPolylines(folder + "/jgd2011", 100000 / divisor, 100);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dravik-bench-generate: %s\n", e.what());
    return 1;
  }
  return 0;
}
