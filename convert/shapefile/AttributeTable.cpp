#include "convert/shapefile/AttributeTable.h"

#include <algorithm>

#include "convert/ConversionError.h"
#include "convert/shapefile/BufferedReadHooks.h"
#include "convert/shapefile/ShapefileParts.h"
#include "convert/shapefile/ShapelibHandles.h"

namespace dravik {
namespace {

FieldType TypeOf(DBFFieldType type) {
  switch (type) {
    case FTString:
      return FieldType::kText;
    case FTInteger:
      return FieldType::kInteger;
    case FTDouble:
      return FieldType::kDouble;
    case FTLogical:
      return FieldType::kLogical;
    case FTDate:
      return FieldType::kDate;
    default:
      return FieldType::kInvalid;
  }
}

}  // namespace

struct AttributeTable::Handle {
  DbfHandlePtr dbf;
};

AttributeTable::AttributeTable(const std::string& baseName)
    : handle_(std::make_unique<Handle>(Handle{OpenShapelibTable(baseName)})),
      path_(FindPart(baseName, ".dbf")) {
  DBFHandle dbf = handle_->dbf.get();
  recordCount_ = DBFGetRecordCount(dbf);
  rows_ = TableRows(baseName, recordCount_);
  const int count = DBFGetFieldCount(dbf);
  for (int i = 0; i < count; ++i) {
    // Room for the 11 bytes of a dBase name and more.
    char name[32] = {};
    int width = 0;
    int decimals = 0;
    const DBFFieldType type = DBFGetFieldInfo(dbf, i, name, &width, &decimals);
    fields_.push_back({name, TypeOf(type), DBFGetNativeFieldType(dbf, i), width, decimals});
  }
}

// A row starts with the deletion flag; each field follows the one before
// with the width its header gives.
void AttributeTable::FindFieldSpans() {
  const std::size_t rowBytes = rows_.RowBytes();
  std::size_t offset = 1;
  for (const TableField& field : fields_) {
    const auto size = static_cast<std::size_t>(std::max(field.width, 0));
    const bool inRow = offset + size <= rowBytes;
    spans_.push_back(inRow ? FieldSpan{offset, size} : FieldSpan{});
    offset += size;
  }
}

AttributeTable::~AttributeTable() = default;
AttributeTable::AttributeTable(AttributeTable&&) noexcept = default;
AttributeTable& AttributeTable::operator=(AttributeTable&&) noexcept = default;

std::optional<std::string> AttributeTable::DeclaredCodePage() const {
  const char* declared = DBFGetCodePage(handle_->dbf.get());
  if (declared == nullptr) return std::nullopt;
  return std::string(declared);
}

// The table's length is checked when it is opened; a row that cannot be read
// whole after that was cut while the run read it. shapelib would give it as
// empty, and the record a wrong layer or Z.
const char* AttributeTable::ReadText(std::int32_t row, int field) {
  ForgetReadFailure();
  const char* text = DBFReadStringAttribute(handle_->dbf.get(), row, field);
  if (text == nullptr) {
    RaiseReadFailure();  // a read error is no damage
    throw EConversionError("属性テーブルが壊れています", path_);
  }
  return text;
}

double AttributeTable::ReadNumber(std::int32_t row, int field) {
  const double value = DBFReadDoubleAttribute(handle_->dbf.get(), row, field);
  // shapelib gives 0 for a row it cannot read too; the row it has just
  // read is held, so asking again costs nothing.
  if (value == 0.0) ReadText(row, field);
  return value;
}

}  // namespace dravik
