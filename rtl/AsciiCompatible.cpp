#include "rtl/AsciiCompatible.h"

#include <string>
#include <string_view>

#include "rtl/Iconv.h"

namespace dravik {

bool IsAsciiCompatible(const TextEncoding& encoding) {
  // Code pages copied as they are hold ASCII's letters and digits as ASCII.
  if (encoding.copiedRaw) return true;
  constexpr std::string_view kAscii =
      " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz-";
  std::string converted;
  Iconv fromUtf8(encoding.iconvName, "UTF-8");
  return fromUtf8.ConvertExactly(kAscii, converted) && converted == kAscii;
}

}  // namespace dravik
