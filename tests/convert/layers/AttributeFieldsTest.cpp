#include <gtest/gtest.h>
#include <shapefil.h>

#include "convert/checks/NamedFields.h"
#include "convert/layers/AttributeFields.h"
#include "rtl/NumberFormat.h"
#include "rtl/TextEncoding.h"
#include "rtl/Trim.h"
#include "tests/convert/ConversionFixture.h"

namespace dravik::test {
namespace {

class FieldSelection : public ConversionFixture {
 protected:
  // Fields NAME (text), CODE (integer), AREA (decimals), ELEV, AFTER; two
  // records, but the table has a row for the first only.
  void SetUp() override {
    ShapefileBuilder shp(Base(), SHPT_POINTZ);
    int name = shp.AddField("NAME", FTString, 12);
    int code = shp.AddField("CODE", FTInteger, 6);
    int area = shp.AddField("AREA", FTDouble, 12, 3);
    int elev = shp.AddField("ELEV", FTDouble, 10, 2);
    shp.AddField("AFTER", FTString, 4);
    shp.AddPoint(1, 1);
    shp.SetString(0, name, "main st");
    shp.SetInt(0, code, 42);
    shp.SetDouble(0, area, 2.5);
    shp.SetDouble(0, elev, 7.75);
    shp.Close();
    // A second shape without a row of its own in the table.
    SHPHandle more = SHPOpen((Base() + ".shp").c_str(), "r+b");
    SHPObject* point =
        SHPCreateSimpleObject(SHPT_POINTZ, 1, std::vector<double>{2}.data(),
                              std::vector<double>{2}.data(), std::vector<double>{0}.data());
    SHPWriteObject(more, -1, point);
    SHPDestroyObject(point);
    SHPClose(more);
  }
};

struct SelectionCase {
  std::string layerText;
  Lines layerLog;         // the line about the layer field, if any
  std::string selection;  // the last log line
  std::string firstLayer;
};

TEST_F(FieldSelection, LayerFieldIsMatchedExactlyAndShapesTheLayerNames) {
  const Lines listing = {"0：NAME", "1：CODE", "2：AREA", "3：ELEV"};
  const SelectionCase cases[] = {{"", {}, "proceeding with id = -1, elevation = 3", "lvl_1"},
                                 {"  \t", {}, "proceeding with id = -1, elevation = 3", "lvl_1"},
                                 {"NAME",
                                  {"proceeding with field NAME for LayerNames"},
                                  "proceeding with id = 0, elevation = 3",
                                  "lvl_main st"},
                                 {"CODE",
                                  {"proceeding with field CODE for LayerNames"},
                                  "proceeding with id = 1, elevation = 3",
                                  "42"},
                                 {"AREA",
                                  {"proceeding with field AREA for LayerNames"},
                                  "proceeding with id = 2, elevation = 3",
                                  "3"},
                                 {"ELEV",
                                  {"proceeding with field ELEV for LayerNames"},
                                  "proceeding with id = 3, elevation = 3",
                                  "8"},
                                 {" NAME",
                                  {"Id field  NAME not found, using default"},
                                  "proceeding with id = -1, elevation = 3",
                                  "lvl_1"},
                                 {"NAME ",
                                  {"Id field NAME  not found, using default"},
                                  "proceeding with id = -1, elevation = 3",
                                  "lvl_1"},
                                 {"name",
                                  {"Id field name not found, using default"},
                                  "proceeding with id = -1, elevation = 3",
                                  "lvl_1"},
                                 {"ABCDEFGHIJKLMNOPQRS",
                                  {"Id field ABCDEFGHIJKLMNO not found, using default"},
                                  "proceeding with id = -1, elevation = 3",
                                  "lvl_1"},
                                 // The layer search covers every field, also those after ELEV.
                                 {"AFTER",
                                  {"proceeding with field AFTER for LayerNames"},
                                  "proceeding with id = 4, elevation = 3",
                                  "lvl_"}};
  for (const SelectionCase& c : cases) {
    log_.lines.clear();
    Convert(Base(), "", c.layerText);
    Lines expected = c.layerLog;
    expected.insert(expected.end(), listing.begin(), listing.end());
    expected.push_back(c.selection);
    EXPECT_EQ(FieldLog(), expected) << '"' << c.layerText << '"';
    // The check before a run finds missing what the run does not find.
    ConversionOptions options = Options(Base());
    options.layerFieldText = c.layerText;
    const bool notFound = !c.layerLog.empty() && c.layerLog[0].starts_with("Id field");
    EXPECT_EQ(CheckNamedFields(options, false).missing.size(), notFound ? 1u : 0u) << c.layerText;
    Lines entities = EntityLines();
    Lines layers = ValuesAfter(entities, "  8");
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0], c.firstLayer) << '"' << c.layerText << '"';
    // The record without a row: the record-number layer and no elevation.
    EXPECT_EQ(layers[1], "lvl_2") << '"' << c.layerText << '"';
    EXPECT_EQ(ValuesAfter(entities, " 30"), (Lines{"         7.75000", "         0.00000"}));
  }
}

