#include "rtl/AsciiCompatible.h"

#include <gtest/gtest.h>

#include "rtl/TextEncoding.h"

namespace dravik {
namespace {

struct Compatibility {
  const char* name;
  bool compatible;
};

// By the names tables declare them (.cpg text, Windows code page numbers).
constexpr Compatibility kCompatibility[] = {
    {"932", true},
    {"UTF-8", true},
    {"1252", true},
    {"ISO-8859-5", true},
    {"EUC-JP", true},
    {"GB18030", true},
    {"KOI8-R", true},
    {"UTF-16", false},
    {"UTF-16LE", false},
    {"UTF-32LE", false},
    {"IBM037", false},
    {"ISO-2022-JP", false},
    {"ISO-2022-JP-2", false},
    {"ISO-2022-KR", false},
    {"ISO-2022-CN", false},
    {"UTF-7", false},
    {"65000", false},
    {"50220", false},
    {"HZ", false},
    {"HZ-GB-2312", false},
    {"52936", false},
};

// Stateful encodings spell ASCII as ASCII, but shift into other characters
// with ASCII's bytes: text of those bytes alone is not what it looks.
TEST(AsciiCompatible, RefusesEncodingsThatSpellOtherCharactersInAscii) {
  for (const Compatibility& c : kCompatibility) {
    const std::optional<TextEncoding> encoding = RecogniseTextEncoding(c.name);
    ASSERT_TRUE(encoding.has_value()) << c.name;
    EXPECT_EQ(IsAsciiCompatible(*encoding), c.compatible) << c.name;
  }
}

}  // namespace
}  // namespace dravik
