/*
 * Opens the attribute table, lists its decoded field names and records which fields named by the
 * options cannot be selected for their roles.
 */
#include "convert/checks/NamedFields.h"

#include "convert/run/TableEncodingChoice.h"
#include "convert/shapefile/AttributeTable.h"
#include "rtl/PathExt.h"
#include "rtl/TableText.h"
#include "rtl/Trim.h"

namespace dravik {

NamedFieldCheck CheckNamedFields(const ConversionOptions& options, bool elevationFieldNamed) {
  const std::string baseName = RemoveFileExt(options.shapefilePath);
  AttributeTable table(baseName);
  TableText text(ChooseTableEncoding(options.encoding, table, baseName + ".dbf"));
  const std::vector<TableField>& fields = table.Fields();

  NamedFieldCheck check;
  for (const TableField& field : fields) check.tableFields.push_back(text.ToUtf8(Trim(field.name)));
  const auto checkField = [&](NamedFieldRole role, const std::string& name) {
    // A negative result means that no field fits both name and role; the label role then tells a
    // wrong type from an absent name.
    if (SelectNamedField(fields, name, role, text) >= 0) return;
    // Any field of that whole name, whatever its type.
    const bool present = SelectNamedField(fields, name, NamedFieldRole::kLabel, text) >= 0;
    check.missing.push_back({role, name, present});
  };
  // Trimming only decides whether the text is blank; the lookup receives it as given.
  if (!Trim(options.layerFieldText).empty()) {
    checkField(NamedFieldRole::kLayer, options.layerFieldText);
  }
  if (elevationFieldNamed) checkField(NamedFieldRole::kElevation, options.elevationField);
  if (!options.labelField.empty()) checkField(NamedFieldRole::kLabel, options.labelField);
  return check;
}

}  // namespace dravik
