/*
 * Checks that decoding marks bad bytes one by one and that encoding refuses a character rather
 * than substituting another.
 */
#include "rtl/CodePoints.h"

#include <gtest/gtest.h>

namespace dravik {
namespace {

TEST(CodePoints, DecodingMarksEachBrokenByte) {
  CodePointDecoder utf8("UTF-8");
  std::u32string out;
  // The literal is split after \xFF because the b would otherwise be read as a further hex digit.
  utf8.Decode(
      "a\xC3\x9F\xFF"
      "b\xE2\x98",
      out);
  const char32_t bad = CodePointDecoder::kInvalid;
  EXPECT_EQ(out, (std::u32string{U'a', U'ß', bad, U'b', bad, bad}));
}

TEST(CodePoints, EncodingWritesOnlyWhatReadsBackTheSame) {
  CodePageEncoder cp932(932);
  std::string out;
  EXPECT_TRUE(cp932.Encode(U'η', out));
  EXPECT_TRUE(cp932.Encode(U'十', out));
  EXPECT_EQ(out, "\x83\xC5\x8F\x5C");
  // A refusal must return false and leave the output at its four bytes.
  for (char32_t lacking : {U'ß', U'€', U'简', U'☃', U'¥', U'‾', U'〜', U'😀'}) {
    EXPECT_FALSE(cp932.Encode(lacking, out)) << static_cast<unsigned>(lacking);
  }
  EXPECT_EQ(out, "\x83\xC5\x8F\x5C");  // nothing appended for them
  CodePageEncoder cp1250(1250);
  out.clear();
  EXPECT_TRUE(cp1250.Encode(U'ř', out));
  EXPECT_EQ(out, "\xF8");
}

}  // namespace
}  // namespace dravik
