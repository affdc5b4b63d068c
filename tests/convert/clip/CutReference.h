// What independent cutters make of real shapefiles, for checking RecordCut
// against: GEOS's own overlay of each record as a whole, and GDAL's ogr2ogr
// cutting a whole file. Each measures what lies inside: total length of
// lines, area of polygons, count of points.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "convert/coords/CoordinateTransform.h"
#include "convert/shapefile/ShapeRecord.h"

namespace dravik::test {

// An area as both cutters take it: polygons, each a box with a hole box
// inside it or none.
struct AreaBoxes {
  struct Polygon {
    Box outer;
    bool hasHole;
    Box hole;
  };
  std::vector<Polygon> polygons;

  // The area as WKT, the union of its polygons.
  std::string Wkt() const;
};

// The measure of a record drawn as `shapeType` draws it: total length of a
// line's parts, area of a polygon's rings (outer rings clockwise counted
// positive, holes negative), count of the vertices of anything else.
double Measure(const ShapeRecord& shape, int shapeType);

// GEOS's measure of what of `shape` lies in `area`, overlaying the record as
// a whole (a polygon's rings made into its area by GEOS).
class GeosReference {
 public:
  explicit GeosReference(const AreaBoxes& area);
  ~GeosReference();
  GeosReference(const GeosReference&) = delete;
  GeosReference& operator=(const GeosReference&) = delete;

  double MeasureInside(const ShapeRecord& shape, int shapeType) const;
  // How far (x, y) lies from the area; 0 inside or on its boundary.
  double Distance(double x, double y) const;
  // The total measure of what ogr2ogr -clipdst keeps of the shapefile
  // `shpPath` of `shapeType` in the area, written by it as WKT into `folder`
  // (a shapefile has no room for what the cut leaves of a lower dimension,
  // such as a polygon touching the area along a line) and measured by GEOS.
  double Ogr2ogrMeasure(const std::string& shpPath, int shapeType, const std::string& folder) const;

 private:
  struct Geos;
  std::unique_ptr<Geos> geos_;
  std::string wkt_;
};

}  // namespace dravik::test
