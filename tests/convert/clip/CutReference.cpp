/*
 * Measures how much of a shapefile record lies inside an area, by GEOS overlay and by running
 * ogr2ogr, so that tests can compare a cut against both. The constructor turns the boxes into WKT
 * once: GEOS parses and unions that text into the area held in `geos_`, and the text itself is
 * kept for the ogr2ogr command line. Both routes thus start from the same numbers. `Measure`
 * stands apart from GEOS and works from a record's coordinates, giving a figure in the same units:
 * length, area or vertex count.
 */
#include "tests/convert/clip/CutReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "convert/clip/GeosHandles.h"
#include "dxf/ShapeTypeGroups.h"
#include "tests/support/TempDir.h"

namespace dravik::test {
namespace {

// The first corner is repeated at the end because a WKT polygon ring must be closed: a box from
// (0, 0) to (2, 1) gives (0 0, 2 0, 2 1, 0 1, 0 0).
void AppendRing(std::ostringstream& out, const Box& box) {
  out << '(' << box.minX << ' ' << box.minY << ", " << box.maxX << ' ' << box.minY << ", "
      << box.maxX << ' ' << box.maxY << ", " << box.minX << ' ' << box.maxY << ", " << box.minX
      << ' ' << box.minY << ')';
}

// Part `p` of a record as its vertices.
std::vector<double> PartXy(const ShapeRecord& shape, std::int32_t p) {
  // A record without parts counts as one part over all its vertices. The last part has no
  // following start, so it ends at `vertexCount`: with starts 0 and 5 and 9 vertices, part 1 is
  // vertices 5 to 8.
  const int from = shape.partCount > 0 ? shape.partStarts[p] : 0;
  const int to = p + 1 < shape.partCount ? shape.partStarts[p + 1] : shape.vertexCount;
  std::vector<double> xy;
  for (int i = from; i < to; ++i) {
    xy.push_back(shape.x[i]);
    xy.push_back(shape.y[i]);
  }
  return xy;
}

std::int32_t Parts(const ShapeRecord& shape) {
  return shape.partCount > 0 ? shape.partCount : 1;
}

}  // namespace

std::string AreaBoxes::Wkt() const {
  std::ostringstream out;
  // Seventeen significant digits bring a double back unchanged, so the parsed area has exactly the
  // corners of the boxes.
  out.precision(17);
  out << "MULTIPOLYGON(";
  for (std::size_t i = 0; i < polygons.size(); ++i) {
    out << (i > 0 ? ", (" : "(");
    AppendRing(out, polygons[i].outer);
    if (polygons[i].hasHole) {
      out << ", ";
      AppendRing(out, polygons[i].hole);
    }
    out << ')';
  }
  out << ')';
  return out.str();
}

double Measure(const ShapeRecord& shape, int shapeType) {
  if (!IsPolylineType(shapeType)) return shape.vertexCount;
  double measure = 0;
  for (std::int32_t p = 0; p < Parts(shape); ++p) {
    const std::vector<double> xy = PartXy(shape, p);
    // Starts at the second vertex and looks back, so a part of one vertex adds nothing.
    for (std::size_t i = 2; i + 1 < xy.size(); i += 2) {
      // Polygon edges add the signed trapezoid between themselves and the X axis. The clockwise
      // square (0 0, 0 2, 2 2, 2 0, 0 0) gives 0 + 4 + 0 + 0 = 4; run the other way it gives -4,
      // which is how holes subtract.
      measure += IsArcType(shapeType)
                     ? std::hypot(xy[i] - xy[i - 2], xy[i + 1] - xy[i - 1])
                     : (xy[i] - xy[i - 2]) * (xy[i + 1] + xy[i - 1]) / 2;  // clockwise: positive
    }
  }
  return measure;
}

// Members are destroyed in reverse order, so `area` goes before the context it was made with.
struct GeosReference::Geos {
  GeosContext context;
  GeosGeometry area;

