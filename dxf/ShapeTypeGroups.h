// How a shapefile's shape type code is drawn in DXF.
#pragma once

#include <cstdint>

namespace dravik {

// Arcs: open POLYLINE with VERTEX entities and SEQEND.
constexpr bool IsArcType(std::int32_t t) {
  return t == 3 || t == 13 || t == 23;
}

// Polygons: the same, closed.
constexpr bool IsPolygonType(std::int32_t t) {
  return t == 5 || t == 15 || t == 25;
}

// Every other code, known or not, is drawn as POINT entities.
constexpr bool IsPolylineType(std::int32_t t) {
  return IsArcType(t) || IsPolygonType(t);
}

// The Z and M variants carry the record's elevation as Z; every other code
// gets a Z of "0.0".
constexpr bool IsElevationType(std::int32_t t) {
  switch (t) {
    case 11:
    case 13:
    case 15:
    case 18:
    case 21:
    case 23:
    case 25:
    case 28:
      return true;
    default:
      return false;
  }
}

// The types whose vertices carry a Z of their own: the Z variants and the
// multipatch.
constexpr bool IsVertexZType(std::int32_t t) {
  switch (t) {
    case 11:
    case 13:
    case 15:
    case 18:
    case 31:
      return true;
    default:
      return false;
  }
}

}  // namespace dravik
