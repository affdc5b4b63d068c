#include "rtl/NumberParse.h"

#include <charconv>

namespace dravik {

double AtofClassic(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  double value = 0;
  std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
  return negative ? -value : value;
}

}  // namespace dravik
