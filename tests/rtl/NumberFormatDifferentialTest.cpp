// The number formatter against the plain statement of its rules
// (ReferenceNumberText), over adversarial values and ten million random ones
// in four families. Any difference in any byte is a fault.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/NumberFormat.h"
#include "tests/rtl/ReferenceNumberText.h"
#include "tests/support/DeterministicRandom.h"

namespace dravik {
namespace {

using test::ReferenceNumberText;

// The forms the program writes: DXF coordinates, the log's bounds (with the
// user's separator), the numeric layer names; and one more width.
struct Form {
  int decimals;
  int width;
  bool leftJustify;
  std::string_view separator;
};
constexpr Form kForms[] = {
    {5, 16, false, "."}, {5, 17, false, ","}, {0, 20, true, "."}, {0, 16, false, "."}};

// Random values per family, and the exact ties checked one by one. The
// unoptimised sanitizer build runs far fewer.
#ifdef DRAVIK_SHORT_DIFFERENTIAL_RUN
constexpr std::uint64_t kValuesPerFamily = 100'000;
constexpr std::int64_t kTieMultiples = 4'000;
#else
constexpr std::uint64_t kValuesPerFamily = 2'500'000;
constexpr std::int64_t kTieMultiples = 200'000;
#endif

class Checker {
 public:
  // Compares both entry points in one form; keeps the first few differences.
  void Check(double value, const Form& form) {
    ++checked_;
    const std::string expected =
        ReferenceNumberText(value, form.decimals, form.width, form.leftJustify, form.separator);
    const std::string fixed =
        FormatFixed(value, form.decimals, form.width, form.leftJustify, form.separator);
    std::string right;
    if (!form.leftJustify) {
      char text[kMaxNumberText + 32];
      right.assign(text,
                   FormatDecimalRight(value, form.decimals, form.width, form.separator, text));
    }
    if (fixed != expected || (!form.leftJustify && right != expected)) {
      if (++failures_ <= 20) {
        char bits[64];
        std::snprintf(bits, sizeof bits, "%a (%.20g)", value, value);
        ADD_FAILURE() << bits << " decimals " << form.decimals << " width " << form.width
                      << ": expected \"" << expected << "\", FormatFixed \"" << fixed
                      << "\", FormatDecimalRight \"" << right << "\"";
      }
    }
  }

  void CheckAllForms(double value) {
    for (const Form& form : kForms) {
      Check(value, form);
      Check(-value, form);
    }
  }

  std::uint64_t checked() const { return checked_; }
  std::uint64_t failures() const { return failures_; }

