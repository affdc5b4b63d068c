#include "rtl/FastDecimal.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace dravik {
namespace {

__extension__ typedef unsigned __int128 Uint128;

constexpr int kMaxDecimals = 9;

// 10^k for k = -5 to 22: exact from 10^0 on, the nearest doubles below; a
// wrong answer there costs a second try or the digit-by-digit path, never a
// wrong result (see the check of the 18 digits).
constexpr int kPow10AroundFirst = -5;
constexpr double kPow10Around[] = {1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,  1e1,  1e2,  1e3,  1e4,
                                   1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14,
                                   1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Below 0.4 units of the last decimal even the 18-digit rounding cannot reach
// half a unit, so the result is 0. Each literal is the double nearest to
// 4 x 10^-(decimals+1), and no double lies between it and that number, so
// "magnitude < literal" is exactly "magnitude < 4 x 10^-(decimals+1)".
constexpr double kZeroBelow[] = {0.4, 0.04, 0.004, 0.0004, 0.00004, 4e-6, 4e-7, 4e-8, 4e-9, 4e-10};

// The 18 significant digits need the value times 10^(17 - P), P being the
// decimal exponent of the magnitude; 10^21 is the largest factor that keeps
// the product of a 53-bit mantissa within 128 bits, so P >= -4.
constexpr double kLowest = 1e-4;

// 0.5 and 0.45 (rounded down) as fractions of 2^64.
constexpr std::uint64_t kHalfFraction = 1ULL << 63;
constexpr std::uint64_t kBelowTieBand = 0x7333333333333333ULL;

// Magnitude x 10^factorExponent = mantissa x 2^-shift x 10^factorExponent,
// cut to an integer (truncated) with the remainder's tie test done
// to-nearest-even: the 18 significant digits as one integer.
std::uint64_t RoundedSignificand(std::uint64_t mantissa, int shift, int factorExponent,
                                 std::uint64_t& truncated) {
  Uint128 product;
  if (factorExponent <= 19) {
    product = static_cast<Uint128>(mantissa) * kPowersOfTen[factorExponent];
  } else {
    product = static_cast<Uint128>(mantissa) * kPowersOfTen[19] * kPowersOfTen[factorExponent - 19];
  }
  const Uint128 whole = product >> shift;
  const Uint128 rest = product & ((static_cast<Uint128>(1) << shift) - 1);
  const Uint128 half = static_cast<Uint128>(1) << (shift - 1);
  truncated = static_cast<std::uint64_t>(whole);
  // Up when above half, or at half with an odd last digit: for integers that
  // is rest + odd > half, one comparison that needs no branch.
  const bool up = rest + (truncated & 1) > half;
  return truncated + (up ? 1 : 0);
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The decimal digits of v, ending just before `end`; returns their start.
// 32-bit arithmetic is cheaper where the value allows it.
template <typename Unsigned>
char* WriteIntegerBackwards(Unsigned v, char* end) {
  char* p = end;
  while (v >= 100) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * (v % 100), 2);
    v /= 100;
  }
  if (v >= 10) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * v, 2);
  } else {
    *--p = static_cast<char>('0' + v);
  }
  return p;
}

// The eight decimal digits of v (below 10^8), one in each byte of the
// result, the most significant in the lowest byte: the digits in text order
// when stored on a little-endian machine. Both halves, then their pairs, then
// the single digits are split at once in lanes of one 64-bit number.
std::uint64_t EightDigitBytes(std::uint32_t v) {
  const std::uint64_t merged = v / 10000 | static_cast<std::uint64_t>(v % 10000) << 32;
  const std::uint64_t hundreds = ((merged * 10486) >> 20) & 0x0000007F0000007FULL;  // lane / 100
  const std::uint64_t pairs = (merged - 100 * hundreds) << 16 | hundreds;
  const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000FULL;  // lane / 10
  return (pairs - 10 * tens) << 8 | tens;
}

constexpr std::uint64_t kZeroDigits = 0x3030303030303030ULL;   // "00000000"
constexpr std::uint64_t kZeroToBlank = 0x1010101010101010ULL;  // '0' - ' ' in every byte

int DecimalDigitCount(std::uint64_t n) {
  // Bit length times log10(2), then one correction step.
  int guess = ((64 - std::countl_zero(n | 1)) * 1233) >> 12;
  return guess + (n >= kPowersOfTen[guess] ? 1 : 0);
}

}  // namespace

