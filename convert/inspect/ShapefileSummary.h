// What a window shows of a shapefile as soon as it is chosen: its shape type,
// record count, coordinate system and encoding, its fields by their names,
// and whether its coordinates are latitude and longitude. Read from the
// headers alone, without a run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "convert/coords/CoordinateTransform.h"
#include "convert/coords/DegreesCheck.h"

namespace dravik {

struct FieldSummary {
  std::string name;      // decoded, UTF-8, without the blanks around it
  std::string typeName;  // "文字", "整数", "実数", "論理", "日付", or the dBase letter
  std::string bytes;     // the name as the table holds it, without the blanks around it
};

struct ShapefileSummary {
  std::string shapeTypeName;  // as the log names it ("Arc", "Point", ...)
  std::int32_t recordCount = 0;
  Box box{};  // X and Y of the header's bounds
  // The CRS's name as the .prj gives it; nothing without a .prj.
  std::optional<std::string> prjCrsName;
  // The encoding the table is read in, as declared or given; "Shift_JIS
  // (932)" for code page 932, also for a table that declares nothing.
  std::string encodingName;
  // What the table declares (a .cpg's text, "LDID/<n>"); nothing when it
  // declares nothing.
  std::optional<std::string> declaredEncoding;
  std::vector<FieldSummary> fields;
  DegreesEvidence degrees = DegreesEvidence::kNone;
};

// Reads the summary of the shapefile at `shapefilePath` (any extension or
// none), with the table read in `encoding` (empty: what it declares). Raises
// as a run does when the files cannot be opened or the encoding is unknown or
// unusable.
ShapefileSummary ReadShapefileSummary(const std::string& shapefilePath,
                                      const std::string& encoding);

// The summary's fields with their names decoded in `encoding` (empty: what
// the table declares); nothing when no encoding goes by that name or the run
// cannot use it.
std::optional<std::vector<FieldSummary>> FieldsDecodedIn(const ShapefileSummary& summary,
                                                         const std::string& encoding);

// The name at the start of a WKT text (`PROJCS["JGD_2011_Japan_Zone_9",...`);
// empty when it has none.
std::string WktCrsName(const std::string& wkt);

}  // namespace dravik
