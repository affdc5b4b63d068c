// The fixed lines every drawing holds, as the tests expect them.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace dravik::test {

using Lines = std::vector<std::string>;

// The 60 header lines with the given number texts of the extents.
inline Lines ExpectedHeader(const std::string& maxX, const std::string& maxY,
                            const std::string& minX, const std::string& minY) {
  return {"  0", "SECTION", "  2", "HEADER",     "  9", "$EXTMAX", " 10", maxX,
          " 20", maxY,      "  9", "$EXTMIN",    " 10", minX,      " 20", minY,
          "  9", "$LUPREC", " 70", "    14",     "  0", "ENDSEC",  "  0", "SECTION",
          "  2", "TABLES",  "  0", "TABLE",      "  2", "LTYPE",   " 70", "2",
          "  0", "LTYPE",   "  2", "CONTINUOUS", " 70", "64",      "  3", "Solid line",
          " 72", "65",      " 73", "0",          " 40", "0.0",     "  0", "ENDTAB",
          "  0", "ENDSEC",  "  0", "SECTION",    "  2", "BLOCKS",  "  0", "ENDSEC",
          "  0", "SECTION", "  2", "ENTITIES"};
}

inline const Lines kExpectedTrailer = {"0", "ENDSEC", "0", "EOF"};

inline Lines Concat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

}  // namespace dravik::test