 private:
  std::uint64_t checked_ = 0;
  std::uint64_t failures_ = 0;
};

using Random = test::DeterministicRandom;

double Parse(const std::string& text) {
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

double Ulps(double value, int steps) {
  const double toward = steps < 0 ? -std::numeric_limits<double>::infinity()
                                  : std::numeric_limits<double>::infinity();
  for (int k = 0; k < std::abs(steps); ++k) value = std::nextafter(value, toward);
  return value;
}

// The value and its neighbours a few steps of the last bit away.
void CheckAround(Checker& checker, double value) {
  for (int steps = -3; steps <= 3; ++steps) checker.CheckAllForms(Ulps(value, steps));
}

void RunFamily(const std::function<void(Random&, Checker&)>& oneValue, std::uint64_t seed) {
  Random random(seed);
  Checker checker;
  // Each value goes through one form in turn: that covers every form many
  // times over and keeps the run short.
  for (std::uint64_t i = 0; i < kValuesPerFamily; ++i) oneValue(random, checker);
  EXPECT_EQ(checker.failures(), 0u) << "of " << checker.checked() << " values";
}

const Form& FormFor(Random& random) {
  return kForms[random.Below(4)];
}

TEST(NumberFormatDifferential, AdversarialValues) {
  Checker checker;
  constexpr double kMax = std::numeric_limits<double>::max();
  constexpr double kMin = std::numeric_limits<double>::min();
  constexpr double kDenormMin = std::numeric_limits<double>::denorm_min();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  for (double v : {0.0,
                   -0.0,
                   kInf,
                   -kInf,
                   std::nan(""),
                   kMax,
                   kMin,
                   kDenormMin,
                   kMin / 3,
                   4e-6,
                   5e-6,
                   0.000015,
                   0.4,
                   0.5,
                   1.5,
                   2.5,
                   0.015625,
                   2.675,
                   1.000005,
                   9.999995,
                   99999.999995,
                   0.1 + 0.2,
                   123456789012.5,
                   1e-4,
                   4e-7,
                   0x1p52,
                   0x1p53,
                   0x1p63,
                   0x1p64,
                   999999999999999872.0,
                   123456789012345678.0,
                   12345678901234.567}) {
    CheckAround(checker, v);
  }
  // Powers of ten, 10^13 to 10^18 among them, and the steps between.
  for (int p = -30; p <= 30; ++p) {
    CheckAround(checker, Parse("1e" + std::to_string(p)));
    CheckAround(checker, Parse("5e" + std::to_string(p)));
    CheckAround(checker, Parse("4e" + std::to_string(p)));
    CheckAround(checker, Parse("9.99999999999999999e" + std::to_string(p)));
  }
  // Every exact tie at the fifth decimal is an odd multiple of 1/64, and at
  // the units an odd multiple of 1/2.
  for (std::int64_t m = 1; m < kTieMultiples; m += 2) {
    checker.CheckAllForms(static_cast<double>(m) / 64);
    checker.CheckAllForms(static_cast<double>(m) * 1e6 / 64);
  }
  for (std::int64_t m = 1; m < 2000; m += 2) checker.CheckAllForms(static_cast<double>(m) / 2);
  // Subnormals.
  for (std::uint64_t bits :
       {1ULL, 2ULL, 0xFFFFFULL, 0x000FFFFFFFFFFFFFULL, 0x0008000000000000ULL}) {
    checker.CheckAllForms(std::bit_cast<double>(bits));
  }
  EXPECT_EQ(checker.failures(), 0u) << "of " << checker.checked() << " values";
}

// Any bit pattern: every exponent, NaNs and infinities included.
TEST(NumberFormatDifferential, RandomBitPatterns) {
  RunFamily(
      [](Random& random, Checker& checker) {
        double v = std::bit_cast<double>(random.Next());
        checker.Check(v, FormFor(random));
      },
      1);
}

// Magnitudes spread evenly over the decimal exponents -8 to 19, half of
// them cut to a few decimals as measured data is.
TEST(NumberFormatDifferential, RandomMagnitudes) {
  RunFamily(
      [](Random& random, Checker& checker) {
        double v = std::pow(10.0, -8 + 27 * random.Unit());
        if (random.Below(2) == 0) {
          double scale = std::pow(10.0, random.Below(7));
          v = std::round(v * scale) / scale;
        }
        if (random.Below(2) == 0) v = -v;
        checker.Check(v, FormFor(random));
      },
      2);
}

// Values at or next to a tie of the last decimal wanted: n + 0.5 units,
// written with up to 18 digits and read back, and their neighbours.
TEST(NumberFormatDifferential, RandomNearTies) {
  RunFamily(
      [](Random& random, Checker& checker) {
        const Form& form = FormFor(random);
        const int integerDigits = random.Below(14);
        std::string text = integerDigits == 0 ? "0" : std::to_string(1 + random.Below(9));
        for (int k = 1; k < integerDigits; ++k) text += static_cast<char>('0' + random.Below(10));
        text += '.';
        for (int k = 0; k < form.decimals; ++k) text += static_cast<char>('0' + random.Below(10));
        text += '5';
        double v = Ulps(Parse(text), random.Below(7) - 3);
        checker.Check(random.Below(2) == 0 ? v : -v, form);
      },
      3);
}

// Values whose 18th significant digit decides: a tie at the 19th digit
// (m / 2^j with exactly 19 significant digits ends in 5, the to-even case),
// and runs of 9s or 0s after a 4 or 5 that the 18-digit rounding turns into
// a tie of the last decimal wanted, or away from one.
TEST(NumberFormatDifferential, RandomEighteenthDigitTies) {
  RunFamily(
      [](Random& random, Checker& checker) {
        const Form& form = FormFor(random);
        double v = 0;
        if (random.Below(2) == 0) {
          // k integer digits and j = 19 - k binary places: exactly j decimals.
          const int k = 1 + random.Below(13);
          const int j = 19 - k;
          const double low = std::pow(10.0, k - 1);
          const double high = std::pow(10.0, k);
          const double scale = std::ldexp(1.0, j);
          auto m = static_cast<std::uint64_t>((low + (high - low) * random.Unit()) * scale);
          m |= 1;
          v = static_cast<double>(m) / scale;
        } else {
          const int integerDigits = random.Below(14);
          std::string text = integerDigits == 0 ? "0" : std::to_string(1 + random.Below(9));
          for (int k = 1; k < integerDigits; ++k) {
            text += static_cast<char>('0' + random.Below(10));
          }
          text += '.';
          for (int k = 0; k < form.decimals; ++k) {
            text += static_cast<char>('0' + random.Below(10));
          }
          const bool nines = random.Below(2) == 0;
          text += nines ? '4' : '5';
          const int run = 10 + random.Below(12);
          text += std::string(static_cast<std::size_t>(run), nines ? '9' : '0');
          v = Ulps(Parse(text), random.Below(5) - 2);
        }
        checker.Check(random.Below(2) == 0 ? v : -v, form);
      },
      4);
}

}  // namespace
}  // namespace dravik
