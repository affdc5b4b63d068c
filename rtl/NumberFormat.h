// Number text for every number the system writes: printf-style "%d" and
// "%W.Df" with the decimal rules of this program.
//
// A "%f" value is first taken to 18 significant decimal digits (rounded to
// nearest), then rounded at the last decimal wanted, halves away from zero.
// A result that is zero carries no sign. Magnitudes of 10^18 and more, where
// the fixed form cannot hold the digits, are written in exponent form ("1E18",
// "-1.5E20"); infinities are "INF" and "-INF", every NaN is "NAN".
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "rtl/FastDecimal.h"

namespace dravik {

// Enough room for any unpadded result of FormatDecimal with up to 9 decimals
// and a separator of up to 4 bytes.
inline constexpr std::size_t kMaxNumberText = 48;

// Writes the unpadded text of `value` with `decimals` decimals (0 to 9) into
// `out`, which must hold kMaxNumberText bytes, and returns its length. With no
// decimals no separator is written.
std::size_t FormatDecimal(double value, int decimals, std::string_view decimalSeparator, char* out);

// The same, right-aligned: filled with spaces on the left to `width`
// characters and never cut. `out` must hold kMaxNumberText + width bytes.
// Inline for the common case of a text that fits the field, so that a
// caller with a fixed form pays for none of its arithmetic.
inline std::size_t FormatDecimalRight(double value, int decimals, int width,
                                      std::string_view decimalSeparator, char* out);

// The same, filled with spaces to `width` (on the left, or on the right when
// `leftJustify`). A longer text is never cut.
std::string FormatFixed(double value, int decimals, int width, bool leftJustify,
                        std::string_view decimalSeparator = ".");

// "%d".
std::string FormatInt(std::int64_t value);

namespace detail {

inline constexpr char kSpaces[33] = "                                ";

// FormatDecimalRight for every case, the one that fits the field included.
std::size_t FormatDecimalRightSlow(double value, int decimals, int width,
                                   std::string_view decimalSeparator, char* out);

}  // namespace detail

inline std::size_t FormatDecimalRight(double value, int decimals, int width,
                                      std::string_view decimalSeparator, char* out) {
  // A field of 14 to 32 characters and a magnitude whose text fits it with
  // a sign and the separator: 10^(width - decimals - 2 - separator size)
  // units of the last decimal.
  std::uint64_t scaled = 0;
  const int digitRoom = width - 1 - (decimals > 0 ? static_cast<int>(decimalSeparator.size()) : 0);
  if (width >= 14 && width <= 32 && digitRoom > decimals && digitRoom <= 19 &&
      TryScaledDecimal(value, decimals, scaled) && scaled < kPowersOfTen[digitRoom]) {
    const bool negative = scaled != 0 && std::signbit(value);
    std::memcpy(out, detail::kSpaces, sizeof detail::kSpaces - 1);
    WriteScaledDecimalInField(scaled, decimals, decimalSeparator, negative, out + width);
    return static_cast<std::size_t>(width);
  }
  return detail::FormatDecimalRightSlow(value, decimals, width, decimalSeparator, out);
}

// Room for the text of any 64-bit integer.
inline constexpr std::size_t kMaxIntText = 20;

// Writes "%d" of `value` at `out` (kMaxIntText bytes) and returns the end of
// the text. Inline, and all eight digits at once for the record numbers and
// counts of a run (below 10^8): every record's lines hold a few.
inline char* AppendInt(char* out, std::int64_t value) {
  if (value < 0 || value >= 100000000 || std::endian::native != std::endian::little) {
    return std::to_chars(out, out + kMaxIntText, value).ptr;
  }
  // The eight digits with their leading zeros (all but the units digit)
  // shifted out, stored whole.
  const std::uint64_t digits = detail::EightDigitBytes(static_cast<std::uint32_t>(value));
  const int zeros = digits == 0 ? 7 : std::countr_zero(digits) / 8;
  const std::uint64_t text = (digits + detail::kZeroDigits) >> (8 * zeros);
  std::memcpy(out, &text, 8);
  return out + 8 - zeros;
}

}  // namespace dravik
