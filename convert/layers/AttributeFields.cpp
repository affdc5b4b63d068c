#include "convert/layers/AttributeFields.h"

#include "convert/layers/FieldMatcher.h"
#include "convert/layers/WholeNumberField.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "rtl/NumberFormat.h"
#include "rtl/NumberParse.h"
#include "rtl/TextBuffer.h"
#include "rtl/Trim.h"

namespace dravik {
namespace {

constexpr int kLayerNameWidth = 20;

// A field's text as shapelib gives it when read as a string: up to its first
// NUL, without the blanks (spaces alone) before and after it. Taken from the
// record's bytes, without a copy.
std::string_view FieldText(std::string_view field) {
  const char* begin = field.data();
  // A plain loop: fields are short, and memchr costs more than it scans.
  const char* end = begin;
  for (const char* limit = begin + field.size(); end != limit && *end != '\0';) ++end;
  while (begin != end && *begin == ' ') ++begin;
  while (end != begin && end[-1] == ' ') --end;
  return {begin, static_cast<std::size_t>(end - begin)};
}

// A numeric field's bytes that hold a whole number of at most 15 digits, such
// as "-12" or "007", with blanks around it, up to a NUL or the field's end. A
// double holds it exactly, so its text rounded to no decimals is those digits
// without leading zeros: the run takes them from the field instead of reading
// and formatting a number, and leaves out the padding that the drawing trims
// away. Found in one pass over its bytes. A view of `field` itself unless a
// sign comes before dropped zeros ("-007"): that name is made in `room`. A view
// without data for any other text (returned in registers: an optional would go
// through memory on every record). Out of line: the common right-aligned number
// is taken before it is called.
[[gnu::noinline]] std::string_view ScannedWholeNumberName(std::string_view field,
                                                          std::string& room) {
  const char* p = field.data();
  const char* const end = p + field.size();
  while (p != end && *p == ' ') ++p;
  const char* const start = p;
  const bool minus = p != end && *p == '-';
  if (minus) ++p;
  const char* digits = p;
  while (p != end && static_cast<unsigned char>(*p - '0') < 10) ++p;
  const char* const digitsEnd = p;
  while (p != end && *p == ' ') ++p;
  if (p != end && *p != '\0') return {};
  if (digits == digitsEnd || digitsEnd - digits > 15) return {};
  if (*digits != '0' || digitsEnd - digits == 1) {
    if (minus && *digits == '0') return std::string_view(digits, 1);  // a zero carries no sign
    return std::string_view(start, static_cast<std::size_t>(digitsEnd - start));
  }
  while (digitsEnd - digits > 1 && *digits == '0') ++digits;
  const std::string_view unsigned_name(digits, static_cast<std::size_t>(digitsEnd - digits));
  if (!minus || unsigned_name == "0") return unsigned_name;
  room.assign(1, '-').append(unsigned_name);
  return room;
}

// A whole number's name, from a look at two words or, failing that, the
// scan of every byte; the same name either way.
std::string_view WholeNumberName(std::string_view field, std::string& room) {
  if (const std::string_view digits = RightAlignedDigits(field); digits.data() != nullptr) {
    return digits;
  }
  return ScannedWholeNumberName(field, room);
}

// Any other number: as shapelib reads the field as a string, rounded to no
// decimals and left-justified in 20 characters, made in `room`. Out of line,
// so that none of it weighs on the whole numbers' path.
[[gnu::noinline]] std::string_view RoundedNumberName(std::string_view field, std::string& room) {
  room = FormatFixed(AtofClassic(FieldText(field)), 0, kLayerNameWidth, true);
  return room;
}

// The layer of a numeric field's bytes (or of shapelib's text of them): a
// whole number's name, plain, or else the rounded number. Small enough to
// be inlined where every record's layer is read.
[[gnu::always_inline]] inline RecordLayer NumberLayer(std::string_view field, std::string& room) {
  if (const std::string_view whole = WholeNumberName(field, room); whole.data() != nullptr) {
    return {RecordLayer::Kind::kPlainName, whole};
  }
  return {RecordLayer::Kind::kName, RoundedNumberName(field, room)};
}

// A dBase date's text: YYYYMMDD.
bool IsDateDigits(std::string_view value) {
  return value.size() == 8 &&
         std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string_view RecordNumberLayerName(std::int32_t recordIndex, RecordNumberLayerRoom& room) {
  char* const start = room.text.data();
  char* end = room.number.Append(start + room.prefixSize, std::int64_t{recordIndex} + 1);
  return {start, static_cast<std::size_t>(end - start)};
}

bool IsPlainLayerPrefix(std::string_view prefix) {
  for (const char c : prefix) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                       c == '_' || c == '-';
    if (!plain) return false;
  }
  return true;
}

void AttributeFields::SelectAttributeFields(AttributeTable& table,
                                            const std::string& layerFieldText,
                                            const std::string& elevationFieldName,
                                            const TextEncoding& encoding, ConversionLog& log) {
  table_ = &table;
  rowCount_ = table.RecordCount();
  layerField_ = -1;
  elevationField_ = -1;
  TableText text(encoding);
  FindLayerField(layerFieldText, text, log);
  ListFieldsAndFindElevation(elevationFieldName, text, log);
  log.AppendLine("proceeding with id = " + FormatInt(layerField_) +
                 ", elevation = " + FormatInt(elevationField_));
}

void AttributeFields::FindLayerField(const std::string& layerFieldText, TableText& text,
                                     ConversionLog& log) {
  if (Trim(layerFieldText).empty()) return;
  const std::vector<TableField>& fields = table_->Fields();
  layerField_ = SelectNamedField(fields, layerFieldText, NamedFieldRole::kLayer, text);
  if (layerField_ >= 0) {
    const TableField& field = fields[static_cast<std::size_t>(layerField_)];
    layerFieldType_ = field.type;
    log.AppendLine("proceeding with field " + text.ToUtf8(field.name) + " for LayerNames");
    return;
  }
  // The name as it was looked for: in the table's encoding, cut.
  std::string typed = text.FromUtf8(layerFieldText).text;
  if (typed.size() > kTypedLayerFieldNameLimit) typed.resize(kTypedLayerFieldNameLimit);
  log.AppendLine("Id field " + text.ToUtf8(typed) + " not found, using default");
}

// The fields are listed up to the elevation field.
void AttributeFields::ListFieldsAndFindElevation(const std::string& elevationFieldName,
                                                 TableText& text, ConversionLog& log) {
  const std::vector<TableField>& fields = table_->Fields();
  elevationField_ = SelectNamedField(fields, elevationFieldName, NamedFieldRole::kElevation, text);
  const std::size_t listed =
      elevationField_ >= 0 ? static_cast<std::size_t>(elevationField_) + 1 : fields.size();
  for (std::size_t i = 0; i < listed; ++i) {
    log.AppendLine(FormatInt(static_cast<int>(i)) + "：" + text.ToUtf8(Trim(fields[i].name)));
  }
}

RecordLayer AttributeFields::LayerOfFieldBytes(std::string_view field) {
  return FieldLayer(field);
}

// Inlined where every record's layer is read.
[[gnu::always_inline]] inline RecordLayer AttributeFields::FieldLayer(std::string_view field) {
  if (IsNumeric(layerFieldType_)) return NumberLayer(field, layerName_);
  return TextLayer(FieldText(field));
}

// A date reads as one (ISO 8601's 2024-01-31), not as the number 20240131.
RecordLayer AttributeFields::TextLayer(std::string_view value) {
  layerName_.assign(prefix_);
  if (layerFieldType_ == FieldType::kDate && IsDateDigits(value)) {
    layerName_.append(value.substr(0, 4)).append("-").append(value.substr(4, 2)).append("-");
    layerName_.append(value.substr(6, 2));
  } else {
    layerName_.append(value);
  }
  return {RecordLayer::Kind::kName, layerName_};
}

RecordLayer AttributeFields::ReadLayerName(std::int32_t recordIndex) {
  if (const std::string_view field = table_->FieldBytes(recordIndex, layerField_);
      field.data() != nullptr) {
    return FieldLayer(field);
  }
  const char* value = table_->ReadText(recordIndex, layerField_);
  if (IsNumeric(layerFieldType_)) return NumberLayer(value, layerName_);
  return TextLayer(value);
}

double AttributeFields::RecordElevation(std::int32_t recordIndex) const {
  if (elevationField_ < 0 || !HasRow(recordIndex)) return 0.0;
  return table_->ReadNumber(recordIndex, elevationField_);
}

}  // namespace dravik
