/*
 * Writes small drawings through DxfFile and compares the file read back, line by line, with the
 * lines expected of it. A test opens the file, writes the header, the entities and mostly the
 * trailer, closes it and only then reads it. Entities take a detour: DxfEntityText builds their
 * lines in a TextBuffer, which DxfFile receives as one block. The fixture holds one DxfFile and
 * one path, so tests that loop also show that the same object can write a fresh drawing after each
 * close.
 */
#include "dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dxf/DxfEntityText.h"
#include "rtl/TextBuffer.h"
#include "rtl/TextFileWriter.h"

#include "tests/support/ExpectedDxf.h"
#include "tests/support/ProcessGuards.h"
#include "tests/support/TempDir.h"

namespace dravik {
namespace {

using test::Concat;
using test::CrLfLines;
using test::Lines;
using test::ReadFile;
using test::TempDir;

const Lines& kTrailer = test::kExpectedTrailer;

// The maximum comes before the minimum here, the reverse of the {minX, minY, maxX, maxY} given to
// WriteDxfHeader. Numbers are passed as finished text, 16 characters wide with five decimals, so
// that padding is compared too.
Lines Header(const char* maxX, const char* maxY, const char* minX, const char* minY,
             const test::ExpectedView& view, const char* codePage = "ANSI_932") {
  return test::ExpectedHeader(maxX, maxY, minX, minY, view, codePage);
}

// GoogleTest builds a new fixture for each test, so a text encoding set in one test does not carry
// over to the next. dir_ is declared before dxf_ and so outlives it: the DxfFile is destroyed
// while its folder object still exists.
class DxfFileTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir_ / "out.dxf"; }
  // Call this after CloseDxfFile, since until then lines may still be waiting in the output
  // buffer.
  Lines Written() const { return CrLfLines(ReadFile(Path())); }

  // One record's entity as a run writes it: built by the drawing's own
  // DxfEntityText, every vertex with Z `z`, and handed over in one block.
  void WriteEntity(int type, std::string_view layer,
                   std::initializer_list<std::pair<double, double>> vertices, double z) {
    DxfEntityText text = dxf_.NewEntityText();
    TextBuffer lines;
    // The layer has to be set first, because the start, each vertex and the SEQEND all repeat it.
    text.UseLayer(layer);
    text.EntityStart(lines, type);
    for (auto [x, y] : vertices) text.Vertex(lines, type, x, y, z);
    text.SeqEnd(lines, type);
    dxf_.WriteEntities(lines.View());
  }

  TempDir dir_;
  DxfFile dxf_;
};

// The view takes in the extents on a window 1.5 times as wide as high, with
// a margin of 5 %: here 10 / 1.5 * 1.05 = 7 high about (5, 7.5), the target
// (-0.125, 2) plus the centre (5.125, 5.5) given in display coordinates.
TEST_F(DxfFileTest, FileWithoutEntitiesHasItsHeaderAndTrailer) {
  dxf_.OpenDxfFile(Path());
  dxf_.WriteDxfHeader({0, 5, 10, 10});
  dxf_.WriteDxfTrailer();
  EXPECT_EQ(dxf_.CloseDxfFile(), 0);
  Lines expected =
      Concat({Header("        10.00000", "        10.00000", "         0.00000", "         5.00000",
                     {"         5.12500", "         5.50000", "        -0.12500",
                      "         2.00000", "         7.00000"}),
              kTrailer});
  EXPECT_EQ(expected.size(), test::kEmptyDrawingLineCount);
  EXPECT_EQ(Written(), expected);
}

