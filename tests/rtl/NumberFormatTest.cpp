/*
 * Checks the number formatter against texts written out by hand: fixed decimals with padding for
 * three uses (drawing, log, layer names), then plain integers. The drawing form runs as a
 * parameterised test, one case per value, while the other forms call FormatFixed directly with
 * their own decimals, width and justification. AppendInt alone is compared with std::to_chars
 * instead of literals.
 */
#include "rtl/NumberFormat.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace dravik {
namespace {

struct FixedCase {
  double value;
  const char* text;  // "%16.5f" by the program's rules
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FixedCase. Without it a case would be printed as raw bytes, among them a pointer that can differ
// from run to run.
void PrintTo(const FixedCase& c, std::ostream* os) {
  *os << '"' << c.text << '"';
}

class NumberText16 : public ::testing::TestWithParam<FixedCase> {};

TEST_P(NumberText16, FormatsLikeTheDrawingNeedsIt) {
  EXPECT_EQ(FormatFixed(GetParam().value, 5, 16, false, "."), GetParam().text);
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// Two steps explain the odd-looking rows: the value is first taken to 18 significant digits, then
// rounded at the fifth decimal. 12345678901234.567 has 14 integer digits, which leaves four
// decimals, 5664, and the fifth place is filled with 0. 999999999999999872 is the last double
// below 10^18 and so the largest still written out in full. The double nearest to 1e39 lies just
// under it, hence the run of nines with exponent 38. Results longer than 16 characters stand
// unpadded.
INSTANTIATE_TEST_SUITE_P(
    Values, NumberText16,
    ::testing::Values(
        FixedCase{0, "         0.00000"}, FixedCase{10, "        10.00000"},
        FixedCase{1000.5, "      1000.50000"}, FixedCase{-2000.25, "     -2000.25000"},
        FixedCase{0.5, "         0.50000"}, FixedCase{12.5, "        12.50000"},
        // An exact tie goes away from zero, not to the even digit.
        FixedCase{0.015625, "         0.01563"}, FixedCase{-0.015625, "        -0.01563"},
        FixedCase{2.5e-6, "         0.00000"}, FixedCase{5e-6, "         0.00001"},
        FixedCase{0.000015, "         0.00002"},
        // Zero after rounding carries no sign.
        FixedCase{-0.000004, "         0.00000"}, FixedCase{-0.0, "         0.00000"},
        FixedCase{-0.000005, "        -0.00001"},
        // Never cut.
        FixedCase{123456789012.5, "123456789012.50000"},
        // 1.0000000000000005 holds more than 18 digits: the 18 come first, then
        // the rounding at the fifth decimal.
        FixedCase{0.1 + 0.2, "         0.30000"}, FixedCase{1.000005, "         1.00001"},
        FixedCase{2.675, "         2.67500"}, FixedCase{99999.999995, "    100000.00000"},
        FixedCase{-99999.999995, "   -100000.00000"},
        // From 10^13 up fewer than five decimals fit in 18 digits.
        FixedCase{1e13, "10000000000000.00000"},
        FixedCase{12345678901234.567, "12345678901234.56640"},
        FixedCase{123456789012345678.0, "123456789012345680.00000"},
        FixedCase{999999999999999872.0, "999999999999999872.00000"},
        // 10^18 and beyond: exponent form.
        FixedCase{1e18, "            1E18"}, FixedCase{-1.5e20, "         -1.5E20"},
        FixedCase{std::numeric_limits<double>::max(), "1.79769313486231571E308"},
        FixedCase{-1e39, "-9.9999999999999994E38"},
        FixedCase{std::numeric_limits<double>::denorm_min(), "         0.00000"},
        FixedCase{kInf, "             INF"}, FixedCase{-kInf, "            -INF"},
        FixedCase{std::nan(""), "             NAN"}, FixedCase{-std::nan(""), "             NAN"}));

// The separator only takes the place of the decimal point; thousands are not grouped.
TEST(NumberFormat, LogFormUsesTheGivenSeparatorAndWidth17) {
  EXPECT_EQ(FormatFixed(1000.5, 5, 17, false, ","), "       1000,50000");
  EXPECT_EQ(FormatFixed(-1.0, 5, 17, false, "."), "         -1.00000");
}

// With no decimals no separator is written, so the calls leave that argument out. 2.5 gives 3,
// where rounding to even would give 2, and -0.4 rounds to a 0 without sign. The exponent form
// starts at 10^18 here too.
TEST(NumberFormat, LayerFormHasNoDecimalsAndIsLeftJustified) {
  EXPECT_EQ(FormatFixed(2.5, 0, 20, true), "3                   ");
  EXPECT_EQ(FormatFixed(-2.5, 0, 20, true), "-3                  ");
  EXPECT_EQ(FormatFixed(0.5, 0, 20, true), "1                   ");
  EXPECT_EQ(FormatFixed(0.4, 0, 20, true), "0                   ");
  EXPECT_EQ(FormatFixed(-0.4, 0, 20, true), "0                   ");
  EXPECT_EQ(FormatFixed(42, 0, 20, true), "42                  ");
  EXPECT_EQ(FormatFixed(1e18, 0, 20, true), "1E18                ");
  EXPECT_EQ(FormatFixed(-kInf, 0, 20, true), "-INF                ");
  EXPECT_EQ(FormatFixed(123456789012345678.0, 0, 20, true), "123456789012345680  ");
}

TEST(NumberFormat, IntegersArePlainDecimal) {
  EXPECT_EQ(FormatInt(0), "0");
  EXPECT_EQ(FormatInt(-2147483648LL), "-2147483648");
}

// The eight-digits-at-once writer against the standard library's, at every
// change of length, around the limit of its short cut and beyond it.
TEST(NumberFormat, AppendIntWritesWhatToCharsWrites) {
  // INT64_MIN has no positive counterpart in 64 bits, so a writer that simply negates its input
  // would fail on it.
  std::vector<std::int64_t> values = {INT64_MIN, INT64_MIN + 1, -100000000, -1, INT64_MAX};
  // For power 1000 this adds 999, 1000, 1001, 5000 and 9009: both sides of the step from three
  // digits to four, then values inside the new length.
  for (std::int64_t power = 1; power <= 1000000000000LL; power *= 10) {
    for (const std::int64_t near : {power - 1, power, power + 1, 5 * power, 9 * power + 9}) {
      values.push_back(near);
    }
  }
  // Multiples of 6979 (7 * 997), the largest 99695015, spread over the lengths up to eight digits.
  for (std::int64_t v = 0; v < 100000; v += 7) values.push_back(v * 997 % 100000000);
  for (const std::int64_t value : values) {
    char expected[kMaxIntText];
    // The buffer must hold the 20 characters of INT64_MIN. Neither text is read as
    // zero-terminated: each runs from the start of its buffer to the returned end.
    const char* expectedEnd = std::to_chars(expected, expected + kMaxIntText, value).ptr;
    char text[kMaxIntText];
    const char* end = AppendInt(text, value);
    ASSERT_EQ(std::string_view(text, static_cast<std::size_t>(end - text)),
              std::string_view(expected, static_cast<std::size_t>(expectedEnd - expected)))
        << value;
  }
}

}  // namespace
}  // namespace dravik