// Whole numbers take a short cut from the field's text to the layer name; it
// must give what reading the number and rounding it gives.
TEST_F(FieldSelection, NamedFieldsThatTheTableLacksAreListedWithTheTablesFields) {
  const struct {
    std::string layer;
    std::string elevation;
    bool elevationNamed;
    std::vector<NamedFieldRole> missing;
  } cases[] = {
      {"", "ELEV", true, {}},
      {"NAME", "HEIGHT", false, {}},  // the default name, not the user's
      {"NAM",
       "HEIGHT",
       true,
       {NamedFieldRole::kLayer, NamedFieldRole::kElevation, NamedFieldRole::kLabel}},
      {"  ", "elev", true, {NamedFieldRole::kElevation}},
  };
  for (const auto& c : cases) {
    ConversionOptions options = Options(Base());
    options.layerFieldText = c.layer;
    options.elevationField = c.elevation;
    options.labelField = c.layer.starts_with("N") ? c.layer : "";
    const NamedFieldCheck check = CheckNamedFields(options, c.elevationNamed);
    std::vector<NamedFieldRole> roles;
    for (const MissingField& field : check.missing) roles.push_back(field.role);
    EXPECT_EQ(roles, c.missing) << c.layer << " " << c.elevation;
    EXPECT_EQ(check.tableFields, (Lines{"NAME", "CODE", "AREA", "ELEV", "AFTER"}));
  }
  // Names decoded from the table's encoding.
  {
    ShapefileBuilder shp(Base("sjis"), SHPT_POINT);
    shp.AddField("\x96\xBC ", FTString, 8);  // 名 and a blank
  }
  ConversionOptions options = Options(Base("sjis"));
  options.layerFieldText = "書籍";
  const NamedFieldCheck check = CheckNamedFields(options, false);
  ASSERT_EQ(check.missing.size(), 1u);
  EXPECT_EQ(check.missing[0].name, "書籍");
  EXPECT_EQ(check.tableFields, Lines{"名"});
}

TEST_F(ConversionFixture, NumericLayerFieldTextGivesTheRoundedNumber) {
  struct Case {
    std::string text;
    std::string layer;
  };
  const Case cases[] = {{"42", "42"},
                        {"   -5", "-5"},
                        {"0042  ", "42"},
                        {"-0", "0"},
                        {"-", "0"},
                        {"", "0"},
                        {"*****", "0"},
                        {"+7", "7"},
                        {"12.5", "13"},
                        {"-12.5", "-13"},
                        {"1e3", "1000"},
                        {"12a", "12"},
                        {"1 2", "1"},
                        {"999999999999999", "999999999999999"},
                        {"-999999999999999", "-999999999999999"},
                        // Sixteen digits and more: a double no longer holds every one.
                        {"9007199254740993", "9007199254740992"},
                        {"0000000000000000007", "7"}};
  {
    ShapefileBuilder shp(Base(), SHPT_POINT);
    const int code = shp.AddField("CODE", FTInteger, 19);
    for (const Case& c : cases) shp.SetRaw(shp.AddPoint(0, 0), code, c.text);
  }
  Convert(Base(), "", "CODE");
  const Lines layers = ValuesAfter(EntityLines(), "  8");
  ASSERT_EQ(layers.size(), std::size(cases));
  for (std::size_t i = 0; i < layers.size(); ++i) {
    EXPECT_EQ(layers[i], cases[i].layer) << '"' << cases[i].text << '"';
  }
}

