#include "convert/ShapefileCheck.h"

namespace dravik {

void CheckShapefileBeforeOpening(const std::string&) {}

}  // namespace dravik
