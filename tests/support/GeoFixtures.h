// Shapefiles with a coordinate reference system, and what reprojection tests
// read back from them and from the drawings made of them.
#pragma once

#include <string>
#include <vector>

#include "tests/support/ShapefileBuilder.h"

namespace dravik::test {

// ESRI's WKT of JGD2011 latitude/longitude, as Japanese open data ships it.
extern const char* const kJgd2011EsriWkt;

// A small PolyLineZ of roads around Nagoya (zone VII of the Japan Plane
// Rectangular CS) in JGD2011 latitude/longitude with its .prj: three records,
// one of two parts, fields 名称 and 標高 in code page 932.
void WriteNagoyaRoads(const std::string& base);

// Every vertex of a shapefile in record order, read through shapelib.
std::vector<Vertex> ShapefileVertices(const std::string& shpPath);

// The X and Y of every VERTEX and POINT entity of a drawing, given as its
// lines without line ends.
std::vector<Vertex> DrawingVertices(const std::vector<std::string>& dxfLines);

// The corner that a header variable ("$EXTMIN", "$EXTMAX") holds.
Vertex HeaderCorner(const std::vector<std::string>& dxfLines, const std::string& variable);

}  // namespace dravik::test