// A layer value is taken from the record's bytes as shapelib reads the field
// as a string: up to a NUL, without the spaces (and only the spaces) around
// it. A number's text becomes the name its value rounds to, as shapelib
// reads the value; whole numbers are known to need no cleaning. Numbers in
// fields of several widths, left- and right-aligned.
TEST_F(ConversionFixture, LayerValueIsTheFieldAsShapelibReadsIt) {
  const std::string texts[] = {"main st",     "  lead", "trail  ",
                               "\t tab \t  ", "",       "          ",
                               "ab\0cd  x",   "\0abc",  "\xe5\x9c\xb0  ",
                               "x",           "a",      "b",
                               " c ",         "d",      "e",
                               "f",           "g",      "h",
                               "i",           "j",      "k",
                               "l",           "m",      "n"};
  const std::string numbers[] = {" -007",
                                 "12.5",
                                 std::string("1\0"
                                             "9",
                                             3),
                                 " 1e3 ",
                                 "****",
                                 "12a",
                                 "",
                                 "  42",
                                 "-0",
                                 "+8",
                                 "-",
                                 "- 5",
                                 "00",
                                 " -12 ",
                                 "1 2",
                                 "99999",
                                 "-0000000000012",
                                 "1234567890123456",
                                 std::string(" 7\0 x", 5),
                                 "-123456789012345",
                                 "1234567",
                                 "12345678",
                                 "/9:0",
                                 "\xfa"
                                 "9"};
  static_assert(std::size(texts) == std::size(numbers));
  // Each number in each field: cut to the field's width, and padded on the
  // right (left-aligned) or on the left (right-aligned).
  struct NumberField {
    const char* name;
    int width;
    bool rightAligned;
  };
  const NumberField numberFields[] = {{"N6", 6, false},   {"N8", 8, true},   {"N9", 9, true},
                                      {"N12", 12, false}, {"N16", 16, true}, {"N17", 17, true}};
  {
    ShapefileBuilder shp(Base(), SHPT_POINT);
    shp.AddField("A", FTString, 3);
    const int name = shp.AddField("NAME", FTString, 10);
    for (const NumberField& field : numberFields) shp.AddField(field.name, FTInteger, field.width);
    for (int i = 0; i < static_cast<int>(std::size(texts)); ++i) {
      shp.AddPoint(i, i);
      shp.SetRaw(i, name, "?");
    }
  }
  // The fields' bytes as they are, NULs included.
  std::string table = ReadFile(Base() + ".dbf");
  const std::size_t header = 32 + (2 + std::size(numberFields)) * 32 + 1;
  std::size_t recordLength = 1 + 3 + 10;
  for (const NumberField& field : numberFields) recordLength += field.width;
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    std::string row = texts[i];
    row.resize(10, ' ');
    for (const NumberField& field : numberFields) {
      const auto width = static_cast<std::size_t>(field.width);
      std::string value = numbers[i].substr(0, width);
      value = field.rightAligned ? std::string(width - value.size(), ' ') + value
                                 : value + std::string(width - value.size(), ' ');
      row += value;
    }
    table.replace(header + i * recordLength + 1 + 3, row.size(), row);
  }
  WriteFile(Base() + ".dbf", table);

  DBFHandle dbf = DBFOpen((Base() + ".dbf").c_str(), "rb");
  ASSERT_NE(dbf, nullptr);
  AttributeTable attributes(Base());
  AttributeFields names;
  names.SelectAttributeFields(attributes, "NAME", "ELEV", CodePage932Encoding(), log_);
  for (int i = 0; i < static_cast<int>(std::size(texts)); ++i) {
    const RecordLayer name = names.RecordLayerName(i);
    EXPECT_EQ(name.kind, RecordLayer::Kind::kName) << i;
    EXPECT_EQ(name.text, "lvl_" + std::string(DBFReadStringAttribute(dbf, i, 1))) << i;
  }
  for (int f = 0; f < static_cast<int>(std::size(numberFields)); ++f) {
    AttributeFields codes;
    codes.SelectAttributeFields(attributes, numberFields[f].name, "ELEV", CodePage932Encoding(),
                                log_);
    for (int i = 0; i < static_cast<int>(std::size(texts)); ++i) {
      // A whole number's name comes straight from the field, known to be plain.
      const RecordLayer code = codes.RecordLayerName(i);
      ASSERT_NE(code.kind, RecordLayer::Kind::kRecordNumber) << numberFields[f].name << ' ' << i;
      const struct {
        std::string_view name;
        bool plain;
      } layer{code.text, code.kind == RecordLayer::Kind::kPlainName};
      const double value = DBFReadDoubleAttribute(dbf, i, 2 + f);
      EXPECT_EQ(Trim(layer.name), Trim(FormatFixed(value, 0, 20, true)))
          << numberFields[f].name << ' ' << i;
      EXPECT_EQ(layer.plain, layer.name.find(' ') == std::string::npos)
          << numberFields[f].name << ' ' << i;
    }
  }
  DBFClose(dbf);
}

