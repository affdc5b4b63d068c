/*
 * Converts a table's text to and from UTF-8 with two converters set up once in the constructor.
 * Each conversion is given "?" as the replacement and a function that measures the character to
 * step over.
 */
#include "rtl/TableText.h"

#include "rtl/CodePageChars.h"

namespace dravik {
namespace {

Iconv::SkipLength TableCharLength(const TextEncoding& encoding) {
  if (encoding.copiedRaw) {
    // The code page is captured by value because the function is kept in tableCharLength_, beyond
    // this call.
    return [codePage = encoding.drawingCodePage](std::string_view rest) {
      return CodePageCharLength(codePage, rest);
    };
  }
  if (encoding.iconvName == "UTF-8") return Utf8CharLength;
  return [](std::string_view) { return std::size_t{1}; };
}

}  // namespace

TableText::TableText(const TextEncoding& encoding)
    : tableCharLength_(TableCharLength(encoding)),
      toUtf8_("UTF-8", encoding.iconvName),
      fromUtf8_(encoding.iconvName, "UTF-8") {}

std::string TableText::ToUtf8(std::string_view text) {
  return toUtf8_.Convert(text, tableCharLength_, "?");
}

TableText::Encoded TableText::FromUtf8(std::string_view text) {
  bool exact = true;
  std::string converted = fromUtf8_.Convert(
      text,
      [&exact](std::string_view rest) {
        // Runs only for a character that does not convert.
        exact = false;
        return Utf8CharLength(rest);
      },
      "?");
  return {std::move(converted), exact};
}

}  // namespace dravik
