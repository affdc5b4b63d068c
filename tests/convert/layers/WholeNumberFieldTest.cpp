#include "convert/layers/WholeNumberField.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace dravik {
namespace {

// Blanks, then one to seven digits without a leading zero: the digits, else "".
std::string PlainWholeNumber(std::string_view field) {
  const std::size_t first = field.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::string_view digits = field.substr(first);
  if (digits.size() > 7 || digits.find_first_not_of("0123456789") != std::string_view::npos ||
      (digits.size() > 1 && digits[0] == '0')) {
    return {};
  }
  return std::string(digits);
}

std::string ColumnDigits(std::string_view field) {
  const WholeNumberColumn column(field.size());
  const std::size_t digits = column.Digits(field.data());
  return std::string(field.substr(field.size() - digits, digits));
}

TEST(WholeNumberColumn, FindsWhatThePlainRuleFindsAndTheSingleFieldTestAgrees) {
  // Every field of widths 8 to 16 made of blanks, then a run of bytes drawn
  // from a few that matter, at the field's end.
  const std::string_view pieces[] = {"1",  "0",   "9", "12",  "07",           "1234567", "12345678",
                                     "-3", "1.5", "a", "1 2", "\xef\xbc\x91", "  "};
  int numbers = 0;
  for (std::size_t width = 8; width <= 16; ++width) {
    for (std::string_view a : pieces) {
      for (std::string_view b :
           {std::string_view{}, std::string_view{"0"}, std::string_view{"x"}}) {
        const std::string value = std::string(a) + std::string(b);
        if (value.size() > width) continue;
        const std::string field = std::string(width - value.size(), ' ') + value;
        const std::string expected = PlainWholeNumber(field);
        numbers += !expected.empty();
        EXPECT_EQ(ColumnDigits(field), expected) << '"' << field << '"';
        // The single-field test may leave long runs of blanks to the slower
        // path, never find other digits.
        const std::string_view single = RightAlignedDigits(field);
        if (single.data() != nullptr) {
          EXPECT_EQ(std::string(single), expected) << '"' << field << '"';
          EXPECT_EQ(std::to_string(RightAlignedValue(field)), expected);
        }
      }
    }
  }
  EXPECT_GT(numbers, 50);
  // A blank before the digits that is no blank.
  EXPECT_EQ(ColumnDigits("x      42"), "");
  EXPECT_EQ(ColumnDigits("       x        42"), "");
  EXPECT_EQ(ColumnDigits("\t       42"), "");
}

}  // namespace
}  // namespace dravik
