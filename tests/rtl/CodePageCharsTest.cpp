#include "rtl/CodePageChars.h"

#include <gtest/gtest.h>

namespace dravik {
namespace {

struct Case {
  int codePage;
  const char* text;
  std::size_t length;
};

TEST(CodePageChars, DoubleByteCharactersKeepTheirSecondByte) {
  const Case cases[] = {
      {932, "\x8F\x5C", 2},   // 十: the second byte is "\"
      {932, "\x95\x5C", 2},   // 表
      {932, "\x83\x5C", 2},   // ソ
      {932, "\x81\x7C", 2},   // −, the second byte "|"
      {932, "\x81", 1},       // a lead byte cut off at the end
      {932, "\x81<", 1},      // "<" follows no lead byte
      {932, "\xA0\x5C", 1},   // 0xA0 leads nothing in code page 932
      {932, "\xB1\x5C", 1},   // a half-width katakana is one byte
      {936, "\x81\x7C", 2},   // GBK
      {936, "\xFE\x5C", 2},   //
      {949, "\xB0\x5C", 1},   // no Korean character ends in "\"
      {949, "\xB0\xA1", 2},   // 가
      {950, "\xB3\x5C", 2},   // 許 in Big5
      {950, "\xA4\x7C", 2},   //
      {950, "\xA4\x80", 1},   // 0x80 follows no Big5 lead byte
      {1252, "\x8F\x5C", 1},  // single-byte pages
      {874, "\xA1\xA1", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodePageCharLength(c.codePage, c.text), c.length) << c.codePage << " " << c.text;
  }
}

TEST(CodePageChars, Utf8CharactersTakeTheirContinuationBytes) {
  EXPECT_EQ(Utf8CharLength("a"), 1u);
  EXPECT_EQ(Utf8CharLength("\xC3\x9F"), 2u);          // ß
  EXPECT_EQ(Utf8CharLength("\xE2\x98\x83"), 3u);      // ☃
  EXPECT_EQ(Utf8CharLength("\xF0\x9F\x98\x80"), 4u);  // 😀
  EXPECT_EQ(Utf8CharLength("\xE2\x98"), 2u);          // cut short
  EXPECT_EQ(Utf8CharLength("\xE2x"), 1u);
}

}  // namespace
}  // namespace dravik
