// The attribute fields that a run's options name, looked up before the run,
// so that a mistyped name can be questioned before it gives every record a
// layer of its own.
#pragma once

#include <string>
#include <vector>

#include "convert/ConversionOptions.h"
#include "convert/layers/FieldMatcher.h"

namespace dravik {

struct MissingField {
  NamedFieldRole role;
  std::string name;  // as given (UTF-8)
  // The table has a field of that name, but of a type that cannot serve the
  // role (a date, logical or memo field for the elevation).
  bool unusable = false;
};

struct NamedFieldCheck {
  // The named fields the table does not have, in the order of the roles.
  std::vector<MissingField> missing;
  // Every field of the table, its name decoded to UTF-8 and trimmed, in the
  // table's order.
  std::vector<std::string> tableFields;
};

// Opens the attribute table of `options.shapefilePath` in the encoding the
// run would use and looks for the layer field (unless blank) and, when
// `elevationFieldNamed` (the user named it rather than taking the default),
// the elevation field, and the label field (unless empty), each selected by
// the run's own rule (SelectNamedField). Raises as the run
// does when the table cannot be opened or the encoding is unknown.
NamedFieldCheck CheckNamedFields(const ConversionOptions& options, bool elevationFieldNamed);

}  // namespace dravik
