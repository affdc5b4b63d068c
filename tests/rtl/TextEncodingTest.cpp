/*
 * Pins how the name of a text encoding, as a table or user gives it, is turned into the drawing's
 * code page and a flag for copying text unchanged. RecogniseTextEncoding returns an empty optional
 * for an unknown name, whereas DeclaredTextEncoding always comes back with an encoding, here code
 * page 932 for whatever cannot be recognised. The last test covers that difference.
 */
#include "rtl/TextEncoding.h"

#include <gtest/gtest.h>

namespace dravik {
namespace {

struct Recognised {
  const char* name;
  // Not necessarily the encoding the name stands for: CP852 leads to 1250, and UTF-8 to 932.
  int drawingCodePage;
  // True where the text already is in the drawing's code page, as with CP1252 for 1252. ISO 8859-1
  // is false although its drawing uses 1252, because the two differ in the bytes 0x80 to 0x9F.
  bool copiedRaw;
};

// The spellings real .cpg files, dBase language bytes and users give.
const Recognised kRecognised[] = {
    {"UTF-8", 932, false},        {"utf8", 932, false},        {"65001", 932, false},
    {" UTF-8\r\n", 932, false},   {"CP1252", 1252, true},      {"1252", 1252, true},
    {"windows-1252", 1252, true}, {"ANSI 1251", 1251, true},   {"1258", 1258, true},
    {"874", 874, true},           {"ISO 8859-1", 1252, false}, {"88591", 1252, false},
    {"ISO-8859-1", 1252, false},  {"latin1", 1252, false},     {"28591", 1252, false},
    {"8859-2", 932, false},       {"ISO 8859-15", 932, false}, {"28595", 932, false},
    {"KOI8-R", 932, false},       {"Shift_JIS", 932, true},    {"SJIS", 932, true},
    {"932", 932, true},           {"BIG5", 950, true},         {"950", 950, true},
    {"GBK", 936, true},           {"936", 936, true},          {"GB2312", 936, true},
    {"EUC-KR", 949, true},        {"949", 949, true},          {"CP852", 1250, false},
    {"852", 1250, false},         {"IBM850", 1252, false},     {"437", 1252, false},
    {"866", 932, false},          {"EUC-JP", 932, false},      {"LDID/0", 932, true},
    {"LDID/87", 932, true},       {"LDID/19", 932, true},      {"LDID/123", 932, true},
    {"LDID/77", 936, true},       {"LDID/122", 936, true},     {"LDID/78", 949, true},
    {"LDID/121", 949, true},      {"LDID/79", 950, true},      {"LDID/120", 950, true},
    {"LDID/80", 874, true},       {"LDID/3", 1252, true},      {"LDID/88", 1252, true},
    {"LDID/200", 1250, true},     {"LDID/201", 1251, true},    {"LDID/202", 1254, true},
    {"LDID/203", 1253, true},     {"LDID/204", 1257, true},    {"LDID/1", 1252, false},
    {"LDID/2", 1252, false},      {"LDID/100", 1250, false},   {"LDID/38", 932, false},
    {"ldid/122", 936, true},
};

TEST(TextEncoding, RecognisesTheNamesFilesUse) {
  for (const Recognised& r : kRecognised) {
    const std::optional<TextEncoding> e = RecogniseTextEncoding(r.name);
    // Ends the test at the first unknown name, since the checks below dereference the optional.
    ASSERT_TRUE(e.has_value()) << r.name;
    EXPECT_EQ(e->drawingCodePage, r.drawingCodePage) << r.name;
    EXPECT_EQ(e->copiedRaw, r.copiedRaw) << r.name;
  }
}

TEST(TextEncoding, KeepsTheNameAsGivenWithoutBlanksAround) {
  // Only blanks at the ends go; the space inside the name stays, and the name is not replaced by
  // its code page number.
  EXPECT_EQ(RecogniseTextEncoding(" ANSI 1250\n")->name, "ANSI 1250");
  EXPECT_EQ(RecogniseTextEncoding("LDID/122")->name, "LDID/122");
}

TEST(TextEncoding, RefusesWhatItDoesNotKnow) {
  // Several of these are near misses: "LDID/87" is known but not with an "x" behind it, and "ANSI"
  // needs a number here, as in "ANSI 1251".
  for (const char* name :
       {"", "  ", "FOO", "ANSI", "1234", "CP9999", "LDID/", "LDID/5", "LDID/87x", "LDID/104",
        "LDID/152", "ISO 8859-12", "UTF-8//TRANSLIT", "12345678901"}) {
    EXPECT_FALSE(RecogniseTextEncoding(name).has_value()) << name;
  }
}

// What a table declares: nothing, ESRI's "ANSI" and what is not recognised
// all give code page 932, copied as it is.
TEST(TextEncoding, DeclaredEncodingFallsBackToCodePage932) {
  // The cast gives the list one element type; a bare nullptr beside string literals would not
  // compile.
  for (const char* declared :
       {static_cast<const char*>(nullptr), "LDID/0", "LDID/87", "LDID/5", "nonsense"}) {
    EXPECT_TRUE(DeclaredTextEncoding(declared).IsCodePage932()) << (declared ? declared : "null");
  }
  // UTF-8 has drawing code page 932 in the table above and still must not count as code page 932,
  // so the drawing's page alone cannot decide this.
  EXPECT_FALSE(DeclaredTextEncoding("UTF-8").IsCodePage932());
  EXPECT_FALSE(DeclaredTextEncoding("LDID/122").IsCodePage932());
}

}  // namespace
}  // namespace dravik
