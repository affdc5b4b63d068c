// Values as a drawing holds them: labels and attributes in the drawing's
// code page, any character kept but control characters (an attribute's line
// breaks); extended data strings cut at 255 bytes between characters.
#include <gtest/gtest.h>

#include <string>

#include "dxf/DxfExtendedData.h"
#include "dxf/DxfLayerText.h"
#include "rtl/TextEncoding.h"

namespace dravik {
namespace {

struct Case {
  const char* encoding;
  std::string given;
  std::string label;
  std::string attribute;
};

TEST(DxfValueText, ValuesKeepEveryCharacterButControlCharacters) {
  const Case cases[] = {
      // Copied code page 932: a second byte 0x5C or 0x7C is no backslash or bar.
      {"932", " \x8F\x5C<a/b>|\"=; ", "\x8F\x5C<a/b>|\"=;", "\x8F\x5C<a/b>|\"=;"},
      {"932", "a\tb\r\nc\x7F", "abc", "a\tbc\x7F"},
      {"932", " \r\n ", "", ""},
      // A lead byte whose second byte is missing (a name cut in the middle
      // of a character) is no character: "_", so that readers decode it.
      {"932", "\x93\x8C\x8B", "\x93\x8C_", "\x93\x8C_"},
      {"932", "a\x81\tb", "a_b", "a_\tb"},
      {"1252", "caf\xE9\x01 x", "caf\xE9 x", "caf\xE9\x01 x"},
      // Converted: what code page 932 lacks is escaped, beyond the BMP "_".
      {"UTF-8", "  café 😀\r\n", "caf\\U+00E9 _", "caf\\U+00E9 _"},
      {"UTF-8", "東京\ttower", "東京tower", "東京\ttower"},
      {"UTF-8", "\xFF", "_", "_"},
  };
  for (const Case& c : cases) {
    DxfLayerText text(*RecogniseTextEncoding(c.encoding));
    std::string label = "left over";
    std::string attribute = "left over";
    text.Value(c.given, DxfLayerText::ValueKind::kLabel, label);
    text.Value(c.given, DxfLayerText::ValueKind::kAttribute, attribute);
    if (std::string(c.encoding) == "UTF-8") {
      // The expected texts are spelled in UTF-8 here; the drawing's are in 932.
      std::string label932, attribute932;
      DxfLayerText(*RecogniseTextEncoding("UTF-8"))
          .Value(c.label, DxfLayerText::ValueKind::kAttribute, label932);
      DxfLayerText(*RecogniseTextEncoding("UTF-8"))
          .Value(c.attribute, DxfLayerText::ValueKind::kAttribute, attribute932);
      EXPECT_EQ(label, label932) << c.given;
      EXPECT_EQ(attribute, attribute932) << c.given;
    } else {
      EXPECT_EQ(label, c.label) << c.given;
      EXPECT_EQ(attribute, c.attribute) << c.given;
    }
  }
}

TEST(DxfValueText, ExtendedDataStringsAreCutAtTheLastWholeCharacter) {
  DxfExtendedData data(932);
  data.Start();
  data.AddField("NAME", "short");
  // "NAME=" and 125 double-byte characters: 255 bytes fit, 256 do not.
  std::string kanji;
  for (int i = 0; i < 125; ++i) kanji += "\x93\x8C";  // 東
  data.AddField("NAME", kanji);
  data.AddField("NAMEX", kanji);
  EXPECT_EQ(data.Lines(), "1001\r\nDRAVIK\r\n1000\r\nNAME=short\r\n1000\r\nNAME=" + kanji +
                              "\r\n1000\r\nNAMEX=" + kanji.substr(0, 248) + "\r\n");
}

}  // namespace
}  // namespace dravik
