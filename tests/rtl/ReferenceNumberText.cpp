/*
 * Works on decimal digits as text, so that no floating-point arithmetic adds a rounding of its
 * own. Unpadded has std::to_chars write the magnitude, places the decimal point by cutting the
 * digit string, and rounds by looking at a single character, with Increment doing the carry. The
 * sign is set aside first and put back last; ReferenceNumberText then only pads.
 */
#include "tests/rtl/ReferenceNumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace dravik::test {
namespace {

// Adds one unit to the last digit of a string of decimal digits.
void Increment(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  // Reached when every digit was 9: "999" has become "000" and now turns into "1000", one digit
  // longer.
  digits.insert(digits.begin(), '1');
}

std::string Unpadded(double value, int decimals, std::string_view separator) {
  if (std::isnan(value)) return "NAN";
  // signbit also sees the sign of -0.0, which a comparison with zero would miss.
  const std::string sign = std::signbit(value) ? "-" : "";
  if (std::isinf(value)) return sign + "INF";

  // "d.ddddddddddddddddde+XX": 18 significant digits and the power of ten.
  char text[64];
  auto end =
      std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific, 17)
          .ptr;
  const std::string scientific(text, end);
  const std::size_t e = scientific.find('e');
  std::string significant = scientific.substr(0, 1) + scientific.substr(2, e - 2);
  const int exponent = value == 0 ? 0 : std::atoi(scientific.c_str() + e + 1);

  // Below this limit exponent + 1 is at most 18, so the cuts further down stay inside the 18
  // digits; a larger exponent would make substr throw.
  if (exponent >= 18) {
    while (significant.size() > 1 && significant.back() == '0') significant.pop_back();
    std::string mantissa = significant.substr(0, 1);
    if (significant.size() > 1) mantissa += "." + significant.substr(1);
    return sign + mantissa + "E" + std::to_string(exponent);
  }

  // The 18 digits as integer digits and decimals, then the places beyond
  // them as zeros.
  std::string integerDigits;
  std::string decimalDigits;
  if (exponent >= 0) {
    integerDigits = significant.substr(0, static_cast<std::size_t>(exponent) + 1);
    decimalDigits = significant.substr(static_cast<std::size_t>(exponent) + 1);
  } else {
    integerDigits = "0";
    decimalDigits = std::string(static_cast<std::size_t>(-exponent - 1), '0') + significant;
  }
  const auto wanted = static_cast<std::size_t>(decimals);
  // Must be read before the resize cuts it off. For 0.015625 with five decimals, "01562" is kept
  // and the dropped digit is 5, so the result is 0.01563.
  const char firstDropped = decimalDigits.size() > wanted ? decimalDigits[wanted] : '0';
  decimalDigits.resize(wanted, '0');

  std::string digits = integerDigits + decimalDigits;
  // Integer digits and decimals are joined so that a carry can cross the point: 99999.999995
  // becomes 100000.00000. The decimals are counted from the end afterwards, so an added digit
  // falls to the integer part.
  if (firstDropped >= '5') Increment(digits);
  const bool zero = digits.find_first_not_of('0') == std::string::npos;

  std::string integerPart = digits.substr(0, digits.size() - wanted);
  // For a lone "0" the search finds nothing, and the minimum then keeps that last zero from being
  // erased.
  integerPart.erase(0, std::min(integerPart.find_first_not_of('0'), integerPart.size() - 1));
  std::string result = (zero ? "" : sign) + integerPart;
  if (decimals > 0) result += std::string(separator) + digits.substr(digits.size() - wanted);
  return result;
}

}  // namespace

// Decimals and width must not be negative, since both are converted to std::size_t.
std::string ReferenceNumberText(double value, int decimals, int width, bool leftJustify,
                                std::string_view decimalSeparator) {
  std::string text = Unpadded(value, decimals, decimalSeparator);
  const auto w = static_cast<std::size_t>(width);
  if (text.size() >= w) return text;
  return leftJustify ? text + std::string(w - text.size(), ' ')
                     : std::string(w - text.size(), ' ') + text;
}

}  // namespace dravik::test
