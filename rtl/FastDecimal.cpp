#include "rtl/FastDecimal.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace dravik {
namespace {

using detail::Uint128;

// Two decimal digits for each value below 100, in text order.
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

// The magnitude is within the range TryScaledDecimal handles: normal, with
// shift from 1 to 66.
bool detail::ScaledDecimalNearTie(double magnitude, int decimals, std::uint64_t& scaled) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(magnitude);
  const int biased = static_cast<int>(bits >> 52);
  const std::uint64_t mantissa = (bits & ((1ULL << 52) - 1)) | (1ULL << 52);
  const int shift = 1075 - biased;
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