  GeosGeometry Made(GEOSGeometry* geometry) const {
    // An EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value; a
    // failed GEOS call is recorded with its message.
    EXPECT_NE(geometry, nullptr) << context.LastError();
    return GeosGeometry(context, geometry);
  }
  GEOSGeometry* Line(const std::vector<double>& xy) const {
    // The buffer holds x, y pairs, hence half its size, with no Z or M. The line string takes over
    // the sequence, and the caller owns the line.
    return GEOSGeom_createLineString_r(
        context.Get(), GEOSCoordSeq_copyFromBuffer_r(context.Get(), xy.data(),
                                                     static_cast<unsigned>(xy.size() / 2), 0, 0));
  }
};

GeosReference::GeosReference(const AreaBoxes& area)
    : geos_(std::make_unique<Geos>()), wkt_(area.Wkt()) {
  const GeosContext& context = geos_->context;
  GEOSWKTReader* reader = GEOSWKTReader_create_r(context.Get());
  const GeosGeometry boxes = geos_->Made(GEOSWKTReader_read_r(context.Get(), reader, wkt_.c_str()));
  GEOSWKTReader_destroy_r(context.Get(), reader);
  // Boxes may share an edge, as the two of an L do, which a valid multipolygon may not; the union
  // dissolves it.
  geos_->area = geos_->Made(GEOSUnaryUnion_r(context.Get(), boxes.Get()));
}

// Defined here, where `Geos` is complete, as `unique_ptr` needs to delete it.
GeosReference::~GeosReference() = default;

double GeosReference::MeasureInside(const ShapeRecord& shape, int shapeType) const {
  const GeosContext& context = geos_->context;
  if (!IsPolylineType(shapeType)) {
    int inside = 0;
    for (std::int32_t i = 0; i < shape.vertexCount; ++i) {
      inside += Distance(shape.x[i], shape.y[i]) == 0 ? 1 : 0;
    }
    return inside;
  }
  std::vector<GEOSGeometry*> lines;
  for (std::int32_t p = 0; p < Parts(shape); ++p) {
    const std::vector<double> xy = PartXy(shape, p);
    // A line string needs two vertices, which is four numbers.
    if (xy.size() >= 4) lines.push_back(geos_->Line(xy));
  }
  // The collection takes ownership of the lines, so they are not destroyed separately; the vector
  // keeps only its array.
  const GeosGeometry all = geos_->Made(GEOSGeom_createCollection_r(
      context.Get(), GEOS_MULTILINESTRING, lines.data(), static_cast<unsigned>(lines.size())));
  // GEOSBuildArea works out shells and holes from how the rings nest, so this measure does not
  // depend on ring direction as `Measure` does.
  const GeosGeometry shapeGeometry = IsArcType(shapeType)
                                         ? geos_->Made(GEOSGeom_clone_r(context.Get(), all.Get()))
                                         : geos_->Made(GEOSBuildArea_r(context.Get(), all.Get()));
  const GeosGeometry inside =
      geos_->Made(GEOSIntersection_r(context.Get(), geos_->area.Get(), shapeGeometry.Get()));
  double measure = 0;
  if (IsArcType(shapeType)) {
    GEOSLength_r(context.Get(), inside.Get(), &measure);
  } else {
    GEOSArea_r(context.Get(), inside.Get(), &measure);
  }
  return measure;
}

double GeosReference::Distance(double x, double y) const {
  const GeosContext& context = geos_->context;
  const GeosGeometry point = geos_->Made(GEOSGeom_createPointFromXY_r(context.Get(), x, y));
  double distance = 0;
  GEOSDistance_r(context.Get(), geos_->area.Get(), point.Get(), &distance);
  return distance;
}

double GeosReference::Ogr2ogrMeasure(const std::string& shpPath, int shapeType,
                                     const std::string& folder) const {
  const std::string out = folder + "/ogr.csv";
  // The quotes keep the shell from interpreting the spaces and parentheses of the WKT.
  const std::string command = std::string("'") + DRAVIK_OGR2OGR +
                              "' -f CSV -lco GEOMETRY=AS_WKT -clipdst '" + wkt_ + "' '" + out +
                              "' '" + shpPath + "' 2>/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  const GeosContext& context = geos_->context;
  GEOSWKTReader* reader = GEOSWKTReader_create_r(context.Get());
  std::istringstream lines(ReadFile(out));
  std::string line;
  std::getline(lines, line);  // the header
  double measure = 0;
  while (std::getline(lines, line)) {
    // Each row starts with its geometry in quotes, which WKT never holds.
    const std::size_t end = line.find('"', 1);
    if (line.empty() || line[0] != '"' || end == std::string::npos) continue;
    const GeosGeometry kept =
        geos_->Made(GEOSWKTReader_read_r(context.Get(), reader, line.substr(1, end - 1).c_str()));
    double part = 0;
    if (IsArcType(shapeType)) {
      GEOSLength_r(context.Get(), kept.Get(), &part);
    } else if (IsPolygonType(shapeType)) {
      GEOSArea_r(context.Get(), kept.Get(), &part);
    } else {
      // Counts coordinates rather than rows, so a multipoint adds one for each point kept,
      // matching the vertex count of `Measure`.
      part = GEOSGetNumCoordinates_r(context.Get(), kept.Get());
    }
    measure += part;
  }
  GEOSWKTReader_destroy_r(context.Get(), reader);
  return measure;
}

}  // namespace dravik::test
