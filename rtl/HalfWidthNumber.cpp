#include "rtl/HalfWidthNumber.h"

namespace dravik {
namespace {

// The full-width forms U+FF01 to U+FF5E are ASCII "!" to "~" moved up by
// 0xFEE0; in UTF-8 they are EF BC 81 to EF BD 9E.
constexpr char32_t kFullWidthOffset = 0xFEE0;

bool IsNumberChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || c == 'x' ||
         c == 'X' || c == '$' || c == '+' || c == '-';
}

}  // namespace

std::string HalfWidthNumberText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (i + 2 < text.size() && (b0 == 0xEF || b0 == 0xE3)) {
      const auto b1 = static_cast<unsigned char>(text[i + 1]);
      const auto b2 = static_cast<unsigned char>(text[i + 2]);
      const char32_t code = (char32_t{b0} & 0x0F) << 12 | (char32_t{b1} & 0x3F) << 6 | (b2 & 0x3F);
      const bool wellFormed = (b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80;
      if (wellFormed && code == 0x3000) {  // the ideographic space
        out += ' ';
        i += 3;
        continue;
      }
      if (wellFormed && code >= 0xFF01 && code <= 0xFF5E) {
        const char ascii = static_cast<char>(code - kFullWidthOffset);
        if (IsNumberChar(ascii)) {
          out += ascii;
          i += 3;
          continue;
        }
      }
    }
    out += text[i++];
  }
  return out;
}

}  // namespace dravik
