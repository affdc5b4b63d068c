// A shapefile's attribute table (.dbf), read through shapelib: its fields,
// its code page and each row's values. A field's bytes may also be taken
// from the rows read ahead (TableRows), without a call into shapelib.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/shapefile/TableRows.h"

namespace dravik {

enum class FieldType { kText, kInteger, kDouble, kLogical, kDate, kInvalid };

struct TableField {
  std::string name;  // as the table holds it, in the table's encoding
  FieldType type = FieldType::kInvalid;
  char nativeType = '\0';  // the dBase type letter: 'C', 'N', 'F', 'D', 'L', 'M', ...
  int width = 0;
  int decimals = 0;
};

class AttributeTable {
 public:
  // Opens `baseName` + ".dbf" read-only; raises EConversionError naming the
  // file when shapelib gives no handle.
  explicit AttributeTable(const std::string& baseName);
  ~AttributeTable();
  AttributeTable(AttributeTable&&) noexcept;
  AttributeTable& operator=(AttributeTable&&) noexcept;

  std::int32_t RecordCount() const { return recordCount_; }
  const std::vector<TableField>& Fields() const { return fields_; }

  // What the table declares its encoding to be: a .cpg file's text or
  // "LDID/<n>"; nothing when it declares nothing.
  std::optional<std::string> DeclaredCodePage() const;

  // A field's value as text, without the blanks around it. Valid until the
  // next call. Raises EInOutError when a read of the table fails (an I/O
  // error), EConversionError naming the table when the row cannot
  // be read (as both of these).
  const char* ReadText(std::int32_t row, int field);
  // A field's value as a number (0 for one that is none).
  double ReadNumber(std::int32_t row, int field);

  // The bytes of `field` in row `row` as the file holds them, blanks and
  // all; a view without data when that row or field is not read this way
  // (ReadText reads it then). Valid until the next call.
  // `field` in a run of rows read ahead: row `first` + k's bytes are at
  // `bytes` + k * `stride`, `size` of them, for k below `rows`.
  struct FieldColumn {
    const char* bytes = nullptr;
    std::size_t stride = 0;
    std::size_t size = 0;
    std::int32_t rows = 0;  // 0: row `first` is not read this way
  };
  FieldColumn FieldColumnFrom(std::int32_t first, int field) {
    if (spans_.empty()) FindFieldSpans();
    const FieldSpan span = spans_[static_cast<std::size_t>(field)];
    if (span.size == 0) return {};
    const char* row = rows_.Row(first);
    if (row == nullptr) return {};
    return {row + span.offset, rows_.RowBytes(), span.size, rows_.RowsAheadFrom(first)};
  }

  std::string_view FieldBytes(std::int32_t row, int field) {
    if (spans_.empty()) FindFieldSpans();
    const FieldSpan span = spans_[static_cast<std::size_t>(field)];
    if (span.size == 0) return {};
    const char* bytes = rows_.Row(row);
    if (bytes == nullptr) return {};
    return {bytes + span.offset, span.size};
  }

 private:
  // Where a field lies in a row; size 0 when the row does not hold it.
  struct FieldSpan {
    std::size_t offset = 0;
    std::size_t size = 0;
  };
  struct Handle;

  void FindFieldSpans();

  std::unique_ptr<Handle> handle_;
  std::string path_;  // for messages
  std::int32_t recordCount_ = 0;
  std::vector<TableField> fields_;
  std::vector<FieldSpan> spans_;
  TableRows rows_;
};

}  // namespace dravik
