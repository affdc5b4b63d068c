/*
 * Picks the attribute fields that give a record its layer name and its elevation, then reads them
 * record by record. SelectAttributeFields comes first: it keeps the table handle, the row count
 * and the two field numbers that the per-record methods use, so the table must stay open while
 * they are called. A field number of -1 stands for no field; the layer name then comes from the
 * record number, and the elevation is 0.
 */
#include "convert/AttributeFields.h"

#include <cstring>
#include <string_view>

#include "rtl/NumberFormat.h"
#include "rtl/Trim.h"

namespace dravik {
namespace {

constexpr int kLayerNameWidth = 20;

// A date, a logical or a memo block number read as a number would give a Z
// such as 20240131; such a field gives no elevation.
bool CanHoldElevation(DBFHandle table, int field) {
  const char type = DBFGetNativeFieldType(table, field);
  return type != 'D' && type != 'L' && type != 'M';
}

// Layer names of records without a usable layer value: one layer per record.
std::string RecordNumberLayerName(std::int32_t recordIndex) {
  // Names count from 1, so index 0 gives "lvl_1"; widening before the addition keeps the largest
  // index from overflowing.
  return "lvl_" + FormatInt(static_cast<std::int64_t>(recordIndex) + 1);
}

}  // namespace

void AttributeFields::SelectAttributeFields(DBFHandle table, int fieldCount, char* fieldNameBuffer,
                                            const std::string& layerFieldText,
                                            const std::string& elevationFieldName,
                                            const TextEncoding& encoding, ConversionLog& log) {
  table_ = table;
  rowCount_ = DBFGetRecordCount(table);
  // Cleared first, because the searches below set a field number only on a match and an earlier
  // table's choice would otherwise remain.
  layerField_ = -1;
  elevationField_ = -1;
  TableText text(encoding);
  FindLayerField(fieldCount, fieldNameBuffer, layerFieldText, text, log);
  ListFieldsAndFindElevation(fieldCount, fieldNameBuffer, elevationFieldName, text, log);
  log.AppendLine("proceeding with id = " + FormatInt(layerField_) +
                 ", elevation = " + FormatInt(elevationField_));
}

void AttributeFields::FindLayerField(int fieldCount, char* fieldNameBuffer,
                                     const std::string& layerFieldText, TableText& text,
                                     ConversionLog& log) {
  if (Trim(layerFieldText).empty()) return;
  // A name the table's encoding cannot spell matches no field.
  auto [typed, spelled] = text.FromUtf8(layerFieldText);
  // The limit counts bytes in the table's encoding, as it is applied after the conversion.
  if (typed.size() > kTypedNameLimit) typed.resize(kTypedNameLimit);
  for (int i = 0; spelled && i < fieldCount; ++i) {
    // This call also fills fieldNameBuffer, which the comparison reads; the first field whose
    // whole name matches wins.
    DBFFieldType type = DBFGetFieldInfo(table_, i, fieldNameBuffer, nullptr, nullptr);
    if (typed == fieldNameBuffer) {
      layerField_ = i;
      layerFieldType_ = type;
      log.AppendLine("proceeding with field " + text.ToUtf8(fieldNameBuffer) + " for LayerNames");
      return;
    }
  }
  log.AppendLine("Id field " + text.ToUtf8(typed) + " not found, using default");
}

void AttributeFields::ListFieldsAndFindElevation(int fieldCount, char* fieldNameBuffer,
                                                 const std::string& elevationFieldName,
                                                 TableText& text, ConversionLog& log) {
  const auto [wanted, spelled] = text.FromUtf8(elevationFieldName);
  for (int i = 0; i < fieldCount; ++i) {
    DBFGetFieldInfo(table_, i, fieldNameBuffer, nullptr, nullptr);
    log.AppendLine(FormatInt(i) + "：" + text.ToUtf8(Trim(fieldNameBuffer)));
    if (spelled && wanted == fieldNameBuffer && CanHoldElevation(table_, i)) {
      elevationField_ = i;
      // Ending the search ends the listing too, so fields after the elevation field are not
      // logged.
      return;
    }
  }
}

bool AttributeFields::HasRow(std::int32_t recordIndex) const {
  return recordIndex >= 0 && recordIndex < rowCount_;
}

std::string AttributeFields::RecordLayerName(std::int32_t recordIndex) const {
  if (layerField_ < 0 || !HasRow(recordIndex)) return RecordNumberLayerName(recordIndex);
  if (layerFieldType_ == FTString) {
    const char* value = DBFReadStringAttribute(table_, recordIndex, layerField_);
    if (value == nullptr) return RecordNumberLayerName(recordIndex);
    // Copied at once, since shapelib reuses the memory behind value for later reads.
    return std::string("lvl_") + value;
  }
  double value = DBFReadDoubleAttribute(table_, recordIndex, layerField_);
  // A numeric value becomes the name without the "lvl_" put before text values.
  return FormatFixed(value, 0, kLayerNameWidth, true);
}

double AttributeFields::RecordElevation(std::int32_t recordIndex) const {
  if (elevationField_ < 0 || !HasRow(recordIndex)) return 0.0;
  return DBFReadDoubleAttribute(table_, recordIndex, elevationField_);
}

}  // namespace dravik
