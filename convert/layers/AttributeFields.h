// The attribute fields that steer a run: the layer field the user named, whose
// values become layer names, and the elevation field ("ELEV" unless the user
// names another), whose value becomes each record's Z. Searched once per run;
// read once per record.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "convert/ConversionLog.h"
#include "convert/shapefile/AttributeTable.h"
#include "rtl/NumberFormat.h"
#include "rtl/RunningNumberText.h"
#include "rtl/TableText.h"
#include "rtl/TextEncoding.h"

namespace dravik {

// The text before a layer name made of a text value or a record number,
// unless the user chooses another.
inline constexpr std::string_view kDefaultLayerPrefix = "lvl_";

// Room for the layer prefix and any record number, whose text is counted up
// from the record before's.
struct RecordNumberLayerRoom {
  // `prefix` as the layer names are handed over (in the table's encoding).
  explicit RecordNumberLayerRoom(std::string_view prefix = kDefaultLayerPrefix)
      : text(std::string(prefix).append(kMaxIntText, '\0')), prefixSize(prefix.size()) {}
  std::string text;
  std::size_t prefixSize;
  RunningNumberText number;
};

// The layer name of a record without a usable layer value, one layer per
// record: the prefix and the record number (counted from 1), made in `room`.
std::string_view RecordNumberLayerName(std::int32_t recordIndex, RecordNumberLayerRoom& room);

// Whether a layer name made of `prefix` and digits is the drawing's text as
// it stands (ASCII letters, digits, "_" and "-" alone).
bool IsPlainLayerPrefix(std::string_view prefix);

// A record's layer as the table gives it: the record number's (made where
// the record is formatted) when there is no usable value, or a name, which may
// be known to be plain (ASCII digits and "-" alone, which the drawing takes as
// they are).
struct RecordLayer {
  enum class Kind { kRecordNumber, kName, kPlainName };
  Kind kind = Kind::kRecordNumber;
  std::string_view text;  // the name
};

class AttributeFields {
 public:
  // Finds both fields in `table`, which must outlive this object, lists the
  // table's fields in the log and reports the choice. The names come as
  // typed (UTF-8) and are compared in the table's `encoding`, in which the
  // log shows the table's names.
  void SelectAttributeFields(AttributeTable& table, const std::string& layerFieldText,
                             const std::string& elevationFieldName, const TextEncoding& encoding,
                             ConversionLog& log);

  // The prefix of the names of text values, in the table's encoding;
  // kDefaultLayerPrefix unless set.
  void SetLayerPrefix(std::string prefix) { prefix_ = std::move(prefix); }

  bool HasLayerField() const { return layerField_ >= 0; }
  bool HasNumericLayerField() const { return HasLayerField() && IsNumeric(layerFieldType_); }
  bool HasRow(std::int32_t recordIndex) const {
    return recordIndex >= 0 && recordIndex < rowCount_;
  }

  // The same fields, read through another handle of the same table: each
  // thread that reads the table has one of its own.
  AttributeFields WithTable(AttributeTable& table) const {
    AttributeFields copy = *this;
    copy.table_ = &table;
    return copy;
  }

  // The record's layer: the prefix and a text value (a logical's letter as
  // the table holds it, a date YYYYMMDD as YYYY-MM-DD), or a numeric value's
  // name: a whole number's digits unpadded (plain), any other number rounded
  // to no decimals and left-justified in 20 characters. In the table's
  // encoding, as the table holds them; the drawing trims blanks. Valid until
  // the next call.
  // The record number's for a record without a usable value
  // (RecordNumberLayerName).
  RecordLayer RecordLayerName(std::int32_t recordIndex) {
    if (layerField_ < 0 || !HasRow(recordIndex)) return {};
    return ReadLayerName(recordIndex);
  }

  // The layer field in the rows read ahead from `recordIndex` on
  // (AttributeTable::FieldColumnFrom); no rows without a layer field.
  AttributeTable::FieldColumn LayerFieldColumnFrom(std::int32_t recordIndex) {
    if (layerField_ < 0 || !HasRow(recordIndex)) return {};
    return table_->FieldColumnFrom(recordIndex, layerField_);
  }

  // The layer that a record's field bytes give. Valid until the next call.
  RecordLayer LayerOfFieldBytes(std::string_view field);

  // The record's elevation field value, or 0.0 without that field or row.
  double RecordElevation(std::int32_t recordIndex) const;

 private:
  static bool IsNumeric(FieldType type) {
    return type == FieldType::kInteger || type == FieldType::kDouble;
  }
  RecordLayer ReadLayerName(std::int32_t recordIndex);
  RecordLayer TextLayer(std::string_view value);
  RecordLayer FieldLayer(std::string_view field);
  void FindLayerField(const std::string& layerFieldText, TableText& text, ConversionLog& log);
  void ListFieldsAndFindElevation(const std::string& elevationFieldName, TableText& text,
                                  ConversionLog& log);

  AttributeTable* table_ = nullptr;
  int rowCount_ = 0;
  int layerField_ = -1;
  FieldType layerFieldType_ = FieldType::kText;
  int elevationField_ = -1;
  std::string prefix_{kDefaultLayerPrefix};
  std::string layerName_;
};

}  // namespace dravik
