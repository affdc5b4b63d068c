/*
 * Turns a typed field name into a field index by spelling it once in the table's encoding, then
 * scanning the fields in order.
 */
#include "convert/layers/FieldMatcher.h"

#include "rtl/Trim.h"

namespace dravik {

bool CanGiveElevation(const TableField& field) {
  const char type = field.nativeType;
  return type != 'D' && type != 'L' && type != 'M';
}

int SelectNamedField(const std::vector<TableField>& fields, const std::string& typed,
                     NamedFieldRole role, TableText& text) {
  if (role == NamedFieldRole::kLayer ? Trim(typed).empty() : typed.empty()) return -1;
  auto [wanted, spelled] = text.FromUtf8(typed);
  if (!spelled) return -1;
  if (role == NamedFieldRole::kLayer && wanted.size() > kTypedLayerFieldNameLimit) {
    wanted.resize(kTypedLayerFieldNameLimit);
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].name != wanted) continue;
    // Passing over the field instead of failing lets a later one of the same name give the
    // elevation.
    if (role == NamedFieldRole::kElevation && !CanGiveElevation(fields[i])) continue;
    return static_cast<int>(i);
  }
  return -1;
}

}  // namespace dravik
