#include "rtl/NumberFormat.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "rtl/FastDecimal.h"

namespace dravik {
namespace {

constexpr int kSignificantDigits = 18;

// The value's magnitude rounded to 18 significant digits: d[0].d[1]...d[17] x 10^exponent.
struct SignificantDigits {
  std::array<char, kSignificantDigits> d;
  int exponent;
};

SignificantDigits ToSignificantDigits(double magnitude) {
  char text[40];
  auto result = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific,
                              kSignificantDigits - 1);
  SignificantDigits s{};
  // "d.ddddddddddddddddde+XX"
  s.d[0] = static_cast<char>(text[0] - '0');
  for (int k = 1; k < kSignificantDigits; ++k) s.d[k] = static_cast<char>(text[k + 1] - '0');
  const char* e = text + kSignificantDigits + 2;  // after 'e'
  bool negative = *e == '-';
  ++e;
  int exponent = 0;
  std::from_chars(e, result.ptr, exponent);
  s.exponent = negative ? -exponent : exponent;
  if (magnitude == 0) s.exponent = 0;
  return s;
}

char* WriteExponentForm(const SignificantDigits& s, char* out) {
  int last = kSignificantDigits - 1;
  while (last > 0 && s.d[last] == 0) --last;
  *out++ = static_cast<char>('0' + s.d[0]);
  if (last > 0) {
    *out++ = '.';
    for (int k = 1; k <= last; ++k) *out++ = static_cast<char>('0' + s.d[k]);
  }
  *out++ = 'E';
  return std::to_chars(out, out + 8, s.exponent).ptr;
}

// The rules taken digit by digit on the 18 significant digits of to_chars:
// every value, however large, small or special.
std::size_t FormatDecimalByDigits(double value, int decimals, std::string_view decimalSeparator,
                                  char* out) {
  char* p = out;
  if (std::isnan(value)) {
    std::memcpy(p, "NAN", 3);
    return 3;
  }
  bool negative = std::signbit(value);
  if (std::isinf(value)) {
    if (negative) *p++ = '-';
    std::memcpy(p, "INF", 3);
    return static_cast<std::size_t>(p + 3 - out);
  }
  SignificantDigits s = ToSignificantDigits(std::fabs(value));
  if (s.exponent >= kSignificantDigits) {
    if (negative) *p++ = '-';
    return static_cast<std::size_t>(WriteExponentForm(s, p) - out);
  }

  // Digits from the highest place (10^top, at least the units) down to the
  // last decimal wanted; places beyond the 18 significant digits stay 0.
  int top = s.exponent > 0 ? s.exponent : 0;
  int count = top + decimals + 1;
  std::array<char, kSignificantDigits + 10 + 1> a{};  // one spare place for a carry
  char* digits = a.data() + 1;
  for (int k = 0; k < kSignificantDigits; ++k) {
    int j = top - (s.exponent - k);
    if (j >= 0 && j < count) digits[j] = s.d[k];
  }
  // Halves away from zero: look at the first digit dropped.
  int firstDropped = s.exponent + decimals + 1;
  if (firstDropped >= 0 && firstDropped < kSignificantDigits && s.d[firstDropped] >= 5) {
    int j = count - 1;
    while (j >= 0 && digits[j] == 9) digits[j--] = 0;
    if (j >= 0) {
      ++digits[j];
    } else {
      --digits;
      digits[0] = 1;
      ++count;
      ++top;
    }
  }
  bool zero = true;
  for (int j = 0; j < count; ++j) zero = zero && digits[j] == 0;
  if (negative && !zero) *p++ = '-';
  for (int j = 0; j <= top; ++j) *p++ = static_cast<char>('0' + digits[j]);
  if (decimals > 0) {
    std::memcpy(p, decimalSeparator.data(), decimalSeparator.size());
    p += decimalSeparator.size();
    for (int j = top + 1; j < count; ++j) *p++ = static_cast<char>('0' + digits[j]);
  }
  return static_cast<std::size_t>(p - out);
}

}  // namespace

std::size_t FormatDecimal(double value, int decimals, std::string_view decimalSeparator,
                          char* out) {
  std::uint64_t scaled = 0;
  if (!TryScaledDecimal(value, decimals, scaled)) {
    return FormatDecimalByDigits(value, decimals, decimalSeparator, out);
  }
  const bool negative = std::signbit(value) && scaled != 0;
  std::size_t n = ScaledDecimalLength(scaled, decimals, decimalSeparator.size(), negative);
  WriteScaledDecimal(scaled, decimals, decimalSeparator, negative, out + n);
  return n;
}

std::size_t detail::FormatDecimalRightSlow(double value, int decimals, int width,
                                           std::string_view decimalSeparator, char* out) {
  const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  std::uint64_t scaled = 0;
  if (w > sizeof detail::kSpaces - 1 || !TryScaledDecimal(value, decimals, scaled)) {
    char text[kMaxNumberText];
    std::size_t n = FormatDecimalByDigits(value, decimals, decimalSeparator, text);
    std::size_t pad = n < w ? w - n : 0;
    std::memset(out, ' ', pad);
    std::memcpy(out + pad, text, n);
    return pad + n;
  }
  const bool negative = std::signbit(value) && scaled != 0;
  // The digits that fit in the field beside the sign and the separator; a
  // text of that many or fewer ends at the field's end, and blanks written
  // first fill what is left in front of it.
  const std::size_t marks = (negative ? 1 : 0) + (decimals > 0 ? decimalSeparator.size() : 0);
  const std::size_t room = w > marks ? w - marks : 0;
  const auto wanted = static_cast<std::size_t>(decimals) + 1;  // "0.00000" at least
  if (room >= wanted && (room >= 19 || scaled < kPowersOfTen[room])) {
    std::memcpy(out, detail::kSpaces, sizeof detail::kSpaces - 1);
    WriteScaledDecimal(scaled, decimals, decimalSeparator, negative, out + w);
    return w;
  }
  const std::size_t n = ScaledDecimalLength(scaled, decimals, decimalSeparator.size(), negative);
  WriteScaledDecimal(scaled, decimals, decimalSeparator, negative, out + n);
  return n;
}

std::string FormatFixed(double value, int decimals, int width, bool leftJustify,
                        std::string_view decimalSeparator) {
  char text[kMaxNumberText];
  std::size_t n = FormatDecimal(value, decimals, decimalSeparator, text);
  std::string result;
  std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  std::size_t pad = n < w ? w - n : 0;
  result.reserve(n + pad);
  if (!leftJustify) result.append(pad, ' ');
  result.append(text, n);
  if (leftJustify) result.append(pad, ' ');
  return result;
}

std::string FormatInt(std::int64_t value) {
  char text[kMaxIntText];
  return std::string(text, AppendInt(text, value));
}

}  // namespace dravik
