#include "dxf/DxfFile.h"

#include "dxf/DxfNumber.h"

namespace dravik {

void DxfFile::Pair(std::string_view groupCode, std::string_view value) {
  out_.WriteLine(groupCode);
  out_.WriteLine(value);
}

void DxfFile::NumberPair(std::string_view groupCode, double value) {
  char text[kMaxDxfNumberText];
  Pair(groupCode, std::string_view(text, DxfNumberText(value, text)));
}

void DxfFile::OpenDxfFile(const std::string& path) {
  out_.Create(path);
}

void DxfFile::WriteVertexZOfEveryZType(bool on) {
  vertexZ_ = on;
  entities_ = NewEntityText();
}

void DxfFile::UseTextEncoding(const TextEncoding& encoding) {
  encoding_ = encoding;
  entities_ = NewEntityText();
}

void DxfFile::WriteDxfHeader(double minX, double minY, double maxX, double maxY) {
  Pair("  0", "SECTION");
  Pair("  2", "HEADER");
  // Readers take the code page only from a header that names the version
  // first (LibreCAD, ezdxf's recover).
  Pair("  9", "$ACADVER");
  Pair("  1", "AC1009");
  Pair("  9", "$DWGCODEPAGE");
  Pair("  3", entities_.CodePageName());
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

void DxfFile::WriteDxfTrailer() {
  // A bare "0" where the rest of the file pads its group codes: kept as the
  // drawing has always been written; DXF readers take either.
  Pair("0", "ENDSEC");
  Pair("0", "EOF");
}

int DxfFile::CloseDxfFile() {
  return out_.Close();
}

}  // namespace dravik
