#include "rtl/AsciiCompatible.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "rtl/Iconv.h"

namespace dravik {
namespace {

// Whether some character other than ASCII's is spelled in bytes below 0x80
// alone: a shift sequence of a stateful encoding, which makes any text of
// ASCII bytes mean other characters. Tried on letters of the scripts such
// encodings exist for; a character the encoding lacks tells nothing.
bool SpellsOtherCharactersInAscii(const std::string& iconvName) {
  constexpr std::string_view kProbes[] = {"あ", "中", "한", "é", "Ж"};
  Iconv fromUtf8(iconvName, "UTF-8");
  std::string spelled;
  for (const std::string_view probe : kProbes) {
    spelled.clear();
    if (!fromUtf8.ConvertExactly(probe, spelled)) continue;
    if (std::all_of(spelled.begin(), spelled.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool IsAsciiCompatible(const TextEncoding& encoding) {
  // Code pages copied as they are hold ASCII's letters and digits as ASCII.
  if (encoding.copiedRaw) return true;
  if (!Iconv::Knows(encoding.iconvName, "UTF-8") || !Iconv::Knows("UTF-8", encoding.iconvName)) {
    return false;
  }
  constexpr std::string_view kAscii =
      " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz-";
  std::string converted;
  Iconv fromUtf8(encoding.iconvName, "UTF-8");
  return fromUtf8.ConvertExactly(kAscii, converted) && converted == kAscii &&
         !SpellsOtherCharactersInAscii(encoding.iconvName);
}

}  // namespace dravik
