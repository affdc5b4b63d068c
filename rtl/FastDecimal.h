// The exact short cut of the "%f" number text for the values that
// coordinates take: integer arithmetic on the double's bits instead of
// printing 18 digits and rounding them again.
//
// It gives the same result as the digit-by-digit rules: the value is rounded
// to 18 significant digits (to nearest, an exact tie to the even digit, as
// std::to_chars does), and that is rounded at the last decimal wanted,
// halves away from zero.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace dravik {

// 10^0 to 10^19, every power of ten that a 64-bit unsigned integer holds.
inline constexpr std::uint64_t kPowersOfTen[] = {1ULL,
                                                 10ULL,
                                                 100ULL,
                                                 1000ULL,
                                                 10000ULL,
                                                 100000ULL,
                                                 1000000ULL,
                                                 10000000ULL,
                                                 100000000ULL,
                                                 1000000000ULL,
                                                 10000000000ULL,
                                                 100000000000ULL,
                                                 1000000000000ULL,
                                                 10000000000000ULL,
                                                 100000000000000ULL,
                                                 1000000000000000ULL,
                                                 10000000000000000ULL,
                                                 100000000000000000ULL,
                                                 1000000000000000000ULL,
                                                 10000000000000000000ULL};

// The magnitude of `value` rounded to `decimals` decimals (0 to 9) by those
// rules, as an integer count of units of the last decimal: 1.5 with two
// decimals gives 150. Returns false, leaving `scaled` alone, when the value
// lies outside the range it handles exactly (non-finite values, magnitudes of
// 10^(17 - decimals) and more, and some very small ones); the caller then
// takes the digit-by-digit path. Inline, below, with the common case first.
inline bool TryScaledDecimal(double value, int decimals, std::uint64_t& scaled);

// The length of the text of `scaled` units of the last of `decimals` decimals:
// an optional "-", the integer digits (at least one), and the separator and
// the decimals when there are any.
std::size_t ScaledDecimalLength(std::uint64_t scaled, int decimals, std::size_t separatorSize,
                                bool negative);

// Writes that text so that it ends just before `end`; returns its start.
char* WriteScaledDecimal(std::uint64_t scaled, int decimals, std::string_view decimalSeparator,
                         bool negative, char* end);

// The same for a text that ends a field of blanks, at least 14 bytes long and
// long enough for the text, just before `end`. The coordinates' form (five
// decimals, a one-byte separator, at most eight integer digits) is written in
// whole 8-byte pieces, which may rewrite blanks in front of the text.
inline char* WriteScaledDecimalInField(std::uint64_t scaled, int decimals,
                                       std::string_view decimalSeparator, bool negative, char* end);

