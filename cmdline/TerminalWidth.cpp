/*
 * Measures and cuts UTF-8 text in terminal columns by looking at lead bytes alone; the input is
 * taken to be valid UTF-8.
 */
#include "cmdline/TerminalWidth.h"

namespace dravik {
namespace {

bool IsLeadOrAscii(unsigned char byte) {
  return byte < 0x80 || byte >= 0xC0;
}

}  // namespace

std::size_t DisplayWidth(const std::string& utf8) {
  std::size_t width = 0;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsLeadOrAscii(byte)) width += byte < 0x80 ? 1 : 2;  // continuation bytes add nothing
  }
  return width;
}

std::string CutToWidth(const std::string& utf8, std::size_t columns) {
  std::size_t width = 0;
  std::size_t end = 0;
  while (end < utf8.size()) {
    const auto byte = static_cast<unsigned char>(utf8[end]);
    const std::size_t charWidth = byte < 0x80 ? 1 : 2;
    // Two kanji cut to 3 columns give one: the second would reach 4, so the cut falls before its
    // lead byte.
    if (width + charWidth > columns) break;
    width += charWidth;
    ++end;
    while (end < utf8.size() && !IsLeadOrAscii(static_cast<unsigned char>(utf8[end]))) ++end;
  }
  return utf8.substr(0, end);
}

}  // namespace dravik
