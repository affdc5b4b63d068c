/*
 * Passes text between iconv and char32_t as UTF-32LE, where a code point is four bytes, lowest
 * first, whatever the machine's byte order. The decoder takes a whole text at once. The encoder
 * takes one code point and accepts it only if converting its bytes back gives the same four; it
 * reuses member buffers, so threads must not share one.
 */
#include "rtl/CodePoints.h"

#include <algorithm>

#include "rtl/TextEncoding.h"

namespace dravik {
namespace {

constexpr const char* kCodePoints = "UTF-32LE";

char32_t CodePointAt(const std::string& bytes, std::size_t i) {
  auto b = [&](std::size_t k) {
    return static_cast<char32_t>(static_cast<unsigned char>(bytes[k]));
  };
  return b(i) | b(i + 1) << 8 | b(i + 2) << 16 | b(i + 3) << 24;
}

std::string CodePointBytes(char32_t c) {
  return {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF),
          static_cast<char>((c >> 16) & 0xFF), static_cast<char>((c >> 24) & 0xFF)};
}

}  // namespace

CodePointDecoder::CodePointDecoder(const std::string& iconvName)
    : toCodePoints_(kCodePoints, iconvName) {}

void CodePointDecoder::Decode(std::string_view text, std::u32string& out) {
  // The replacement is four 0xFF bytes, which keeps the result in units of four and reads back as
  // kInvalid, a value beyond Unicode's last code point, 0x10FFFF.
  const std::string bytes = toCodePoints_.Convert(
      text, [](std::string_view) { return std::size_t{1}; }, CodePointBytes(kInvalid));
  out.clear();
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) out.push_back(CodePointAt(bytes, i));
}

CodePageEncoder::CodePageEncoder(int codePage) : CodePageEncoder(CodePageIconvName(codePage)) {}

CodePageEncoder::CodePageEncoder(const std::string& iconvName)
    : toCodePage_(iconvName, kCodePoints), back_(kCodePoints, iconvName) {}

bool CodePageEncoder::Encode(char32_t c, std::string& out) {
  const std::string point = CodePointBytes(c);
  bytes_.clear();
  roundTrip_.clear();
  if (!toCodePage_.ConvertExactly(point, bytes_) || !back_.ConvertExactly(bytes_, roundTrip_) ||
      roundTrip_ != point) {
    return false;
  }
  out += bytes_;
  return true;
}

}  // namespace dravik