namespace detail {

__extension__ typedef unsigned __int128 Uint128;

inline constexpr int kMaxDecimals = 9;

// 10^k for k = -5 to 22: exact from 10^0 on, the nearest doubles below; a
// wrong answer there costs a second try or the digit-by-digit path, never a
// wrong result (see the check of the 18 digits).
inline constexpr int kPow10AroundFirst = -5;
inline constexpr double kPow10Around[] = {
    1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
    1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Below 0.4 units of the last decimal even the 18-digit rounding cannot reach
// half a unit, so the result is 0. Each literal is the double nearest to
// 4 x 10^-(decimals+1), and no double lies between it and that number, so
// "magnitude < literal" is exactly "magnitude < 4 x 10^-(decimals+1)".
inline constexpr double kZeroBelow[] = {0.4,  0.04, 0.004, 0.0004, 0.00004,
                                        4e-6, 4e-7, 4e-8,  4e-9,   4e-10};

// The 18 significant digits need the value times 10^(17 - P), P being the
// decimal exponent of the magnitude; 10^21 is the largest factor that keeps
// the product of a 53-bit mantissa within 128 bits, so P >= -4.
inline constexpr double kLowest = 1e-4;

// 0.5 and 0.45 (rounded down) as fractions of 2^64.
inline constexpr std::uint64_t kHalfFraction = 1ULL << 63;
inline constexpr std::uint64_t kBelowTieBand = 0x7333333333333333ULL;

// TryScaledDecimal for a magnitude in range whose fraction beyond the last
// decimal lies near one half: decided on its 18 significant digits.
bool ScaledDecimalNearTie(double magnitude, int decimals, std::uint64_t& scaled);

// The eight decimal digits of v (below 10^8), one in each byte of the
// result, the most significant in the lowest byte: the digits in text order
// when stored on a little-endian machine. Both halves, then their pairs, then
// the single digits are split at once in lanes of one 64-bit number.
inline std::uint64_t EightDigitBytes(std::uint32_t v) {
  const std::uint64_t merged = v / 10000 | static_cast<std::uint64_t>(v % 10000) << 32;
  const std::uint64_t hundreds = ((merged * 10486) >> 20) & 0x0000007F0000007FULL;  // lane / 100
  const std::uint64_t pairs = (merged - 100 * hundreds) << 16 | hundreds;
  const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000FULL;  // lane / 10
  return (pairs - 10 * tens) << 8 | tens;
}

inline constexpr std::uint64_t kZeroDigits = 0x3030303030303030ULL;   // "00000000"
inline constexpr std::uint64_t kZeroToBlank = 0x1010101010101010ULL;  // '0' - ' ' in every byte

}  // namespace detail

inline bool TryScaledDecimal(double value, int decimals, std::uint64_t& scaled) {
  using namespace detail;
  if (decimals < 0 || decimals > kMaxDecimals) return false;
  const double magnitude = std::fabs(value);
  // NaN fails every comparison and so falls out here as well.
  if (!(magnitude < kPow10Around[17 - decimals - kPow10AroundFirst])) return false;
  if (magnitude < kZeroBelow[decimals]) {
    scaled = 0;
    return true;
  }
  if (magnitude < kLowest) return false;

  // magnitude = mantissa x 2^-shift exactly; normal, since it is >= 10^-4.
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(magnitude);
  const int biased = static_cast<int>(bits >> 52);
  const std::uint64_t mantissa = (bits & ((1ULL << 52) - 1)) | (1ULL << 52);
  const int shift = 1075 - biased;  // at most 66 in this range
  if (shift < 1) return false;      // 2^52 and more: integers, few decimals wanted
  // whole = floor(magnitude x 10^decimals) and the exact fraction beyond it,
  // from the mantissa times 10^decimals. At least one digit is dropped (the
  // magnitude is below 10^(17 - decimals)), so rounding to 18 digits first
  // moves the fraction by at most 0.05 of the last decimal: from 0.5 on it
  // rounds up, below 0.45 down either way. Only a fraction in between needs
  // the 18 digits.
  if (shift <= 64) {
    const Uint128 product = static_cast<Uint128>(mantissa) * kPowersOfTen[decimals];
    const auto whole = static_cast<std::uint64_t>(product >> shift);
    // The fraction's bits from the top of 64: exact, as shift <= 64.
    const std::uint64_t fraction = static_cast<std::uint64_t>(product) << (64 - shift);
    if (fraction >= kHalfFraction) {
      scaled = whole + 1;
      return true;
    }
    if (fraction < kBelowTieBand) {
      scaled = whole;
      return true;
    }
  }
  return ScaledDecimalNearTie(magnitude, decimals, scaled);
}

inline char* WriteScaledDecimalInField(std::uint64_t scaled, int decimals,
                                       std::string_view decimalSeparator, bool negative,
                                       char* end) {
  using namespace detail;
  const std::uint64_t integer = scaled / 100000;
  if (std::endian::native != std::endian::little || decimals != 5 || decimalSeparator.size() != 1 ||
      integer >= kPowersOfTen[8]) {
    return WriteScaledDecimal(scaled, decimals, decimalSeparator, negative, end);
  }
  // "000ddddd" ending at `end`; the separator and the integer digits then
  // overwrite its three zeros.
  const std::uint64_t fraction =
      EightDigitBytes(static_cast<std::uint32_t>(scaled % 100000)) + kZeroDigits;
  std::memcpy(end - 8, &fraction, 8);
  end[-6] = decimalSeparator[0];
  // The integer's leading zeros become blanks, all but the units digit.
  const std::uint64_t digits = EightDigitBytes(static_cast<std::uint32_t>(integer));
  const int blanks = digits == 0 ? 7 : std::countr_zero(digits) / 8;
  const std::uint64_t blankBytes = (1ULL << (8 * blanks)) - 1;
  const std::uint64_t text = digits + kZeroDigits - (kZeroToBlank & blankBytes);
  std::memcpy(end - 14, &text, 8);
  char* start = end - 14 + blanks;
  if (negative) *--start = '-';
  return start;
}

}  // namespace dravik