// A polygon of one part with four vertices, layer "lvl_1" padded to 24.
TEST_F(DxfFileTest, PolygonWorkedExample) {
  const std::string layer = "lvl_1" + std::string(19, ' ');
  dxf_.OpenDxfFile(Path());
  dxf_.WriteDxfHeader({0, 0, 10, 10});
  // Type 5 carries no elevation, so the Z of 99 must not show up: each vertex is expected to say
  // "0.0".
  WriteEntity(5, layer, {{0.0, 0.0}, {0.0, 10.0}, {10.0, 10.0}, {0.0, 0.0}}, 99.0);
  dxf_.WriteDxfTrailer();
  EXPECT_EQ(dxf_.CloseDxfFile(), 0);

  const char* zero = "         0.00000";
  const char* ten = "        10.00000";
  auto vertex = [](const char* x, const char* y) {
    return Lines{"  0", "VERTEX", "  8", "lvl_1", " 10", x, " 20", y, " 30", "0.0"};
  };
  // The extents are square, so their height of 10 outweighs 10 / 1.5 = 6.67 and the view is 10 *
  // 1.05 = 10.5 high. Target and centre again add up to the middle: -1.4375 + 6.4375 = 5 and
  // -0.125 + 5.125 = 5.
  Lines expected =
      Concat({Header(ten, ten, zero, zero,
                     {"         6.43750", "         5.12500", "        -1.43750",
                      "        -0.12500", "        10.50000"}),
              {"  0", "POLYLINE", "  8", "lvl_1", "  6", "CONTINUOUS", " 66", "1", " 70", "1"},
              vertex(zero, zero),
              vertex(zero, ten),
              vertex(ten, ten),
              vertex(zero, zero),
              {"  0", "SEQEND", "  8", "lvl_1"},
              kTrailer});
  // 10 lines start the polyline, 4 vertices take 10 each, the SEQEND takes 4 and the trailer 4: 10
  // + 40 + 4 + 4 = 58.
  EXPECT_EQ(expected.size(), test::kHeaderLineCount + 58);
  EXPECT_EQ(Written(), expected);
}

// A point Z record at (1000.5, -2000.25) with elevation 12.5; without Z the
// same record has "0.0".
TEST_F(DxfFileTest, PointWorkedExample) {
  for (int type : {11, 1}) {
    const std::string layer = "lvl_1" + std::string(19, ' ');
    dxf_.OpenDxfFile(Path());
    dxf_.WriteDxfHeader({1000.5, -2000.25, 1000.5, -2000.25});
    WriteEntity(type, layer, {{1000.5, -2000.25}}, 12.5);
    dxf_.WriteDxfTrailer();
    EXPECT_EQ(dxf_.CloseDxfFile(), 0);
    const char* x = "      1000.50000";
    const char* y = "     -2000.25000";
    // Extents of a single point have no size to derive a view from, so its height is 1. Target
    // plus centre give the point itself: 499.875 + 500.625 = 1000.5 and -1000.375 - 999.875 =
    // -2000.25.
    const test::ExpectedView view = {"       500.62500", "      -999.87500", "       499.87500",
                                     "     -1000.37500", "         1.00000"};
    Lines expected = Concat({test::ExpectedPointHeader(x, y, view),
                             {"  0", "POINT", "  8", "lvl_1", " 10", x, " 20", y, " 30",
                              type == 11 ? "        12.50000" : "0.0"},
                             kTrailer});
    EXPECT_EQ(expected.size(), test::kHeaderLineCount + 14);
    EXPECT_EQ(Written(), expected) << "type " << type;
  }
}

TEST_F(DxfFileTest, ZIsWrittenForElevationTypesOnly) {
  const int elevationTypes[] = {11, 13, 15, 18, 21, 23, 25, 28};
  // The list mixes the elevation types with others, among them 99 and -1; these too must give an
  // entity with a Z line, holding "0.0".
  for (int type : {0, 1, 3, 5, 8, 11, 13, 15, 18, 21, 23, 25, 28, 31, 99, -1}) {
    dxf_.OpenDxfFile(Path());
    dxf_.WriteDxfHeader({0, 0, 0, 0});
    WriteEntity(type, "L", {{1, 2}}, 12.5);
    dxf_.WriteDxfTrailer();
    EXPECT_EQ(dxf_.CloseDxfFile(), 0);
    Lines entity = test::EntityLinesOf(Written());
    bool hasZ = std::find(std::begin(elevationTypes), std::end(elevationTypes), type) !=
                std::end(elevationTypes);
    // Group codes and values alternate, so the value stands on the line after " 30". The assertion
    // below keeps z + 1 from running past the end when no such line exists.
    auto z = std::find(entity.begin(), entity.end(), " 30");
    ASSERT_NE(z, entity.end()) << type;
    EXPECT_EQ(*(z + 1), hasZ ? "        12.50000" : "0.0") << type;
  }
}

