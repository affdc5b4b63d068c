#include "rtl/CodePage932.h"

#include <gtest/gtest.h>

namespace dravik {
namespace {

TEST(CodePage932, RoundTripsJapanese) {
  // 十 is 8F 5C: its second byte is the backslash.
  const std::string cp932 = "\x8F\x5C\x8E\x4F\x96\xE9";  // 十三夜
  EXPECT_EQ(Cp932ToUtf8(cp932), "十三夜");
  EXPECT_EQ(Utf8ToCp932("十三夜"), cp932);
  EXPECT_EQ(Utf8ToCp932("ELEV"), "ELEV");
}

TEST(CodePage932, UnconvertibleCharactersBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToCp932("a☃b"), "a?b");     // no snowman in code page 932
  EXPECT_EQ(Cp932ToUtf8("a\x81"), "a?");    // cut after a lead byte
  EXPECT_EQ(Cp932ToUtf8("\xA0z"), "?z");    // not a character
  EXPECT_EQ(Utf8ToCp932("\xE2\x98"), "?");  // broken UTF-8
}

}  // namespace
}  // namespace dravik
