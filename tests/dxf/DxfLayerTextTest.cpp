#include "dxf/DxfLayerText.h"

#include <gtest/gtest.h>

namespace dravik {
namespace {

struct Case {
  const char* encoding;
  std::string given;
  std::string written;
};

std::string Cleaned(DxfLayerText& text, std::string_view name) {
  std::string out = "left over";
  text.Clean(name, out);
  return out;
}

// Each character AutoCAD refuses in a layer name becomes "_", in a table
// whose bytes are copied and in one that is converted.
TEST(DxfLayerText, RefusedCharactersBecomeUnderscores) {
  for (const char* encoding : {"932", "UTF-8", "1252", "ISO 8859-1"}) {
    DxfLayerText text(*RecogniseTextEncoding(encoding));
    for (char refused : std::string_view("<>/\\\":;?*|=`")) {
      EXPECT_EQ(Cleaned(text, std::string("lvl_a") + refused + "b"), "lvl_a_b")
          << encoding << " " << refused;
    }
    EXPECT_EQ(Cleaned(text, "lvl_a-b_c.d+e!f(g)h[i]j{k}l'm,n#o&p"),
              "lvl_a-b_c.d+e!f(g)h[i]j{k}l'm,n#o&p")
        << encoding;
  }
}

TEST(DxfLayerText, TextGoesIntoTheDrawingsCodePage) {
  const Case cases[] = {
      // Code page 932 copied: a second byte 0x5C, 0x60 or 0x7C is part of its
      // character (十 8F 5C, 表 95 5C, ソ 83 5C, ‐ 81 5D, − 81 7C, ゛ 81 4A).
      {"932", "lvl_\x8F\x5C\x95\x5C\x83\x5C\x81\x7C\x81\x60",
       "lvl_\x8F\x5C\x95\x5C\x83\x5C\x81\x7C\x81\x60"},
      {"932", "lvl_\x8F\x5C\\", "lvl_\x8F\x5C_"},
      {"932", "lvl_\x81<", "lvl___"},                // a lead byte that leads nothing is none
      {"932", "lvl_\x8F\x5C\x81", "lvl_\x8F\x5C_"},  // nor one cut off at the end
      {"932", "  \x81\x40X\x81\x40\r\n", "\x81\x40X\x81\x40"},
      {"932", "a\r\nb", "a__b"},
      // The other double-byte pages likewise.
      {"BIG5", "lvl_\xB3\x5C|", "lvl_\xB3\x5C_"},
      {"GBK", "lvl_\x81\x7C\\", "lvl_\x81\x7C_"},
      {"949", "lvl_\xB0\x5C", "lvl___"},  // no Korean character ends in 0x5C
      // Other Windows pages: bytes as they are.
      {"1252", "caf\xE9 \x80", "caf\xE9 \x80"},
      {"ANSI 1250", "Hn\xECvo\x9Aick\xFD h\xE1j", "Hn\xECvo\x9Aick\xFD h\xE1j"},
      // Converted into code page 932; what it lacks is named by its code
      // point, without DXF's escape (its backslash is refused in a name).
      {"UTF-8", "lvl_十表", "lvl_\x8F\x5C\x95\x5C"},
      {"UTF-8", "lvl_ß€简", "lvl_U+00DFU+20ACU+7B80"},
      {"UTF-8", "lvl_\xCE\xB7\xCF\x82", "lvl_\x83\xC5U+03C2"},  // ης
      {"UTF-8", "lvl_¥〜", "lvl_U+00A5U+301C"},                 // no look-alike stands in
      {"UTF-8", "lvl_😀x", "lvl_U+1F600x"},
      {"UTF-8", "lvl_\xFF\xC3", "lvl___"},  // broken bytes
      {"UTF-8", "\t lvl_ß \r\n", "lvl_U+00DF"},
      {"UTF-8", "lvl_a\nß", "lvl_a_U+00DF"},
      {"KOI8-R", "lvl_\xF0\xD2\xC9", "lvl_\x84P\x84\x82\x84y"},  // При
      // Latin-1 and the DOS pages into their Windows pages.
      {"ISO 8859-1", "caf\xE9\x85", "caf\xE9U+0085"},
      {"437", "\x81\xC4", "\xFCU+2500"},      // ü─
      {"852", "St\xFDt\xA7", "St\xF8t\x9E"},  // Střtž
  };
  for (const Case& c : cases) {
    DxfLayerText text(*RecogniseTextEncoding(c.encoding));
    EXPECT_EQ(Cleaned(text, c.given), c.written) << c.encoding << " " << c.given;
  }
}

TEST(DxfLayerText, CodePageNames) {
  EXPECT_EQ(DxfLayerText().CodePageName(), "ANSI_932");
  EXPECT_EQ(DxfLayerText(*RecogniseTextEncoding("UTF-8")).CodePageName(), "ANSI_932");
  EXPECT_EQ(DxfLayerText(*RecogniseTextEncoding("LDID/79")).CodePageName(), "ANSI_950");
  EXPECT_EQ(DxfLayerText(*RecogniseTextEncoding("88591")).CodePageName(), "ANSI_1252");
  EXPECT_EQ(DxfLayerText(*RecogniseTextEncoding("CP852")).CodePageName(), "ANSI_1250");
}

}  // namespace
}  // namespace dravik
