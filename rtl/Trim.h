// Trimming: blanks and control characters (bytes 0 to 32) go from both ends;
// bytes inside stay, and so do the bytes of double-byte characters, which all
// lie above 32.
#pragma once

#include <string_view>

namespace dravik {

constexpr bool IsTrimmedByte(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

constexpr std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsTrimmedByte(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsTrimmedByte(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace dravik
