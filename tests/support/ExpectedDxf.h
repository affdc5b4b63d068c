// The fixed lines every drawing holds, as the tests expect them, and the
// reading of a drawing's lines.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace dravik::test {

using Lines = std::vector<std::string>;

inline constexpr std::size_t kHeaderLineCount = 68;
inline constexpr std::size_t kTrailerLineCount = 4;
// A drawing without entities.
inline constexpr std::size_t kEmptyDrawingLineCount = kHeaderLineCount + kTrailerLineCount;

// The header lines with the given number texts of the extents, declaring
// `codePage`.
inline Lines ExpectedHeader(const std::string& maxX, const std::string& maxY,
                            const std::string& minX, const std::string& minY,
                            const std::string& codePage = "ANSI_932") {
  return {"  0", "SECTION",      "  2", "HEADER",     "  9", "$ACADVER", "  1", "AC1009",
          "  9", "$DWGCODEPAGE", "  3", codePage,     "  9", "$EXTMAX",  " 10", maxX,
          " 20", maxY,           "  9", "$EXTMIN",    " 10", minX,       " 20", minY,
          "  9", "$LUPREC",      " 70", "    14",     "  0", "ENDSEC",   "  0", "SECTION",
          "  2", "TABLES",       "  0", "TABLE",      "  2", "LTYPE",    " 70", "2",
          "  0", "LTYPE",        "  2", "CONTINUOUS", " 70", "64",       "  3", "Solid line",
          " 72", "65",           " 73", "0",          " 40", "0.0",      "  0", "ENDTAB",
          "  0", "ENDSEC",       "  0", "SECTION",    "  2", "BLOCKS",   "  0", "ENDSEC",
          "  0", "SECTION",      "  2", "ENTITIES"};
}

inline const Lines kExpectedTrailer = {"0", "ENDSEC", "0", "EOF"};

// The entity lines of a whole drawing, between header and trailer; none,
// and a test failure, for a text too short to hold both.
inline Lines EntityLinesOf(const Lines& drawing) {
  if (drawing.size() < kEmptyDrawingLineCount) {
    ADD_FAILURE() << "a drawing of " << drawing.size() << " lines has no room for its header and "
                  << "trailer";
    return {};
  }
  return Lines(drawing.begin() + kHeaderLineCount, drawing.end() - kTrailerLineCount);
}

// The values that follow a group code in entity lines, e.g. every layer name.
inline Lines ValuesAfter(const Lines& lines, const std::string& groupCode) {
  Lines values;
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    if (lines[i] == groupCode) values.push_back(lines[i + 1]);
  }
  return values;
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
