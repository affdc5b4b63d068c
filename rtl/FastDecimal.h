// The exact short cut of the "%f" number text for the values that
// coordinates take: integer arithmetic on the double's bits instead of
// printing 18 digits and rounding them again.
//
// It gives the same result as the digit-by-digit rules: the value is rounded
// to 18 significant digits (to nearest, an exact tie to the even digit, as
// std::to_chars does), and that is rounded at the last decimal wanted,
// halves away from zero.
#pragma once

#include <cstddef>
#include <cstdint>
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
// takes the digit-by-digit path.
bool TryScaledDecimal(double value, int decimals, std::uint64_t& scaled);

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
char* WriteScaledDecimalInField(std::uint64_t scaled, int decimals,
                                std::string_view decimalSeparator, bool negative, char* end);

}  // namespace dravik