// Each vertex of a multi-point record is a POINT of its own; a DXF POINT has
// exactly one location.
TEST_F(DxfFileTest, SeveralVerticesOfAPointTypeGiveOnePointEach) {
  dxf_.OpenDxfFile(Path());
  dxf_.WriteDxfHeader({0, 0, 0, 0});
  WriteEntity(18, "M ", {{1, 2}, {3, 4}}, 7);
  dxf_.WriteDxfTrailer();
  EXPECT_EQ(dxf_.CloseDxfFile(), 0);
  // Twenty lines and no more: for this type neither EntityStart nor SeqEnd may add any, as a POINT
  // has no sequence to open or close.
  const Lines expected = {"  0", "POINT",
                          "  8", "M",
                          " 10", "         1.00000",
                          " 20", "         2.00000",
                          " 30", "         7.00000",
                          "  0", "POINT",
                          "  8", "M",
                          " 10", "         3.00000",
                          " 20", "         4.00000",
                          " 30", "         7.00000"};
  EXPECT_EQ(test::EntityLinesOf(Written()), expected);
}

TEST_F(DxfFileTest, LayerNamesAreTrimmedAndKeepTheirLinesWhole) {
  // Blanks and line breaks at the ends are dropped, while inside a name each control character
  // becomes its own underscore: "\r\n" gives two, "\n" gives one.
  const std::pair<std::string, std::string> cases[] = {
      {"  ROADS   ", "ROADS"},
      {"\tA B\r\n", "A B"},
      {"     ", "0"},                              // a blank name is layer 0
      {"\x81\x40X\x81\x40", "\x81\x40X\x81\x40"},  // ideographic blanks stay
      {"lvl_a\r\nb", "lvl_a__b"},                  // a line break inside never splits a line
      {"lvl_a\nb", "lvl_a_b"}};
  for (const auto& [given, written] : cases) {
    dxf_.OpenDxfFile(Path());
    WriteEntity(3, given, {{0, 0}}, 0);
    EXPECT_EQ(dxf_.CloseDxfFile(), 0);
    Lines lines = Written();
    // Without header and trailer the entity is the whole file: 8 lines start the polyline, 10 make
    // the vertex and 4 the SEQEND. The layer name is the fourth line of each part, hence indexes
    // 3, 8 + 3 = 11 and 18 + 3 = 21.
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(lines[3], written);
    EXPECT_EQ(lines[11], written);
    EXPECT_EQ(lines[21], written);  // the SEQEND is on the polyline's layer
  }
}