std::size_t ScaledDecimalLength(std::uint64_t scaled, int decimals, std::size_t separatorSize,
                                bool negative) {
  int digits = DecimalDigitCount(scaled);
  int integerDigits = digits > decimals ? digits - decimals : 1;
  return (negative ? 1 : 0) + static_cast<std::size_t>(integerDigits) +
         (decimals > 0 ? separatorSize + static_cast<std::size_t>(decimals) : 0);
}

char* WriteScaledDecimal(std::uint64_t scaled, int decimals, std::string_view decimalSeparator,
                         bool negative, char* end) {
  char* p = end;
  std::uint64_t v = scaled;
  if (decimals == 5) {
    // The coordinates' case: the decimals as one 32-bit number, in pieces
    // that do not wait for each other.
    const auto fraction = static_cast<std::uint32_t>(v % 100000);
    v /= 100000;
    const std::uint32_t rest = fraction % 1000;
    p -= 5;
    std::memcpy(p, kDigitPairs + 2 * (fraction / 1000), 2);
    std::memcpy(p + 2, kDigitPairs + 2 * (rest / 10), 2);
    p[4] = static_cast<char>('0' + rest % 10);
  } else if (decimals > 0) {
    int k = decimals;
    for (; k >= 2; k -= 2) {
      p -= 2;
      std::memcpy(p, kDigitPairs + 2 * (v % 100), 2);
      v /= 100;
    }
    if (k == 1) {
      *--p = static_cast<char>('0' + v % 10);
      v /= 10;
    }
  }
  if (decimals > 0) {
    p -= decimalSeparator.size();
    std::memcpy(p, decimalSeparator.data(), decimalSeparator.size());
  }
  p = v <= UINT32_MAX ? WriteIntegerBackwards(static_cast<std::uint32_t>(v), p)
                      : WriteIntegerBackwards(v, p);
  if (negative) *--p = '-';
  return p;
}

char* WriteScaledDecimalInField(std::uint64_t scaled, int decimals,
                                std::string_view decimalSeparator, bool negative, char* end) {
  if constexpr (std::endian::native != std::endian::little) {
    return WriteScaledDecimal(scaled, decimals, decimalSeparator, negative, end);
  }
  const std::uint64_t integer = scaled / 100000;
  if (decimals != 5 || decimalSeparator.size() != 1 || integer >= kPowersOfTen[8]) {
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

bool TryScaledDecimal(double value, int decimals, std::uint64_t& scaled) {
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

  const int binaryExponent = biased - 1023;

  // floor(log10(2^binaryExponent)); the magnitude's decimal exponent P is it
  // or one more.
  int exponent = (binaryExponent * 78913) >> 18;
  exponent += magnitude >= kPow10Around[exponent + 1 - kPow10AroundFirst] ? 1 : 0;

  // The 18 significant digits: 10^17 <= truncated < 10^18 confirms P. For
  // magnitudes below 1 the guess above may be one off.
  std::uint64_t truncated = 0;
  std::uint64_t digits18 = RoundedSignificand(mantissa, shift, 17 - exponent, truncated);
  if (truncated >= kPowersOfTen[18]) {
    ++exponent;
    digits18 = RoundedSignificand(mantissa, shift, 17 - exponent, truncated);
  }
  // Anything else cannot happen in this range; should it, the slow path is
  // still right.
  if (truncated < kPowersOfTen[17] || truncated >= kPowersOfTen[18]) return false;

  // Drop the digits beyond the last decimal wanted, halves away from zero.
  // At least one is dropped, since the magnitude is below 10^(17 - decimals).
  // whole = floor(magnitude x 10^decimals) needs no division: the mantissa
  // times 10^decimals fits in 128 bits. The 18 digits lie between whole and
  // whole + 1 units; they round up from half a unit on.
  const std::uint64_t unit = kPowersOfTen[17 - exponent - decimals];
  const auto whole = static_cast<std::uint64_t>(
      (static_cast<Uint128>(mantissa) * kPowersOfTen[decimals]) >> shift);
  scaled = whole + (digits18 >= whole * unit + unit / 2 ? 1 : 0);
  return true;
}

}  // namespace dravik
