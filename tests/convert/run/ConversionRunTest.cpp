/*
 * Runs whole conversions from shapefile to drawing and compares what comes out. A test writes its
 * input with ShapefileBuilder in an inner scope, so the builder is gone before Convert reads the
 * files, or it takes a ready file from the test data. It then checks up to three outputs: the DXF
 * text, the trace file with its line for each record, and the messages gathered in log_. The
 * drawing is compared either line by line or through extracts: the sequence of entity kinds, or
 * the values that follow one group code. Log lines pile up over the conversions of one test, so
 * tests that look at a line by its index clear them first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/convert/ConversionFixture.h"
#include "tests/support/ExpectedDxf.h"

namespace dravik::test {
namespace {

using ConversionRun = ConversionFixture;

TEST_F(ConversionRun, ShapefileWithoutRecords) {
  { ShapefileBuilder shp(Base(), SHPT_ARC); }
  Convert(Base() + ".shp");
  // An empty file still reports its bounds, as four zeros padded to equal width.
  const std::string zeros =
      "          0.00000           0.00000           0.00000           0.00000";
  // With no attribute fields, both the layer field id and the elevation field are logged as -1,
  // and no field list comes between the type and the last line.
  EXPECT_EQ(log_.lines, (Lines{"最小：" + zeros, "最大：" + zeros, "オブジェクト数： 0",
                               "タイプ：Arc", "proceeding with id = -1, elevation = -1"}));
  const char* zero = "         0.00000";
  // The view is half the coordinate plus and minus 0.375 in x and 0.25 in y. Here the coordinates
  // are zero, so the margins stand alone; the next test shows them around a real point.
  const ExpectedView view = {"         0.37500", "         0.25000", "        -0.37500",
                             "        -0.25000", "         1.00000"};
  // The trailer follows the header directly, since no record means no entity.
  Lines expected = Concat({ExpectedPointHeader(zero, zero, view), kExpectedTrailer});
  EXPECT_EQ(DxfLines(), expected);
  // The trace file is created even when there is nothing to put in it, so its presence and its
  // emptiness are checked apart.
  EXPECT_TRUE(FileExists(TracePath()));
  EXPECT_EQ(ReadFile(TracePath()), "");
}

TEST_F(ConversionRun, PointZWithLayerAndElevationFieldsByteForByte) {
  {
    ShapefileBuilder shp(Base(), SHPT_POINTZ);
    int name = shp.AddField("NAME", FTString, 10);
    int elev = shp.AddField("ELEV", FTDouble, 10, 2);
    int r = shp.AddPoint(1000.5, -2000.25, 77);  // the shape's own Z is not used
    shp.SetString(r, name, "roads");
    shp.SetDouble(r, elev, 12.5);
  }
  // The separator changes the decimal sign in the log only: the bounds below read 1000,50000 while
  // the drawing keeps 1000.50000.
  log_.separator = ",";
  Convert(Base() + ".shp", "", "NAME");
  // The bounds in the log still carry the shape's Z of 77. The drawing below has 12.5 from ELEV
  // instead, so the two must not be taken from the same source.
  EXPECT_EQ(
      log_.lines,
      (Lines{"最小：       1000,50000       -2000,25000          77,00000           0,00000",
             "最大：       1000,50000       -2000,25000          77,00000           0,00000",
             "オブジェクト数： 1", "タイプ：PointZ", "proceeding with field NAME for LayerNames",
             "0：NAME", "1：ELEV", "proceeding with id = 0, elevation = 1"}));
  const char* x = "      1000.50000";
  const char* y = "     -2000.25000";
  // For x = 1000.5 the half is 500.25, which gives 500.625 and 499.875 with the margin of 0.375.
  // For y = -2000.25 the half is -1000.125, which gives -999.875 and -1000.375 with 0.25.
  const ExpectedView view = {"       500.62500", "      -999.87500", "       499.87500",
                             "     -1000.37500", "         1.00000"};
  Lines header = ExpectedHeader(x, y, x, y, view, "ANSI_932", {ExpectedLayer("lvl_roads", 1)});
  Lines expected =
      Concat({header,
              {"  0", "POINT", "  8", "lvl_roads", " 10", x, " 20", y, " 30", "        12.50000"},
              kExpectedTrailer});
  EXPECT_EQ(DxfLines(), expected);
  EXPECT_EQ(TraceLines(), (Lines{"recNum=0 nVertices=1 nParts=0 Start=-1"}));
}

// One row of the table below. For the single point types the signature covers both records
// together; for the others it covers one record and is repeated for the second.
struct TypeCase {
  int type;
  const char* signature;
  bool writesElevation;
};

// Two records of each type, three vertices each; lines and polygons in two
// parts (0 and 2), the others without parts.
TEST_F(ConversionRun, EveryShapeTypeGivesItsEntities) {
  // Three vertices split at 0 and 2 give a polyline of two vertices and one of a single vertex.
  // Multipatch is given the same parts but comes out as plain points without elevation.
  const TypeCase cases[] = {
      {SHPT_POINT, "POINT POINT", false},
      {SHPT_POINTZ, "POINT POINT", true},
      {SHPT_POINTM, "POINT POINT", true},
      {SHPT_ARC, "POLYLINE VERTEX VERTEX SEQEND POLYLINE VERTEX SEQEND", false},
      {SHPT_ARCZ, "POLYLINE VERTEX VERTEX SEQEND POLYLINE VERTEX SEQEND", true},
      {SHPT_ARCM, "POLYLINE VERTEX VERTEX SEQEND POLYLINE VERTEX SEQEND", true},
      {SHPT_POLYGON, "POLYLINE VERTEX VERTEX SEQEND POLYLINE VERTEX SEQEND", false},
      {SHPT_POLYGONZ, "POLYLINE VERTEX VERTEX SEQEND POLYLINE VERTEX SEQEND", true},
      {SHPT_POLYGONM, "POLYLINE VERTEX VERTEX SEQEND POLYLINE VERTEX SEQEND", true},
      {SHPT_MULTIPOINT, "POINT POINT POINT", false},
      {SHPT_MULTIPOINTZ, "POINT POINT POINT", true},
      {SHPT_MULTIPOINTM, "POINT POINT POINT", true},
      {SHPT_MULTIPATCH, "POINT POINT POINT", false}};
  for (const TypeCase& c : cases) {
    const std::string base = Base("type" + std::to_string(c.type));
    const bool single = c.type == SHPT_POINT || c.type == SHPT_POINTZ || c.type == SHPT_POINTM;
    // Multipatch counts as having parts here, so it also goes through the flag and trace checks at
    // the end of the loop.
    const bool parts = !single && c.type != SHPT_MULTIPOINT && c.type != SHPT_MULTIPOINTZ &&
                       c.type != SHPT_MULTIPOINTM;
    {
      ShapefileBuilder shp(base, c.type);
      int elev = shp.AddField("ELEV", FTDouble, 10, 2);
      for (int r = 0; r < 2; ++r) {
        if (single) {
          shp.AddPoint(r, r);
        } else {
          shp.AddShape(parts ? std::vector<int>{0, 2} : std::vector<int>{},
                       {{0, 0}, {1, 1}, {2, 2}});
        }
        shp.SetDouble(r, elev, 12.5);
      }
    }
    Convert(base);
    Lines entities = EntityLines();
    const std::string perRecord = c.signature;
    EXPECT_EQ(Signature(entities), single ? perRecord : perRecord + " " + perRecord) << c.type;
    // Without elevation the Z is the bare text 0.0, not a padded number with five decimals, so the
    // comparison is on text rather than on value.
    for (const std::string& z : ValuesAfter(entities, " 30")) {
      EXPECT_EQ(z, c.writesElevation ? "        12.50000" : "0.0") << c.type;
    }
    // With no layer field chosen, the layer is named after the record number counted from 1.
    EXPECT_EQ(LineAt(ValuesAfter(entities, "  8"), 0), "lvl_1") << c.type;
    if (parts) {
      // Polylines with Z are 3D polylines (flag 8, closed 9), their vertices
      // flagged 32; others only say whether they are closed.
      const bool polygon = c.type % 10 == 5;
      const std::string head = polygon ? "9" : "8";
      // One record gives five flags: head and two vertices for the first part, head and one vertex
      // for the second. SEQEND carries none.
      const Lines record3d = {head, "32", "32", head, "32"};
      const Lines flags = c.writesElevation ? Concat({record3d, record3d})
                          : polygon         ? Lines{"1", "1", "1", "1"}
                                            : Lines{};
      EXPECT_EQ(ValuesAfter(entities, " 70"), flags) << c.type;
      // Start is where the second part begins, and -1 when a record has fewer than two parts.
      EXPECT_EQ(LineAt(TraceLines(), 1), "recNum=1 nVertices=3 nParts=2 Start=2");
    }
  }
}

TEST_F(ConversionRun, PartsSplitPolylinesAndEveryVertexOfARecordSharesLayerAndZ) {
  {
    ShapefileBuilder shp(Base(), SHPT_ARCZ);
    int elev = shp.AddField("ELEV", FTDouble, 10, 2);
    shp.AddShape({0, 3}, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}});
    shp.SetDouble(0, elev, -3.25);
    shp.AddShape({0}, {{5, 5}, {6, 6}});
    shp.SetDouble(1, elev, 4);
  }
  Convert(Base());
  Lines entities = EntityLines();
  EXPECT_EQ(Signature(entities),
            "POLYLINE VERTEX VERTEX VERTEX SEQEND POLYLINE VERTEX VERTEX SEQEND "
            "POLYLINE VERTEX VERTEX SEQEND");
  // Group 8 stands on POLYLINE, VERTEX and SEQEND alike: record 0 has two heads, five vertices and
  // two ends, hence nine times lvl_1, and record 1 has four.
  EXPECT_EQ(ValuesAfter(entities, "  8"),
            (Lines{"lvl_1", "lvl_1", "lvl_1", "lvl_1", "lvl_1", "lvl_1", "lvl_1", "lvl_1", "lvl_1",
                   "lvl_2", "lvl_2", "lvl_2", "lvl_2"}));
  // Only vertices carry group 30, so there are five values for the first record and two for the
  // second.
  EXPECT_EQ(ValuesAfter(entities, " 30"),
            (Lines{"        -3.25000", "        -3.25000", "        -3.25000", "        -3.25000",
                   "        -3.25000", "         4.00000", "         4.00000"}));
  EXPECT_EQ(TraceLines(), (Lines{"recNum=0 nVertices=5 nParts=2 Start=3",
                                 "recNum=1 nVertices=2 nParts=1 Start=-1"}));
}

// A record far longer than a batch is formatted a stretch at a time: parts
// that begin, end or straddle where one stretch meets the next keep their
// vertices, in order.
TEST_F(ConversionRun, LongRecordKeepsItsPartsAcrossBatches) {
  constexpr int kVertices = 40000;
  {
    ShapefileBuilder shp(Base(), SHPT_ARC);
    std::vector<Vertex> line;
    for (int v = 0; v < kVertices; ++v) line.push_back({static_cast<double>(v), 0});
    // The part of two holds vertices 16383 and 16384, and the last part begins at 32768, twice
    // 16384. The lengths are 16383, 16385 - 16383 = 2, 32768 - 16385 = 16383 and 40000 - 32768 =
    // 7232.
    shp.AddShape({0, 16383, 16385, 32768}, line);
    // The second record carries x on from 40000, so over the whole drawing each x equals its
    // position and one loop can find a lost, doubled or swapped vertex.
    shp.AddShape({0}, {{kVertices, 1}, {kVertices + 1, 1}});
  }
  Convert(Base());
  const Lines entities = EntityLines();
  std::vector<int> polylineVertices;
  for (const std::string& kind : ValuesAfter(entities, "  0")) {
    // Each head opens a new count and the vertices after it add to the last one, so a head missing
    // or repeated at a batch edge changes the list.
    if (kind == "POLYLINE") polylineVertices.push_back(0);
    if (kind == "VERTEX" && !polylineVertices.empty()) ++polylineVertices.back();
  }
  EXPECT_EQ(polylineVertices, (std::vector<int>{16383, 2, 16383, 7232, 2}));
  const Lines xs = ValuesAfter(entities, " 10");
  ASSERT_EQ(xs.size(), static_cast<std::size_t>(kVertices + 2));
  for (int v = 0; v < kVertices + 2; ++v) {
    ASSERT_EQ(std::stod(xs[static_cast<std::size_t>(v)]), v) << v;
  }
  EXPECT_EQ(TraceLines(), (Lines{"recNum=0 nVertices=40000 nParts=4 Start=16383",
                                 "recNum=1 nVertices=2 nParts=1 Start=-1"}));
}

// Points go into batches as runs of records; each keeps its own layer and
// elevation, across batches and around a record that is no point.
TEST_F(ConversionRun, EveryPointKeepsItsLayerAndElevationAcrossBatches) {
  constexpr int kRecords = 9000;  // more than two batches
  constexpr int kNull = 5000;
  {
    ShapefileBuilder shp(Base(), SHPT_POINTZ);
    const int name = shp.AddField("NAME", FTString, 10);
    const int elev = shp.AddField("ELEV", FTDouble, 10, 2);
    for (int k = 0; k < kRecords; ++k) {
      // The null record gets attributes too; they must not slip onto the point that follows it.
      const int r = k == kNull ? shp.AddNull() : shp.AddPoint(k, -k);
      // The layer changes at every record while the elevation holds for 700, so a run may share
      // its elevation but not its layer.
      shp.SetString(r, name, "n" + std::to_string(k % 13));
      shp.SetDouble(r, elev, (k / 700) * 1.5);  // the same in runs of 700
    }
  }
  Convert(Base(), "", "NAME");
  const Lines entities = EntityLines();
  const Lines layers = ValuesAfter(entities, "  8");
  const Lines xs = ValuesAfter(entities, " 10");
  const Lines zs = ValuesAfter(entities, " 30");
  ASSERT_EQ(layers.size(), static_cast<std::size_t>(kRecords - 1));
  ASSERT_EQ(zs.size(), layers.size());
  // The entity index falls one behind the record number after the null: record 5001 is entity
  // 5000.
  for (int k = 0, entity = 0; k < kRecords; ++k) {
    if (k == kNull) continue;
    const auto e = static_cast<std::size_t>(entity++);
    ASSERT_EQ(layers[e], "lvl_n" + std::to_string(k % 13)) << k;
    ASSERT_EQ(std::stod(xs[e]), k) << k;
    ASSERT_EQ(std::stod(zs[e]), (k / 700) * 1.5) << k;
  }
  const Lines trace = TraceLines();
  ASSERT_EQ(trace.size(), static_cast<std::size_t>(kRecords));
  EXPECT_EQ(trace[kNull], "recNum=5000 nVertices=0 nParts=0 Start=-1");
  EXPECT_EQ(trace[kRecords - 1], "recNum=8999 nVertices=1 nParts=0 Start=-1");
}

// A table large enough that its two halves are read apart before anything
// is written: the layer table must be the one a single pass makes, each name
// once in the order it first comes, whichever half it comes in.
TEST_F(ConversionRun, LargeTableDeclaresTheSameLayersReadInOneOrTwoParts) {
  constexpr int kRecords = 70000;
  {
    ShapefileBuilder shp(Base(), SHPT_POINT);
    const int code = shp.AddField("CODE", FTDouble, 12, 1);
    for (int k = 0; k < kRecords; ++k) {
      const int r = shp.AddPoint(k, k);
      // Whole numbers, repeated in both halves and first seen in either;
      // halves, which name their layers another way; every 997th blank.
      if (k % 997 == 0) continue;
      // The first half yields 0 to 4999. In the second, 7 shares no factor with 9000, so its 35000
      // records reach every value from 0 to 8999, and those from 5000 up are first seen there.
      const int value = k < kRecords / 2 ? k % 5000 : (k * 7) % 9000;
      shp.SetDouble(r, code, k % 11 == 0 ? value + 0.5 : value);
    }
  }
  std::vector<std::string> drawings;
  for (const int threads : {0, 1}) {
    ConversionOptions options = Options(Base());
    options.layerFieldText = "CODE";
    options.formatThreads = threads;
    ConvertShapefile(options, log_);
    // Both runs write to the same path, so the text must be read before the next run replaces it.
    drawings.push_back(ReadFile(DxfPath()));
  }
  // Compared as a plain condition so that a failure does not print two whole drawings.
  EXPECT_TRUE(drawings[0] == drawings[1]) << "the drawings differ";
  // The declared names, after layer 0, are the entities' layers each once in
  // the order they first come.
  const Lines lines = DxfLines();
  const auto tableStart = std::find(lines.begin(), lines.end(), "LAYER");
  const Lines declared = ValuesAfter(Lines(tableStart + 1, lines.end()), "  2");
  std::vector<std::string> firstCome;
  // Layer 0 is declared ahead of the others, so a value of 0 in the table must not count as a new
  // name.
  std::set<std::string> seen{"0"};
  for (const std::string& layer : ValuesAfter(EntityLines(), "  8")) {
    if (layer.rfind("lvl_", 0) != 0 && seen.insert(layer).second) firstCome.push_back(layer);
  }
  // The first half has only 5000 different whole numbers, so more than 8000 names proves that the
  // second half added its own.
  ASSERT_GT(firstCome.size(), 8000u);
  // Group 2 is also used after the layer table, so the list may be longer than the layers, and
  // only its beginning is compared.
  ASSERT_GE(declared.size(), firstCome.size() + 1);
  EXPECT_EQ(declared[0], "0");
  EXPECT_TRUE(std::equal(firstCome.begin(), firstCome.end(), declared.begin() + 1));
}

TEST_F(ConversionRun, NullShapeGetsATraceLineAndNoEntity) {
  {
    ShapefileBuilder shp(Base(), SHPT_POINT);
    shp.AddPoint(1, 1);
    shp.AddNull();
    shp.AddPoint(3, 3);
  }
  Convert(Base());
  Lines entities = EntityLines();
  EXPECT_EQ(Signature(entities), "POINT POINT");
  // The null record uses up its number: the point after it is on lvl_3, not lvl_2.
  EXPECT_EQ(ValuesAfter(entities, "  8"), (Lines{"lvl_1", "lvl_3"}));
  EXPECT_EQ(LineAt(TraceLines(), 1), "recNum=1 nVertices=0 nParts=0 Start=-1");
}

// Part starts are taken as they stand: vertices before the first start are
// written without a POLYLINE head.
TEST_F(ConversionRun, FirstPartStartingLateIsNotRepaired) {
  {
    ShapefileBuilder shp(Base(), SHPT_ARC);
    shp.AddShape({0, 4}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}});
  }
  // The writer always starts the first part at 0: patch the first part start
  // of record 0 (file header 100, record header 8, type 4, box 32, counts 8).
  std::string shp = ReadFile(Base() + ".shp");
  // The sizes add up to 100 + 8 + 4 + 32 + 8 = 152. The start is a little-endian 32-bit number
  // that was 0, so setting its lowest byte makes it 2.
  shp[152] = 2;
  WriteFile(Base() + ".shp", shp);
  Convert(Base());
  // The starts are now 2 and 4: vertices 0 and 1 come without head or SEQEND, 2 and 3 form one
  // polyline, and 4 stands alone in the next.
  EXPECT_EQ(Signature(EntityLines()),
            "VERTEX VERTEX POLYLINE VERTEX VERTEX SEQEND POLYLINE VERTEX SEQEND");
  EXPECT_EQ(TraceLines(), (Lines{"recNum=0 nVertices=5 nParts=2 Start=4"}));
}

TEST_F(ConversionRun, TwoRunsLeaveOnlyTheSecondInTheFilesAndBothInTheLog) {
  {
    ShapefileBuilder shp(Base("big"), SHPT_POINT);
    for (int i = 0; i < 5; ++i) shp.AddPoint(i, i);
    ShapefileBuilder small(Base("small"), SHPT_POINT);
    small.AddPoint(9, 9);
  }
  // The larger file goes first, so leftovers would show if the second run did not cut the outputs
  // down to its own content.
  Convert(Base("big"));
  Convert(Base("small"));
  EXPECT_EQ(Signature(EntityLines()), "POINT");
  EXPECT_EQ(TraceLines().size(), 1u);
  // Each run without attribute fields logs five lines, and nothing clears the log in between.
  EXPECT_EQ(log_.lines.size(), 10u);
}

TEST_F(ConversionRun, ShapefilePathMayCarryAnyOfItsExtensionsOrNone) {
  {
    // The two files differ in their number of records, so the count in the log tells which one was
    // opened.
    ShapefileBuilder roads(Base("roads"), SHPT_POINT);
    roads.AddPoint(1, 1);
    ShapefileBuilder tar(Base("roads.tar"), SHPT_POINT);
    tar.AddPoint(1, 1);
    tar.AddPoint(2, 2);
  }
  for (const char* ext : {".shp", ".dbf", ".shx", "", ".anything"}) {
    log_.lines.clear();
    Convert(Base("roads") + ext);
    EXPECT_EQ(LogLine(2), "オブジェクト数： 1") << ext;
  }
  // The last extension only: roads.tar.shp is not roads.shp.
  log_.lines.clear();
  Convert(Base("roads.tar") + ".shp");
  EXPECT_EQ(LogLine(2), "オブジェクト数： 2");
}

TEST_F(ConversionRun, DxfPathGetsTheDxfExtension) {
  {
    ShapefileBuilder shp(Base(), SHPT_POINT);
    shp.AddPoint(1, 1);
  }
  // A dot in the directory name must not be taken for the start of an extension; otherwise the
  // output would land in old.dxf, which is checked at the end.
  ASSERT_EQ(::mkdir((dir_ / "old.maps").c_str(), 0755), 0);
  const std::pair<std::string, std::string> cases[] = {{"map.txt", "map.dxf"},
                                                       {"plain", "plain.dxf"},
                                                       {"old.maps/map", "old.maps/map.dxf"},
                                                       {"upper.DXF", "upper.dxf"}};
  for (const auto& [given, written] : cases) {
    Convert(Base(), "", "", dir_ / given);
    EXPECT_TRUE(FileExists(dir_ / written)) << given;
  }
  EXPECT_FALSE(FileExists(dir_ / "map.txt"));
  EXPECT_FALSE(FileExists(dir_ / "old.dxf"));
}

// Code page 932 attribute data: names shown decoded in the log, values
// written into the drawing byte for byte.
TEST_F(ConversionRun, ShiftJisAttributesFromARealFile) {
  Convert(std::string(DRAVIK_TEST_DATA) + "/xjr-shift-jis/shift_jis.shp", "", "書籍名");
  EXPECT_EQ(FieldLog(), (Lines{"proceeding with field 書籍名 for LayerNames", "0：書籍名",
                               "1：著者", "proceeding with id = 0, elevation = -1"}));
  Lines layers = ValuesAfter(EntityLines(), "  8");
  ASSERT_EQ(layers.size(), 6u);
  EXPECT_EQ(layers[0],
            "lvl_"
            "\x95\x82\x89\x5f");  // 浮雲 in code page 932
  EXPECT_EQ(layers[1],
            "lvl_"
            "\x8F\x5C\x8E\x4F\x96\xE9");  // 十三夜; 十 ends in a backslash byte
}

TEST_F(ConversionRun, RealFilesOfTheOddTypes) {
  Convert(std::string(DRAVIK_TEST_DATA) + "/mbostock-empty/empty.shp");
  EXPECT_EQ(DxfLines().size(), kEmptyDrawingLineCount);
  Convert(std::string(DRAVIK_TEST_DATA) + "/goshp-multipatch/multipatch.shp");
  Lines trace = TraceLines();
  ASSERT_EQ(trace.size(), 1u);
  // Splitting at blanks leaves the vertex count in the second field, as in nVertices=5. The
  // expected signature is built from that count, so the drawing is checked against the trace of
  // the same run.
  std::istringstream fields(trace[0]);
  std::string recNum, vertices;
  fields >> recNum >> vertices;
  EXPECT_EQ(Signature(EntityLines()), [&] {
    std::string s;
    int n = std::stoi(vertices.substr(vertices.find('=') + 1));
    for (int i = 0; i < n; ++i) s += i ? " POINT" : "POINT";
    return s;
  }());
  log_.lines.clear();
  Convert(std::string(DRAVIK_TEST_DATA) + "/goshp-polylinez/polylinez.shp");
  EXPECT_EQ(LogLine(3), "タイプ：ArcZ");
}

}  // namespace
}  // namespace dravik::test
