#include "dxf/DxfFile.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "dxf/DxfNumber.h"
#include "dxf/ShapeTypeGroups.h"
#include "rtl/Trim.h"

namespace dravik {
namespace {

// The Z of types that carry no elevation.
constexpr std::string_view kNoElevation = "0.0";

char* Put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// The most that the lines of one vertex take besides the layer name.
constexpr std::size_t kVertexRoom = 3 * kMaxDxfNumberText + 64;

}  // namespace

void DxfFile::Pair(std::string_view groupCode, std::string_view value) {
  out_.WriteLine(groupCode);
  out_.WriteLine(value);
}

void DxfFile::NumberPair(std::string_view groupCode, double value) {
  char text[kMaxDxfNumberText];
  Pair(groupCode, std::string_view(text, DxfNumberText(value, text)));
}

std::string_view DxfFile::LayerText(std::string_view layerName) {
  if (layerName == layerName_) return layerText_;
  text_.Clean(layerName, layerText_);
  layerName_.assign(layerName);
  return layerText_;
}

void DxfFile::LayerPair(std::string_view layerName) {
  Pair("  8", LayerText(layerName));
}

void DxfFile::OpenDxfFile(const std::string& path) {
  out_.Create(path);
}

void DxfFile::UseTextEncoding(const TextEncoding& encoding) {
  text_ = DxfLayerText(encoding);
  layerName_.clear();
  layerText_.clear();
}

void DxfFile::WriteDxfHeader(double minX, double minY, double maxX, double maxY) {
  Pair("  0", "SECTION");
  Pair("  2", "HEADER");
  // Readers take the code page only from a header that names the version
  // first (LibreCAD, ezdxf's recover).
  Pair("  9", "$ACADVER");
  Pair("  1", "AC1009");
  Pair("  9", "$DWGCODEPAGE");
  Pair("  3", text_.CodePageName());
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

bool DxfFile::WritesZ(std::int32_t shapeType) const {
  return IsElevationType(shapeType) || (vertexZ_ && IsVertexZType(shapeType));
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
  const std::string_view layer = LayerText(layerName);
  if (layer.size() > TextFileWriter::kBufferSize - kVertexRoom) {
    WriteVertexLines(layer, shapeType, x, y, z);
    return;
  }
  // The ten lines built in one piece straight in the output buffer.
  char* p = out_.BeginLines(kVertexRoom + layer.size());
  p = Put(p, IsPolylineType(shapeType) ? std::string_view("  0\r\nVERTEX\r\n  8\r\n")
                                       : std::string_view("  0\r\nPOINT\r\n  8\r\n"));
  p = Put(p, layer);
  p = Put(p, "\r\n 10\r\n");
  p += DxfNumberText(x, p);
  p = Put(p, "\r\n 20\r\n");
  p += DxfNumberText(y, p);
  p = Put(p, "\r\n 30\r\n");
  if (WritesZ(shapeType)) {
    const auto bits = std::bit_cast<std::uint64_t>(z);
    if (zLength_ == 0 || bits != zBits_) {
      zLength_ = DxfNumberText(z, zText_);
      zBits_ = bits;
    }
    std::memcpy(p, zText_, sizeof zText_);  // a fixed size copies fastest
    p = Put(p + zLength_, "\r\n");
  } else {
    p = Put(p, "0.0\r\n");
  }
  out_.EndLines(p);
}

// The same line by line, for a layer name too long for the buffer.
void DxfFile::WriteVertexLines(std::string_view layer, std::int32_t shapeType, double x, double y,
                               double z) {
  Pair("  0", IsPolylineType(shapeType) ? "VERTEX" : "POINT");
  Pair("  8", layer);
  NumberPair(" 10", x);
  NumberPair(" 20", y);
  if (WritesZ(shapeType)) {
    NumberPair(" 30", z);
  } else {
    Pair(" 30", kNoElevation);
  }
}

void DxfFile::WriteSeqEnd(std::int32_t shapeType, std::string_view layerName) {
  if (!IsPolylineType(shapeType)) return;
  Pair("  0", "SEQEND");
  LayerPair(layerName);
}

void DxfFile::WriteDxfTrailer() {
  // A bare "0" where the rest of the file pads its group codes: kept as the
  // drawing has always been written; DXF readers take either.
  Pair("0", "ENDSEC");
  Pair("0", "EOF");
}

void DxfFile::CloseDxfFile() {
  out_.Close();
}

}  // namespace dravik
