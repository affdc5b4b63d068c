/*
 * Turns one record's row of the attribute table into drawing text. The constructor converts the
 * field names once, and only when attributes are wanted; Label and Attributes then fetch raw bytes
 * through FieldText, convert them with text_ and hand out views of reused members, so one object
 * cannot serve two threads at once.
 */
#include "convert/run/RecordValues.h"

#include <cstring>

namespace dravik {

RecordValues::RecordValues(const Settings& settings)
    : table_(settings.baseName),
      text_(settings.encoding),
      data_(settings.encoding.drawingCodePage),
      labelField_(settings.labelField),
      attributes_(settings.attributes) {
  if (!attributes_) return;
  for (const TableField& field : table_.Fields()) {
    text_.Value(field.name, DxfLayerText::ValueKind::kAttribute, names_.emplace_back());
  }
}

// The field's bytes up to the first NUL (the drawing's text trims the
// blanks), from the rows read ahead or else through shapelib.
std::string_view RecordValues::FieldText(std::int32_t recordIndex, int field) {
  std::string_view bytes = table_.FieldBytes(recordIndex, field);
  // The pointer is tested, not the length: an empty field with a non-null pointer is an answer and
  // needs no second read.
  if (bytes.data() == nullptr) {
    const char* read = table_.ReadText(recordIndex, field);
    return read != nullptr ? std::string_view(read) : std::string_view();
  }
  const void* nul = std::memchr(bytes.data(), '\0', bytes.size());
  // "AB", a NUL and two blanks give "AB": the NUL is at offset 2.
  if (nul != nullptr) bytes = bytes.substr(0, static_cast<const char*>(nul) - bytes.data());
  return bytes;
}

std::string_view RecordValues::Label(std::int32_t recordIndex) {
  if (labelField_ < 0 || recordIndex < 0 || recordIndex >= table_.RecordCount()) return {};
  text_.Value(FieldText(recordIndex, labelField_), DxfLayerText::ValueKind::kLabel, label_);
  return label_;
}

std::string_view RecordValues::Attributes(std::int32_t recordIndex) {
  if (!attributes_ || recordIndex < 0 || recordIndex >= table_.RecordCount()) return {};
  data_.Start();
  for (std::size_t i = 0; i < names_.size(); ++i) {
    // names_ was filled in field order, so its index is also the field's number.
    text_.Value(FieldText(recordIndex, static_cast<int>(i)), DxfLayerText::ValueKind::kAttribute,
                value_);
    data_.AddField(names_[i], value_);
  }
  return data_.Lines();
}

}  // namespace dravik
