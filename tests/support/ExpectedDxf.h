// The fixed lines every drawing holds, as the tests expect them, and the
// reading of a drawing's lines.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace dravik::test {

using Lines = std::vector<std::string>;

// The header and tables of a drawing whose layer table holds layer 0 alone.
inline constexpr std::size_t kHeaderLineCount = 186;
inline constexpr std::size_t kLayerEntryLineCount = 10;
inline constexpr std::size_t kTrailerLineCount = 4;
// A drawing without entities or layers of its own.
inline constexpr std::size_t kEmptyDrawingLineCount = kHeaderLineCount + kTrailerLineCount;

// The number texts of the view the drawing opens in: its centre (in display
// coordinates), target and height.
struct ExpectedView {
  std::string centreX;
  std::string centreY;
  std::string targetX;
  std::string targetY;
  std::string height;
};

// A layer table entry.
inline Lines ExpectedLayer(const std::string& name, int color) {
  return {"  0", "LAYER",     "  2", name, " 70", "0", " 62", std::to_string(color),
          "  6", "CONTINUOUS"};
}

// The header lines with the given number texts of the extents and the view,
// declaring `codePage`, with the layer table entries `layers` after layer 0.
inline Lines ExpectedHeader(const std::string& maxX, const std::string& maxY,
                            const std::string& minX, const std::string& minY,
                            const ExpectedView& view, const std::string& codePage = "ANSI_932",
                            const std::vector<Lines>& layers = {}) {
  Lines header = {
      "  0", "SECTION", "  2", "HEADER", "  9", "$ACADVER", "  1", "AC1009", "  9", "$DWGCODEPAGE",
      "  3", codePage, "  9", "$EXTMAX", " 10", maxX, " 20", maxY, "  9", "$EXTMIN", " 10", minX,
      " 20", minY, "  9", "$LIMMIN", " 10", minX, " 20", minY, "  9", "$LIMMAX", " 10", maxX, " 20",
      maxY, "  9", "$LUPREC", " 70", "    14", "  9", "$PDMODE", " 70", "35", "  9", "$PDSIZE",
      " 40", "-1.0", "  0", "ENDSEC", "  0", "SECTION", "  2", "TABLES",
      // The view.
      "  0", "TABLE", "  2", "VPORT", " 70", "1", "  0", "VPORT", "  2", "*ACTIVE", " 70", "0",
      " 10", "0.0", " 20", "0.0", " 11", "1.0", " 21", "1.0", " 12", view.centreX, " 22",
      view.centreY, " 13", "0.0", " 23", "0.0", " 14", "1.0", " 24", "1.0", " 15", "0.0", " 25",
      "0.0", " 16", "0.0", " 26", "0.0", " 36", "1.0", " 17", view.targetX, " 27", view.targetY,
      " 37", "0.0", " 40", view.height, " 41", "1.5", " 42", "50.0", " 43", "0.0", " 44", "0.0",
      " 50", "0.0", " 51", "0.0", " 71", "0", " 72", "100", " 73", "1", " 74", "3", " 75", "0",
      " 76", "0", " 77", "0", " 78", "0", "  0", "ENDTAB",
      // The line type.
      "  0", "TABLE", "  2", "LTYPE", " 70", "2", "  0", "LTYPE", "  2", "CONTINUOUS", " 70", "64",
      "  3", "Solid line", " 72", "65", " 73", "0", " 40", "0.0", "  0", "ENDTAB",
      // The layers.
      "  0", "TABLE", "  2", "LAYER", " 70", std::to_string(layers.size() + 1)};
  const Lines layer0 = ExpectedLayer("0", 7);
  header.insert(header.end(), layer0.begin(), layer0.end());
  for (const Lines& layer : layers) header.insert(header.end(), layer.begin(), layer.end());
  for (const char* line : {"  0", "ENDTAB", "  0", "ENDSEC", "  0", "SECTION", "  2", "BLOCKS",
                           "  0", "ENDSEC", "  0", "SECTION", "  2", "ENTITIES"}) {
    header.push_back(line);
  }
  return header;
}

// The same for extents of a single point at (`x`, `y`), which the view
// shows 1 unit high: centred on the point, the centre at ((x + 0.75) / 2,
// (y + 0.5) / 2) given as `centreX`, `centreY` and the target making up the
// rest.
inline Lines ExpectedPointHeader(const std::string& x, const std::string& y,
                                 const ExpectedView& view,
                                 const std::string& codePage = "ANSI_932") {
  return ExpectedHeader(x, y, x, y, view, codePage);
}

// The number of header lines of `drawing`, up to the start of the ENTITIES
// section; 0 when there is none.
inline std::size_t HeaderLineCountOf(const Lines& drawing) {
  for (std::size_t i = 1; i < drawing.size(); i += 2) {
    if (drawing[i] == "ENTITIES" && drawing[i - 1] == "  2") return i + 1;
  }
  return 0;
}

inline const Lines kExpectedTrailer = {"0", "ENDSEC", "0", "EOF"};

// The entity lines of a whole drawing, between header and trailer; none,
// and a test failure, for a text too short to hold both.
inline Lines EntityLinesOf(const Lines& drawing) {
  const std::size_t header = HeaderLineCountOf(drawing);
  if (header == 0 || drawing.size() < header + kTrailerLineCount) {
    ADD_FAILURE() << "a drawing of " << drawing.size() << " lines has no room for its header and "
                  << "trailer";
    return {};
  }
  return Lines(drawing.begin() + static_cast<std::ptrdiff_t>(header),
               drawing.end() - static_cast<std::ptrdiff_t>(kTrailerLineCount));
}

// The values that follow a group code in entity lines, e.g. every layer name.
inline Lines ValuesAfter(const Lines& lines, const std::string& groupCode) {
  Lines values;
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    if (lines[i] == groupCode) values.push_back(lines[i + 1]);
  }
  return values;
}

// The names the LAYER table of a whole drawing declares, in its order.
inline Lines DeclaredLayersOf(const Lines& drawing) {
  const auto table = std::find(drawing.begin(), drawing.end(), "LAYER");
  const auto end = std::find(table, drawing.end(), "ENDTAB");
  if (table == drawing.end() || (table - drawing.begin()) % 2 == 0) return {};
  return ValuesAfter(Lines(table + 1, end - 1), "  2");
}

// The kinds of entities in order, e.g. "POLYLINE VERTEX VERTEX SEQEND".
inline std::string Signature(const Lines& entityLines) {
  std::string signature;
  for (const std::string& kind : ValuesAfter(entityLines, "  0")) {
    signature += (signature.empty() ? "" : " ") + kind;
  }
  return signature;
}

inline Lines Concat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

}  // namespace dravik::test
