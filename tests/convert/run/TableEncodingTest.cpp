// The attribute table's encoding: what it declares or what the run is given
// chooses how field names are matched and shown and how values reach the
// drawing.
#include <gtest/gtest.h>

#include <filesystem>

#include "convert/ConversionError.h"
#include "convert/run/EncodingDoubt.h"
#include "tests/convert/ConversionFixture.h"

namespace dravik::test {
namespace {

class TableEncoding : public ConversionFixture {
 protected:
  // A UTF-8 table (by its .cpg) with the fields 名称 and 標高.
  void WriteUtf8Table() {
    ShapefileBuilder shp(Base(), SHPT_POINTZ, "UTF-8");
    const int name = shp.AddField("名称", FTString, 30);
    const int height = shp.AddField("標高", FTDouble, 10, 2);
    shp.AddPoint(1, 2);
    shp.SetString(0, name, "十表ß€简😀");
    shp.SetDouble(0, height, 12.5);
  }

  void Run(const std::string& layerField, const std::string& elevationField = "ELEV",
           const std::string& encoding = "") {
    ConversionOptions options = Options(Base());
    options.layerFieldText = layerField;
    options.elevationField = elevationField;
    options.encoding = encoding;
    ConvertShapefile(options, log_);
  }

  Lines Layers() const { return ValuesAfter(EntityLines(), "  8"); }
  std::string CodePage() const { return LineAt(DxfLines(), 11); }
};

TEST_F(TableEncoding, Utf8FieldNamesAreMatchedAndShownAndValuesConverted) {
  WriteUtf8Table();
  Run("名称", "標高");
  EXPECT_EQ(LogLine(4), "文字コード：UTF-8");
  EXPECT_EQ(FieldLog(), (Lines{"文字コード：UTF-8", "proceeding with field 名称 for LayerNames",
                               "0：名称", "1：標高", "proceeding with id = 0, elevation = 1"}));
  EXPECT_EQ(CodePage(), "ANSI_932");
  // 十 and 表 end in the byte 0x5C, which stays; what code page 932 lacks is
  // named by its code point, without the backslash a layer name may not hold.
  EXPECT_EQ(Layers(), (Lines{"lvl_\x8F\x5C\x95\x5CU+00DFU+20ACU+7B80U+1F600"}));
  EXPECT_EQ(ValuesAfter(EntityLines(), " 30"), (Lines{"        12.50000"}));
}

// A prefix or a label layer as typed follows the rule of layer names in a
// table of any encoding: a character the drawing's code page lacks is named
// by its code point, in a code page 932 table as in a UTF-8 one.
TEST_F(TableEncoding, TypedNamePartsNameWhatTheCodePageLacksByItsCodePoint) {
  for (const char* declared : {"932", "UTF-8"}) {
    {
      ShapefileBuilder shp(Base(), SHPT_POINT, declared);
      const int name = shp.AddField("NAME", FTString, 10);
      shp.AddPoint(1, 2);
      shp.SetString(0, name, "a");
    }
    ConversionOptions options = Options(Base());
    options.layerFieldText = "NAME";
    options.layerPrefix = "é😀十_";
    options.labelField = "NAME";
    options.labelLayer = "ラベル€";
    ConvertShapefile(options, log_);
    EXPECT_EQ(Layers(), (Lines{"U+00E9U+1F600\x8F\x5C_a", "\x83\x89\x83\x78\x83\x8BU+20AC"}))
        << declared;
  }
}

TEST_F(TableEncoding, GivenEncodingWinsOverTheDeclaredOne) {
  {
    ShapefileBuilder shp(Base(), SHPT_POINT, "UTF-8");
    const int name = shp.AddField("NAME", FTString, 10);
    shp.AddPoint(1, 2);
    shp.SetString(0, name, "caf\xE9");  // Latin-1, whatever the .cpg says
  }
  Run("NAME", "ELEV", " ISO 8859-1 ");
  EXPECT_EQ(LogLine(4), "文字コード：ISO 8859-1");
  EXPECT_EQ(CodePage(), "ANSI_1252");
  EXPECT_EQ(Layers(), (Lines{"lvl_caf\xE9"}));
}

// Code page 932, declared or by default, logs no line of its own and copies
// the bytes.
TEST_F(TableEncoding, CodePage932RunsLogAsBefore) {
  for (const char* declared : {"", "LDID/0", "SJIS", "LDID/123", "nonsense"}) {
    std::filesystem::remove(Base() + ".cpg");
    {
      ShapefileBuilder shp(Base(), SHPT_POINT, declared);
      const int name = shp.AddField("\x96\xBC", FTString, 10);  // 名
      shp.AddPoint(1, 2);
      shp.SetString(0, name, "\x8F\x5C|");  // 十|
    }
    log_.lines.clear();
    Run("名");
    EXPECT_EQ(FieldLog(), (Lines{"proceeding with field 名 for LayerNames", "0：名",
                                 "proceeding with id = 0, elevation = -1"}))
        << declared;
    EXPECT_EQ(CodePage(), "ANSI_932") << declared;
    EXPECT_EQ(Layers(), (Lines{"lvl_\x8F\x5C_"})) << declared;
  }
}

// A typed name that the table's encoding cannot spell matches no field, not
// even one whose name is the "?" the log shows in its place.
TEST_F(TableEncoding, NameTheTableCannotSpellMatchesNothing) {
  {
    ShapefileBuilder shp(Base(), SHPT_POINT);
    shp.AddField("?", FTString, 10);
    shp.AddPoint(1, 2);
  }
  Run("☃", "☃");
  EXPECT_EQ(FieldLog(), (Lines{"Id field ? not found, using default", "0：?",
                               "proceeding with id = -1, elevation = -1"}));
  WriteUtf8Table();
  log_.lines.clear();
  Run("☃");
  EXPECT_EQ(LogLine(5), "Id field ☃ not found, using default");
}

// A table that declares no encoding is read as code page 932; when the text
// the run reads (field names, the layer field's values) is UTF-8 or no code
// page 932 at all, one warning names the likely encoding.
TEST_F(TableEncoding, UndeclaredTextThatIsNoCodePage932IsWarnedOfOnce) {
  const struct {
    const char* declared;
    const char* field;   // the first field's name
    const char* value;   // the layer field's, in three rows
    const char* given;   // the encoding given for the run
    const char* likely;  // the warning's, none when null
  } cases[] = {
      {"", "名称", "東京都", "", "UTF-8"},  // UTF-8 that reads as code page 932 by chance
      {"LDID/0", "CODE", "東京都千代田区", "", "UTF-8"},   // the values alone
      {"LDID/87", "CODE", "M\xFCller", "", "1252"},        // Latin-1
      {"LDID/87", "caf\xE9", "x", "", "1252"},             // a field name alone
      {"", "\x96\xBC", "\x8F\x5C|\x83\x65", "", nullptr},  // code page 932: 名, 十|テ
      {"UTF-8", "名称", "東京都", "", nullptr},            // declared
      {"LDID/19", "CODE", "\xFF\xFF", "", nullptr},        // declared by its language byte
      {"", "名称", "東京都", "UTF-8", nullptr},            // given
  };
  for (const auto& c : cases) {
    std::filesystem::remove(Base() + ".cpg");
    {
      ShapefileBuilder shp(Base(), SHPT_POINT, c.declared);
      shp.AddField(c.field, FTString, 10);
      const int layer = shp.AddField("V", FTString, 30);
      for (int i = 0; i < 3; ++i) {
        shp.AddPoint(1000 + i, 1000 + i);  // metres: no warning of degrees
        shp.SetString(i, layer, c.value + std::string(i == 2 ? "!" : ""));
      }
    }
    log_.lines.clear();
    log_.warnings.clear();
    Run("V", "ELEV", c.given);
    EXPECT_EQ(log_.warnings, c.likely ? Lines{EncodingDoubtWarning(c.likely)} : Lines{})
        << c.declared << " " << c.value;
    EXPECT_EQ(Layers().size(), 3u);
  }
  // Both front ends show it: it names the option of each.
  EXPECT_NE(EncodingDoubtWarning("UTF-8").find("--encoding UTF-8"), std::string::npos);
  EXPECT_NE(EncodingDoubtWarning("UTF-8").find("詳細設定の「属性の文字コード」"),
            std::string::npos);
}

// A table read a column at a time: the doubt of a value in its last column
// counts.
TEST_F(TableEncoding, DoubtInTheSecondHalfOfALargeTableIsWarnedOf) {
  constexpr int kRecords = 1 << 17;
  {
    ShapefileBuilder shp(Base(), SHPT_POINT, "LDID/0");
    const int layer = shp.AddField("V", FTString, 12);
    for (int i = 0; i < kRecords; ++i) {
      shp.AddPoint(1000, 1000);
      shp.SetString(i, layer, i == kRecords - 1 ? "M\xFCller" : "\x96\xBC");
    }
  }
  Run("V");
  EXPECT_EQ(log_.warnings, Lines{EncodingDoubtWarning("1252")});
}

// The Shift-JIS shapefiles at hand give no such warning.
TEST_F(TableEncoding, RealShiftJisTablesRaiseNoDoubt) {
  for (const std::string& base : {std::string(DRAVIK_TEST_DATA) + "/xjr-shift-jis/shift_jis",
                                  std::string(DRAVIK_TEST_DATA) + "/../../samples/shift_jis"}) {
    for (const char* layerField : {"", "書籍名", "著者"}) {
      log_.lines.clear();
      ConversionOptions options = Options(base);
      options.layerFieldText = layerField;
      log_.warnings.clear();
      ConvertShapefile(options, log_);
      // They are in degrees, which is warned of; their text is not.
      for (const std::string& warning : log_.warnings) {
        EXPECT_EQ(warning.find("文字コード"), std::string::npos) << warning;
      }
      EXPECT_EQ(Layers().size(), 6u);
    }
  }
}

TEST_F(TableEncoding, UnknownGivenEncodingStopsTheRun) {
  WriteUtf8Table();
  EXPECT_THROW(Run("", "ELEV", "no-such-encoding"), EConversionError);
  EXPECT_FALSE(FileExists(DxfPath()));
}

}  // namespace
}  // namespace dravik::test
