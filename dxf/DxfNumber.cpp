#include "dxf/DxfNumber.h"

#include <cstring>

namespace dravik {

std::size_t DxfNumberText(double value, char* out) {
  char text[kMaxNumberText];
  std::size_t n = FormatDecimal(value, kDxfDecimals, ".", text);
  std::size_t pad = n < kDxfNumberWidth ? kDxfNumberWidth - n : 0;
  std::memset(out, ' ', pad);
  std::memcpy(out + pad, text, n);
  return pad + n;
}

}  // namespace dravik
