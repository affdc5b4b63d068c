/*
 * Gathers a shapefile's summary in one pass: the shape header first, then the table's encoding and
 * fields, then the .prj and the evidence for degrees. The encoding is settled before the fields,
 * since their names are decoded with it. Each field also keeps its undecoded name, from which
 * FieldsDecodedIn can later produce the names in another encoding without opening the files again.
 */
#include "convert/inspect/ShapefileSummary.h"

#include "convert/ConversionError.h"
#include "convert/coords/PrjFile.h"
#include "convert/run/TableEncodingChoice.h"
#include "convert/shapefile/AttributeTable.h"
#include "convert/shapefile/ShapeFile.h"
#include "convert/shapefile/ShapefileCheck.h"
#include "rtl/AsciiCompatible.h"
#include "rtl/PathExt.h"
#include "rtl/TableText.h"
#include "rtl/TextEncoding.h"
#include "rtl/Trim.h"

namespace dravik {
namespace {

std::string TypeName(const TableField& field) {
  switch (field.type) {
    case FieldType::kText:
      return "文字";
    case FieldType::kInteger:
      return "整数";
    case FieldType::kDouble:
      return "実数";
    case FieldType::kLogical:
      return "論理";
    case FieldType::kDate:
      return "日付";
    case FieldType::kInvalid:
      break;
  }
  // Reached for kInvalid, which has no word of its own: the table's type letter is shown instead.
  return std::string(1, field.nativeType);
}

// The encoding `given`, or what the table declares when none is given;
// nothing when no encoding goes by the given name.
std::optional<TextEncoding> ChosenEncoding(const std::optional<std::string>& declared,
                                           const std::string& given) {
  if (!given.empty()) return RecogniseTextEncoding(given);
  return DeclaredTextEncoding(declared ? declared->c_str() : nullptr);
}

TextEncoding EncodingOf(const std::optional<std::string>& declared, const std::string& given,
                        const std::string& tablePath) {
  std::optional<TextEncoding> encoding = ChosenEncoding(declared, given);
  if (!encoding) throw EConversionError("文字コードが不明です: " + given, tablePath);
  CheckTableEncoding(*encoding, tablePath);  // as the run refuses it
  return *encoding;
}

}  // namespace

std::string WktCrsName(const std::string& wkt) {
  const std::size_t open = wkt.find('[');
  if (open == std::string::npos) return {};
  const std::size_t quote = wkt.find('"', open);
  // The quote must be the first thing after the bracket, blanks aside: `PROJCS["A",...` gives A,
  // while `X[1,"A"]` gives an empty name rather than a later string.
  if (quote == std::string::npos || wkt.find_first_not_of(" \t\r\n", open + 1) != quote) return {};
  const std::size_t end = wkt.find('"', quote + 1);
  if (end == std::string::npos) return {};
  return wkt.substr(quote + 1, end - quote - 1);
}

std::optional<std::vector<FieldSummary>> FieldsDecodedIn(const ShapefileSummary& summary,
                                                         const std::string& encoding) {
  const std::optional<TextEncoding> textEncoding =
      ChosenEncoding(summary.declaredEncoding, encoding);
  // An unknown or unusable encoding gives nothing here, where ReadShapefileSummary throws.
  if (!textEncoding || !IsAsciiCompatible(*textEncoding)) return std::nullopt;
  TableText text(*textEncoding);
  std::vector<FieldSummary> fields = summary.fields;
  // Decoded from the raw bytes, not from the current name, so a wrong choice of encoding before
  // this one leaves no damage.
  for (FieldSummary& field : fields) field.name = text.ToUtf8(field.bytes);
  return fields;
}

ShapefileSummary ReadShapefileSummary(const std::string& shapefilePath,
                                      const std::string& encoding) {
  const std::string baseName = RemoveFileExt(shapefilePath);
  CheckShapefileBeforeOpening(baseName);
  ShapefileSummary summary;
  {
    // Scoped so that the shape file is released before the table is opened.
    const ShapeFile shapes(baseName);
    const ShapefileInfo info = shapes.Info();
    summary.shapeTypeName = ShapeFile::TypeName(info.shapeType);
    summary.recordCount = info.recordCount;
    summary.box = {info.minBound[0], info.minBound[1], info.maxBound[0], info.maxBound[1]};
  }
  const AttributeTable table(baseName);
  summary.declaredEncoding = table.DeclaredCodePage();
  const TextEncoding textEncoding =
      EncodingOf(summary.declaredEncoding, encoding, baseName + ".dbf");
  summary.encodingName = textEncoding.IsCodePage932() ? "Shift_JIS (932)" : textEncoding.name;
  TableText text(textEncoding);
  for (const TableField& field : table.Fields()) {
    const std::string bytes(Trim(field.name));
    summary.fields.push_back({text.ToUtf8(bytes), TypeName(field), bytes});
  }
  std::optional<CrsText> prj;
  try {
    prj = ReadPrjFile(baseName);
  } catch (const EInOutError&) {
    summary.prjCrsName = "";  // there, but unreadable
  }
  if (prj) {
    const std::string name = WktCrsName(prj->text);
    // A .prj without a readable name shows as ".prj", which keeps it apart from a shapefile that
    // has none.
    summary.prjCrsName = name.empty() ? std::string(".prj") : name;
  }
  // A CRS name without a text means that the .prj could not be read; nothing is then concluded
  // from the box. With no .prj at all the name is unset, and FindDegrees gets the box alone.
  summary.degrees =
      summary.prjCrsName && !prj ? DegreesEvidence::kNone : FindDegrees(prj, summary.box);
  return summary;
}

}  // namespace dravik
