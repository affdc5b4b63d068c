/*
 * Pins which strings TryStrToInt reads as a 32-bit integer and which it refuses with an empty
 * result. Two tables cover this, one of texts with their values and one of texts that must fail.
 */
#include "rtl/StrToInt.h"

#include <gtest/gtest.h>

namespace dravik {
namespace {

TEST(StrToInt, AcceptsWhatThePlatformAccepts) {
  // Hexadecimal digits fill all 32 bits, so $FFFFFFFF is -1, while decimal input stops at
  // 2147483647. Leading zeros do not count towards the size: $000000010 has nine digits and is 16.
  const std::pair<const char*, int> accepted[] = {{"3", 3},
                                                  {" 3", 3},
                                                  {"   +3", 3},
                                                  {"-1", -1},
                                                  {"0", 0},
                                                  {"007", 7},
                                                  {"2147483647", 2147483647},
                                                  {"-2147483648", -2147483647 - 1},
                                                  {"$10", 16},
                                                  {"0x10", 16},
                                                  {"0X1f", 31},
                                                  {"x10", 16},
                                                  {"X10", 16},
                                                  {"$FFFFFFFF", -1},
                                                  {"$80000000", -2147483647 - 1},
                                                  {"$000000010", 16}};
  for (auto [text, value] : accepted) {
    auto result = TryStrToInt(text);
    ASSERT_TRUE(result.has_value()) << text;
    EXPECT_EQ(*result, value) << text;
  }
}

TEST(StrToInt, RejectsEverythingElse) {
  // Blanks may stand only in front, and only spaces; a tab fails. A sign does not go with a
  // hexadecimal prefix, and a prefix or sign needs digits after it. $100000000 needs a 33rd bit.
  for (const char* text :
       {"", " ", "3 ", "3x", "\t3", "three", "2147483648", "-2147483649", "$100000000", "-$10",
        "+0x10", "$", "0x", "+", "-", "1e3", "3.0", "$G"}) {
    EXPECT_FALSE(TryStrToInt(text).has_value()) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace dravik