TEST_F(ConversionFixture, ElevationFieldIsTheFirstFieldNamedExactlyELEV) {
  struct Case {
    std::vector<std::string> fields;
    Lines listing;
    int elevation;
  };
  const Case cases[] = {
      {{"A", "ELEV", "B"}, {"0：A", "1：ELEV"}, 1},
      {{"elev", "ELEVATION", "XELEV"}, {"0：elev", "1：ELEVATION", "2：XELEV"}, -1},
      {{}, {}, -1}};
  int n = 0;
  for (const Case& c : cases) {
    const std::string base = Base("t" + std::to_string(n++));
    {
      ShapefileBuilder shp(base, SHPT_POINT);
      for (const std::string& f : c.fields) shp.AddField(f, FTDouble, 8, 1);
      shp.AddPoint(0, 0);
      for (int i = 0; i < static_cast<int>(c.fields.size()); ++i) shp.SetDouble(0, i, 1.5);
    }
    log_.lines.clear();
    Convert(base, "", "X");
    Lines expected = {"Id field X not found, using default"};
    expected.insert(expected.end(), c.listing.begin(), c.listing.end());
    expected.push_back("proceeding with id = -1, elevation = " + std::to_string(c.elevation));
    EXPECT_EQ(FieldLog(), expected);
  }
}

TEST_F(ConversionFixture, ElevationFieldOfDateLogicalOrMemoTypeIsAbsentToCheckAndRun) {
  // As a number each would give a Z: 20240131, 0 or the memo's block number.
  const struct {
    char type;
    int width;
    const char* value;
  } cases[] = {{'D', 8, "20240131"}, {'L', 1, "T"}, {'M', 10, "        17"}};
  for (const auto& c : cases) {
    const std::string base = Base(std::string("t") + c.type);
    {
      ShapefileBuilder shp(base, SHPT_POINTZ);
      shp.AddNativeField("ELEV", c.type, c.width);
      shp.AddField("B", FTDouble, 8, 1);
      shp.AddPoint(1, 2);
      shp.SetString(0, 0, c.value);
    }
    log_.lines.clear();
    Convert(base);
    EXPECT_EQ(FieldLog(), (Lines{"0：ELEV", "1：B", "proceeding with id = -1, elevation = -1"}))
        << c.type;
    EXPECT_EQ(ValuesAfter(EntityLines(), " 30"), (Lines{"         0.00000"})) << c.type;
    // The check before a run selects as the run does: the field is there,
    // but gives no elevation.
    ConversionOptions options = Options(base);
    const NamedFieldCheck check = CheckNamedFields(options, true);
    ASSERT_EQ(check.missing.size(), 1u) << c.type;
    EXPECT_EQ(check.missing[0].role, NamedFieldRole::kElevation);
    EXPECT_TRUE(check.missing[0].unusable);
    options.elevationField = "B";
    EXPECT_TRUE(CheckNamedFields(options, true).missing.empty()) << c.type;
  }
}

