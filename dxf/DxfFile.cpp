#include "dxf/DxfFile.h"

#include <algorithm>

#include "dxf/DxfNumber.h"
#include "dxf/ShapeTypeGroups.h"
#include "rtl/Trim.h"

namespace dravik {
namespace {

// The Z of types that carry no elevation.
constexpr std::string_view kNoElevation = "0.0";

}  // namespace

void DxfFile::Pair(std::string_view groupCode, std::string_view value) {
  out_.WriteLine(groupCode);
  out_.WriteLine(value);
}

void DxfFile::NumberPair(std::string_view groupCode, double value) {
  char text[kMaxDxfNumberText];
  Pair(groupCode, std::string_view(text, DxfNumberText(value, text)));
}

// The layer name without blanks and control characters at its ends; a line
// break left inside would split the group/value structure, so it becomes "_".
void DxfFile::LayerPair(std::string_view layerName) {
  std::string_view layer = Trim(layerName);
  if (layer.find_first_of("\r\n") == std::string_view::npos) {
    Pair("  8", layer);
    return;
  }
  std::string safe(layer);
  std::replace_if(
      safe.begin(), safe.end(), [](char c) { return c == '\r' || c == '\n'; }, '_');
  Pair("  8", safe);
}

void DxfFile::OpenDxfFile(const std::string& path) {
  out_.Create(path);
}

void DxfFile::WriteDxfHeader(double minX, double minY, double maxX, double maxY) {
  Pair("  0", "SECTION");
  Pair("  2", "HEADER");
  Pair("  9", "$EXTMAX");
  NumberPair(" 10", maxX);
  NumberPair(" 20", maxY);
  Pair("  9", "$EXTMIN");
  NumberPair(" 10", minX);
  NumberPair(" 20", minY);
  Pair("  9", "$LUPREC");
  Pair(" 70", "    14");
  Pair("  0", "ENDSEC");
  Pair("  0", "SECTION");
  Pair("  2", "TABLES");
  Pair("  0", "TABLE");
  Pair("  2", "LTYPE");
  Pair(" 70", "2");
  Pair("  0", "LTYPE");
  Pair("  2", "CONTINUOUS");
  Pair(" 70", "64");
  Pair("  3", "Solid line");
  Pair(" 72", "65");
  Pair(" 73", "0");
  Pair(" 40", "0.0");
  Pair("  0", "ENDTAB");
  Pair("  0", "ENDSEC");
  Pair("  0", "SECTION");
  Pair("  2", "BLOCKS");
  Pair("  0", "ENDSEC");
  Pair("  0", "SECTION");
  Pair("  2", "ENTITIES");
}

void DxfFile::WriteEntityStart(std::int32_t shapeType, std::string_view layerName) {
  if (!IsPolylineType(shapeType)) return;
  Pair("  0", "POLYLINE");
  LayerPair(layerName);
  Pair("  6", "CONTINUOUS");
  Pair(" 66", "1");
  if (IsPolygonType(shapeType)) Pair(" 70", "1");
}

void DxfFile::WriteVertex(std::string_view layerName, std::int32_t shapeType, double x, double y,
                          double z) {
  Pair("  0", IsPolylineType(shapeType) ? "VERTEX" : "POINT");
  LayerPair(layerName);
  NumberPair(" 10", x);
  NumberPair(" 20", y);
  if (IsElevationType(shapeType)) {
    NumberPair(" 30", z);
  } else {
    Pair(" 30", kNoElevation);
  }
}

void DxfFile::WriteSeqEnd(std::int32_t shapeType) {
  if (!IsPolylineType(shapeType)) return;
  Pair("  0", "SEQEND");
  Pair("  8", "0");
}

void DxfFile::WriteDxfTrailer() {
  Pair("0", "ENDSEC");
  Pair("0", "EOF");
}

void DxfFile::CloseDxfFile() {
  out_.Close();
}

}  // namespace dravik
