// Which attribute field a name the user typed selects for each role it can
// play: the one rule for the check before a run (NamedFields) and for the
// run itself (AttributeFields, the label field), so that a field the check
// accepts is the field the run uses.
#pragma once

#include <string>
#include <vector>

#include "convert/shapefile/AttributeTable.h"
#include "rtl/TableText.h"

namespace dravik {

enum class NamedFieldRole { kLayer, kElevation, kLabel };

// The layer field's typed name is cut after this many bytes (in the table's
// encoding).
inline constexpr std::size_t kTypedLayerFieldNameLimit = 15;

// Whether a field can give an elevation: a date, a logical or a memo block
// number read as a number would give a Z such as 20240131.
bool CanGiveElevation(const TableField& field);

// The index in `fields` of the first field that `typed` (UTF-8) names for
// `role`, its name compared byte for byte in the table's encoding (`text`):
// the layer field by the typed name cut after kTypedLayerFieldNameLimit
// bytes, nothing for a blank one; the others by the whole name, the
// elevation field only among the fields that can give one. -1 for none, and
// for a name the table's encoding cannot spell.
int SelectNamedField(const std::vector<TableField>& fields, const std::string& typed,
                     NamedFieldRole role, TableText& text);

}  // namespace dravik