// Logicals and dates name their layers as text, with the prefix: a
// logical's letter as the table holds it (read as a number every one was 0,
// layer 0), a date as YYYY-MM-DD (not the number 20240131).
TEST_F(ConversionFixture, LogicalAndDateLayerFieldsGiveTextLayers) {
  const struct {
    char type;
    int width;
    Lines values;
    Lines layers;
  } cases[] = {
      {'L', 1, {"T", "N", "?", " ", "F"}, {"lvl_T", "lvl_N", "lvl_?", "lvl_", "lvl_F"}},
      {'D',
       8,
       {"20240131", "19991231", "        ", "2024013x"},
       {"lvl_2024-01-31", "lvl_1999-12-31", "lvl_", "lvl_2024013x"}},
  };
  for (const auto& c : cases) {
    const std::string base = Base(std::string("t") + c.type);
    {
      ShapefileBuilder shp(base, SHPT_POINT);
      shp.AddNativeField("V", c.type, c.width);
      for (const std::string& value : c.values) shp.SetRaw(shp.AddPoint(0, 0), 0, value);
    }
    Convert(base, "", "V");
    // "?" is refused in a layer name.
    Lines expected = c.layers;
    for (std::string& layer : expected) std::replace(layer.begin(), layer.end(), '?', '_');
    EXPECT_EQ(ValuesAfter(EntityLines(), "  8"), expected) << c.type;
    expected.insert(expected.begin(), "0");
    EXPECT_EQ(DeclaredLayers(), expected) << c.type;
  }
}

// Layers whose names differ in letter case alone are one to AutoCAD: the
// layer table declares it once, and every entity and label on it is written
// in the spelling that came first, so that readers that compare exactly
// agree.
TEST_F(ConversionFixture, NamesThatDifferInLetterCaseAloneAreOneLayer) {
  {
    ShapefileBuilder shp(Base(), SHPT_POINT);
    const int name = shp.AddField("NAME", FTString, 12);
    for (const char* value : {"ma_kovec", "Ma_kovec", "x", "MA_KOVEC"}) {
      shp.SetString(shp.AddPoint(0, 0), name, value);
    }
  }
  ConversionOptions options = Options(Base());
  options.layerFieldText = "NAME";
  options.labelField = "NAME";
  options.labelLayer = "LVL_X";
  ConvertShapefile(options, log_);
  EXPECT_EQ(DeclaredLayers(), (Lines{"0", "lvl_ma_kovec", "lvl_x"}));
  EXPECT_EQ(ValuesAfter(EntityLines(), "  8"),
            (Lines{"lvl_ma_kovec", "lvl_x", "lvl_ma_kovec", "lvl_x", "lvl_x", "lvl_x",
                   "lvl_ma_kovec", "lvl_x"}));
}

TEST_F(ConversionFixture, NumericLayerValuesRoundHalfAwayFromZero) {
  {
    ShapefileBuilder shp(Base(), SHPT_POINT);
    int v = shp.AddField("V", FTDouble, 12, 2);
    const double values[] = {2.5, -2.5, 0.5, 0.4, -0.4, 1234567.0};
    for (int i = 0; i < 6; ++i) {
      shp.AddPoint(i, i);
      shp.SetDouble(i, v, values[i]);
    }
  }
  Convert(Base(), "", "V");
  EXPECT_EQ(ValuesAfter(EntityLines(), "  8"), (Lines{"3", "-3", "1", "0", "0", "1234567"}));
}

}  // namespace
}  // namespace dravik::test
