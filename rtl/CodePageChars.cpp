/*
 * Measures characters by byte ranges alone, without converting anything. The length function pairs
 * a lead-byte test with a trail-byte test, and the cut-lead check rests on its answer, so both
 * agree on what a whole character is. No state is kept between calls, so the caller must start at
 * a character boundary: in 932 the trail byte 0x83 would pass for a lead.
 */
#include "rtl/CodePageChars.h"

namespace dravik {
namespace {

bool InRange(unsigned char b, unsigned char low, unsigned char high) {
  return b >= low && b <= high;
}

bool IsLeadByte(int codePage, unsigned char b) {
  if (codePage == 932) return InRange(b, 0x81, 0x9F) || InRange(b, 0xE0, 0xFC);
  return InRange(b, 0x81, 0xFE);  // 936, 949, 950
}

bool IsTrailByte(int codePage, unsigned char b) {
  switch (codePage) {
    case 932:
      return InRange(b, 0x40, 0x7E) || InRange(b, 0x80, 0xFC);
    case 949:
      return InRange(b, 0x41, 0x5A) || InRange(b, 0x61, 0x7A) || InRange(b, 0x81, 0xFE);
    case 950:
      return InRange(b, 0x40, 0x7E) || InRange(b, 0xA1, 0xFE);
    default:  // 936
      return InRange(b, 0x40, 0x7E) || InRange(b, 0x80, 0xFE);
  }
}

}  // namespace

bool IsDoubleByteCodePage(int codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

std::size_t CodePageCharLength(int codePage, std::string_view text) {
  if (!IsDoubleByteCodePage(codePage) || text.size() < 2) return 1;
  const auto lead = static_cast<unsigned char>(text[0]);
  const auto trail = static_cast<unsigned char>(text[1]);
  // In 932, 0x83 0x5C gives 2, but 0x83 0x20 gives 1.
  return IsLeadByte(codePage, lead) && IsTrailByte(codePage, trail) ? 2 : 1;
}

bool IsCutLeadByte(int codePage, std::string_view text) {
  return IsDoubleByteCodePage(codePage) &&
         IsLeadByte(codePage, static_cast<unsigned char>(text[0])) &&
         CodePageCharLength(codePage, text) == 1;
}

std::size_t Utf8CharLength(std::string_view text) {
  const auto b = static_cast<unsigned char>(text[0]);
  // A stray continuation byte counts as 1, and a broken sequence ends early: E3 81 41 gives 2.
  const std::size_t n = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  std::size_t i = 1;
  while (i < n && i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  return i;
}

}  // namespace dravik
