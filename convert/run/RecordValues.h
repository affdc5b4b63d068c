// What a record shows besides its shape: the value of the label field as
// the label's text, and every field as the extended data of its entities.
// Read where the record is formatted, through a handle of the attribute
// table of its own (each formatting thread has one), and made into the
// drawing's text there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/shapefile/AttributeTable.h"
#include "dxf/DxfExtendedData.h"
#include "dxf/DxfLayerText.h"
#include "rtl/TextEncoding.h"

namespace dravik {

class RecordValues {
 public:
  struct Settings {
    std::string baseName;  // the shapefile's path without its extension
    TextEncoding encoding;
    int labelField = -1;  // none when below 0
    bool attributes = false;
  };

  explicit RecordValues(const Settings& settings);

  // The drawing's text of the record's label field: trimmed, without
  // control characters; empty when that leaves nothing, and for a record
  // without a row or without a label field. Valid until the next call.
  std::string_view Label(std::int32_t recordIndex);

  // The extended data of the record's fields, each "NAME=value" with the
  // value as the table holds it, trimmed, without line breaks; empty without attributes or
  // without a row. Valid until the next call.
  std::string_view Attributes(std::int32_t recordIndex);

 private:
  std::string_view FieldText(std::int32_t recordIndex, int field);

  AttributeTable table_;
  DxfLayerText text_;
  DxfExtendedData data_;
  int labelField_;
  bool attributes_;
  std::vector<std::string> names_;  // the fields' names as the drawing writes them
  std::string label_;
  std::string value_;
};

}  // namespace dravik