// Enough layer entries to fill the output buffer several times, each whole,
// and a name longer than the buffer itself.
TEST_F(DxfFileTest, LayerTableEntriesStayWholeAcrossTheOutputBuffer) {
  struct Names : DxfLayerNames {
    std::vector<std::string> names;
    std::size_t Count() const override { return names.size(); }
    // The view points into the stored string, so names must not change while the header is being
    // written.
    std::string_view Name(std::size_t index) const override { return names[index]; }
  } layers;
  for (int i = 1; i <= 10000; ++i) layers.names.push_back("lvl_" + std::to_string(i));
  layers.names.push_back(std::string(TextFileWriter::kBufferSize + 10, 'L'));
  dxf_.OpenDxfFile(Path());
  dxf_.WriteDxfHeader({0, 0, 0, 0}, &layers, false);
  dxf_.WriteDxfTrailer();
  EXPECT_EQ(dxf_.CloseDxfFile(), 0);
  const Lines lines = Written();
  // Layer 0 is already part of the empty drawing's line count, so just the 10000 short names and
  // the long one add entries.
  ASSERT_EQ(lines.size(), test::kEmptyDrawingLineCount + 10001 * test::kLayerEntryLineCount);
  const auto table = std::find(lines.begin(), lines.end(), "LAYER");
  ASSERT_NE(table, lines.end());
  // The declared count does include layer 0: 1 + 10000 + 1 = 10002.
  EXPECT_EQ(table[2], "10002");
  Lines expected;
  for (const std::string& name :
       {std::string("0"), layers.names[0], layers.names[4999], layers.names[10000]}) {
    const Lines entry = test::ExpectedLayer(name, 7);
    expected.insert(expected.end(), entry.begin(), entry.end());
  }
  Lines written;
  // Entry 0 is layer 0, so entry n is names[n - 1]: 5000 is names[4999], and 10001 is the name
  // longer than the buffer. These match the names picked for `expected`.
  for (const std::size_t entry : {0u, 1u, 5000u, 10001u}) {
    // Skips "LAYER", " 70" and the count, three lines in all, to reach the first entry.
    const auto at = table + 3 + static_cast<std::ptrdiff_t>(entry * test::kLayerEntryLineCount);
    written.insert(written.end(), at, at + test::kLayerEntryLineCount);
  }
  EXPECT_EQ(written, expected);
}

// The table's encoding chooses the declared code page and the layer names'
// bytes, the SEQEND's included.
TEST_F(DxfFileTest, TextEncodingChoosesTheCodePageAndTheLayerBytes) {
  // The encoding is set before the file is opened and before WriteEntity asks for its
  // DxfEntityText, so header and entities agree on it.
  dxf_.UseTextEncoding(*RecogniseTextEncoding("ISO 8859-1"));
  dxf_.OpenDxfFile(Path());
  dxf_.WriteDxfHeader({0, 0, 0, 0});
  WriteEntity(3, "lvl_caf\xE9/\x85", {{0, 0}}, 0);
  dxf_.WriteDxfTrailer();
  EXPECT_EQ(dxf_.CloseDxfFile(), 0);
  const Lines lines = Written();
  const char* zero = "         0.00000";
  ASSERT_GE(lines.size(), test::kHeaderLineCount);
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + test::kHeaderLineCount),
            test::ExpectedPointHeader(zero, zero,
                                      {"         0.37500", "         0.25000", "        -0.37500",
                                       "        -0.25000", "         1.00000"},
                                      "ANSI_1252"));
  // Byte E9 is the same letter in both code pages and is kept. Byte 85 is the control character
  // U+0085 in ISO 8859-1 but a printable one in Windows-1252, so it is spelled out by its code
  // point; "/" is refused in layer names. The three copies belong to the POLYLINE, its VERTEX and
  // the SEQEND.
  EXPECT_EQ(test::ValuesAfter(test::EntityLinesOf(lines), "  8"), Lines(3, "lvl_caf\xE9_U+0085"));
}

TEST_F(DxfFileTest, NumbersUseAFullStopWhateverTheLocale) {
  {
    // The locale object lives to the end of this block, so the numbers are formatted and the file
    // is closed under a decimal comma. Where neither locale is installed the test is skipped, as
    // it would prove nothing.
    const test::ScopedLocale comma(LC_NUMERIC, {"de_DE.UTF-8", "fr_FR.UTF-8"});
    if (!comma.Applied()) GTEST_SKIP() << "no locale with a decimal comma installed";
    dxf_.OpenDxfFile(Path());
    dxf_.WriteDxfHeader({0.5, -1.25, 2, 3});
    EXPECT_EQ(dxf_.CloseDxfFile(), 0);
  }
  const Lines lines = Written();
  // These are the minimum X and Y of the extents; a number that followed the locale would read
  // "0,50000" here.
  EXPECT_EQ(test::LineAt(lines, 21), "         0.50000");
  EXPECT_EQ(test::LineAt(lines, 23), "        -1.25000");
}

}  // namespace
}  // namespace dravik
