/*
 * Binds DXF's decimals, width and full stop to the shared formatter.
 */
#include "dxf/DxfNumber.h"

namespace dravik {

std::size_t DxfNumberText(double value, char* out) {
  return FormatDecimalRight(value, kDxfDecimals, kDxfNumberWidth, ".", out);
}

}  // namespace dravik
