/*
 * Opens the shapefile's attribute table, turns the field names given in the options into the
 * table's own encoding, and gathers those that match no field, beside a UTF-8 list of the fields
 * there are.
 */
#include "convert/run/NamedFields.h"

#include <algorithm>
#include <optional>

#include "convert/run/AttributeFields.h"
#include "convert/run/TableEncodingChoice.h"
#include "convert/shapefile/AttributeTable.h"
#include "rtl/PathExt.h"
#include "rtl/TableText.h"
#include "rtl/Trim.h"

namespace dravik {
namespace {

// No name at all, as for one the table's encoding cannot hold, matches nothing; otherwise the
// bytes must be equal, case and spaces included.
bool HasField(const std::vector<TableField>& fields, const std::optional<std::string>& name) {
  return name && std::any_of(fields.begin(), fields.end(),
                             [&](const TableField& field) { return field.name == *name; });
}

}  // namespace

NamedFieldCheck CheckNamedFields(const ConversionOptions& options, bool elevationFieldNamed) {
  const std::string baseName = RemoveFileExt(options.shapefilePath);
  AttributeTable table(baseName);
  TableText text(ChooseTableEncoding(options.encoding, table, baseName + ".dbf"));
  const std::vector<TableField>& fields = table.Fields();

  NamedFieldCheck check;
  // Trimmed and converted for this list only; the comparisons below use field.name as the table
  // gives it.
  for (const TableField& field : fields) check.tableFields.push_back(text.ToUtf8(Trim(field.name)));
  if (!Trim(options.layerFieldText).empty() &&
      !HasField(fields, AttributeFields::TypedLayerFieldName(options.layerFieldText, text))) {
    check.missing.push_back({NamedFieldRole::kLayer, options.layerFieldText});
  }
  const auto checkWhole = [&](NamedFieldRole role, const std::string& name) {
    const TableText::Encoded wanted = text.FromUtf8(name);
    // An inexact conversion could match a different field by chance, so it counts as missing.
    if (!HasField(fields, wanted.exact ? std::optional(wanted.text) : std::nullopt)) {
      check.missing.push_back({role, name});
    }
  };
  if (elevationFieldNamed) checkWhole(NamedFieldRole::kElevation, options.elevationField);
  // Only an empty label name skips the check; one of blanks is looked up, unlike the layer's.
  if (!options.labelField.empty()) checkWhole(NamedFieldRole::kLabel, options.labelField);
  return check;
}

}  // namespace dravik
