#include "rtl/NumberParse.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <string>

namespace dravik {
namespace {

// What strtod gives for a number that from_chars finds out of range: the
// infinity or zero it rounds to. Rare, so the "C" locale is made here.
double OutOfRange(std::string_view number) {
  const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  if (c == static_cast<locale_t>(nullptr)) return 0;
  const std::string text(number);
  const double value = strtod_l(text.c_str(), nullptr, c);
  freelocale(c);
  return value;
}

}  // namespace

double AtofClassic(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  double value = 0;
  const auto [stop, error] = std::from_chars(text.data() + i, text.data() + text.size(), value,
                                             std::chars_format::general);
  // from_chars leaves a number beyond a double's range at 0, where atof
  // gives infinity ("1e999") or, below it, 0.
  if (error == std::errc::result_out_of_range) value = OutOfRange(text.substr(i));
  return negative ? -value : value;
}

std::optional<double> ParseDecimal(std::string_view text) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) i = 1;
  // from_chars takes no sign of its own but "-", and would read "inf" and "nan".
  if (i == text.size() || !((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) {
    return std::nullopt;
  }
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] =
      std::from_chars(text.data() + i, end, value, std::chars_format::general);
  if (error != std::errc() || stop != end) return std::nullopt;
  return negative ? -value : value;
}

}  // namespace dravik
