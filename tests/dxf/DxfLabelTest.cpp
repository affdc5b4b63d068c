// Labels in the drawing: the layer table that declares their layer, where a
// point's label starts, the box a label covers, and extents and views that
// take in labels and circles, near the largest double too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/DxfEntityText.h"
#include "dxf/DxfFile.h"
#include "rtl/TextBuffer.h"
#include "tests/support/ExpectedDxf.h"
#include "tests/support/TempDir.h"

namespace dravik {
namespace {

using test::CrLfLines;
using test::Lines;
using test::ReadFile;
using test::TempDir;

constexpr double kLargest = std::numeric_limits<double>::max();

struct Names : DxfLayerNames {
  std::vector<std::string> names;
  std::size_t Count() const override { return names.size(); }
  std::string_view Name(std::size_t index) const override { return names[index]; }
};

// The LAYER table's count (70) is the number of entries that follow it:
// the labels' layer adds one unless it is layer 0 or declared already.
TEST(DxfLabels, LayerTableCountsTheLabelsLayerOnlyWhenItAddsAnEntry) {
  struct Case {
    std::vector<std::string> layers;
    std::string labelLayer;
    Lines entries;  // the names in the table, in order
  };
  const Case cases[] = {
      {{}, "NAME", {"0", "NAME"}},
      {{"lvl_a", "lvl_b"}, "NAME", {"0", "lvl_a", "lvl_b", "NAME"}},
      {{"lvl_a", "NAME"}, "NAME", {"0", "lvl_a", "NAME"}},
      {{"lvl_a"}, "0", {"0", "lvl_a"}},
      {{"0", "lvl_a"}, "NAME", {"0", "lvl_a", "NAME"}},
      {{"0"}, "0", {"0"}},
      {{}, " ", {"0"}},  // a blank layer name is layer 0
  };
  for (const Case& c : cases) {
    TempDir dir;
    Names layers;
    layers.names = c.layers;
    DxfFile dxf;
    dxf.OpenDxfFile(dir / "a.dxf");
    dxf.WriteLabels(c.labelLayer, 1);
    dxf.WriteDxfHeader({0, 0, 1, 1}, &layers);
    dxf.WriteDxfTrailer();
    ASSERT_EQ(dxf.CloseDxfFile(), 0);
    const Lines lines = CrLfLines(ReadFile(dir / "a.dxf"));
    const auto table = std::find(lines.begin(), lines.end(), "LAYER");
    ASSERT_NE(table, lines.end());
    ASSERT_EQ(table[1], " 70");
    const auto end = std::find(table, lines.end(), "ENDTAB");
    Lines entries;
    for (auto at = table + 3; at + 3 < end; at += test::kLayerEntryLineCount) {
      EXPECT_EQ(at[1], "LAYER");
      entries.push_back(at[3]);
    }
    EXPECT_EQ(entries, c.entries) << c.labelLayer;
    EXPECT_EQ(table[2], std::to_string(c.entries.size())) << c.labelLayer;
  }
}

double Number(const std::string& text) {
  return std::stod(text);
}

// A point's label starts right of and above the point by half the text's
// height, or by the circle's radius / sqrt 2 where that is larger, so that
// its start lies outside the circle.
TEST(DxfLabels, PointLabelStartsClearOfItsCircle) {
  struct Case {
    double height;
    double radius;
    double offset;
  };
  const Case cases[] = {{2, 0, 1}, {2, 10, 10 / std::sqrt(2.0)}, {30, 10, 15}};
  for (const Case& c : cases) {
    DxfEntityText text(CodePage932Encoding(), false, c.radius);
    text.UseLabelStyle({"NAME", c.height});
    text.UseLayer("lvl_1");
    TextBuffer out;
    DxfExtents drawn = DxfExtents::None();
    text.Label(out, 1, {100, 200, 0, 0, false}, "A", drawn);
    const Lines lines = CrLfLines(std::string(out.View()));
    const Lines x = test::ValuesAfter(lines, " 10");
    const Lines y = test::ValuesAfter(lines, " 20");
    ASSERT_EQ(x.size(), 1u);
    ASSERT_EQ(y.size(), 1u);
    EXPECT_NEAR(Number(x[0]) - 100, c.offset, 1e-5) << c.radius;
    EXPECT_NEAR(Number(y[0]) - 200, c.offset, 1e-5) << c.radius;
    EXPECT_GE(std::hypot(Number(x[0]) - 100, Number(y[0]) - 200), c.radius - 1e-5);
  }
}

TEST(DxfLabels, CharactersAreCountedInTheDrawingsCodePage) {
  struct Case {
    int codePage;
    std::string text;
    std::size_t chars;
  };
  const Case cases[] = {
      {932, "abc", 3},        {932, "\x8F\x5C\x8E\x4F\x96\xE9", 3},  // 十三夜: two bytes each
      {932, "a\\U+00E9b", 3},                                        // an escape is one character
      {932, "\\U+00", 5},                                            // too short for one: its bytes
      {932, "a\x82", 2},  // a lead byte cut off at the end
      {1252, "caf\xE9", 4},   {932, "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DxfLabelCharCount(c.codePage, c.text), c.chars) << c.text;
  }
}

// A point's label from its start; a centred one about its place, turned.
TEST(DxfLabels, LabelBoxCoversTheText) {
  struct Case {
    DxfLabelPlace place;
    DxfExtents box;
  };
  const double d = 1.0 / 3;
  const Case cases[] = {
      {{10, 20, 0, 0, false}, {10, 20 - 2 * d, 18, 22}},
      {{10, 20, 0, 0, true}, {6, 19 - 2 * d, 14, 21}},
      {{10, 20, 0, 90, true}, {9, 16, 11 + 2 * d, 24}},
      {{10, 20, 0, -90, true}, {9 - 2 * d, 16, 11, 24}},
  };
  for (const Case& c : cases) {
    const DxfExtents box = DxfLabelBox(c.place, 2, 4);
    EXPECT_NEAR(box.minX, c.box.minX, 1e-9) << c.place.angle;
    EXPECT_NEAR(box.minY, c.box.minY, 1e-9) << c.place.angle;
    EXPECT_NEAR(box.maxX, c.box.maxX, 1e-9) << c.place.angle;
    EXPECT_NEAR(box.maxY, c.box.maxY, 1e-9) << c.place.angle;
  }
}

// Every label written widens the box of what is drawn; a point near the
// largest double keeps its label's numbers and its box finite.
TEST(DxfLabels, LabelsWidenTheDrawnBoxAndStayNumbers) {
  DxfEntityText text;
  text.UseLabelStyle({"NAME", 2});
  text.UseLayer("lvl_1");
  TextBuffer out;
  DxfExtents drawn = DxfExtents::None();
  text.Label(out, 1, {0, 0, 0, 0, false}, "ab", drawn);
  EXPECT_NEAR(drawn.minX, 1, 1e-9);
  EXPECT_NEAR(drawn.maxX, 5, 1e-9);
  EXPECT_NEAR(drawn.maxY, 3, 1e-9);
  text.Label(out, 5, {-50, 7, 0, 0, true}, "ab", drawn);
  EXPECT_NEAR(drawn.minX, -52, 1e-9);
  EXPECT_NEAR(drawn.minY, 1 - 2.0 / 3, 1e-9);
  EXPECT_NEAR(drawn.maxY, 8, 1e-9);
  text.Label(out, 1, {kLargest, kLargest, 0, 0, false}, "ab", drawn);
  EXPECT_EQ(drawn.maxX, kLargest);
  EXPECT_EQ(drawn.maxY, kLargest);
  const std::string written(out.View());
  EXPECT_EQ(written.find("INF"), std::string::npos);
  EXPECT_EQ(written.find("NAN"), std::string::npos);
}

// Circles about points widen the extents by their radius; lines have none.
TEST(DxfLabels, DrawingExtentsTakeInCirclesAndLabels) {
  DxfFile dxf;
  dxf.WritePointCircles(2);
  EXPECT_TRUE(dxf.DrawsBeyondVertices(1));
  EXPECT_FALSE(dxf.DrawsBeyondVertices(3));
  const DxfExtents labels{0, 0, 30, 5};
  const DxfExtents point = dxf.DrawingExtents({10, 10, 20, 20}, 1, labels);
  EXPECT_EQ(point.minX, 0);
  EXPECT_EQ(point.minY, 0);
  EXPECT_EQ(point.maxX, 30);
  EXPECT_EQ(point.maxY, 22);
  const DxfExtents line = dxf.DrawingExtents({10, 10, 20, 20}, 3, DxfExtents::None());
  EXPECT_EQ(line.minX, 10);
  EXPECT_EQ(line.maxY, 20);
}

// Extents from -1.7e308 to 1.7e308, whose sides are beyond the largest
// double: the view is the largest there is, every number of the header one.
TEST(DxfLabels, HeaderOfExtentsNearTheLargestDoubleHoldsOnlyNumbers) {
  const DxfExtents cases[] = {{-1.7e308, -1.7e308, 1.7e308, 1.7e308},
                              {-kLargest, 0, kLargest, 0},
                              {1.7e308, 1.7e308, 1.7e308, 1.7e308},
                              {-kLargest, -kLargest, -1e308, -1e308}};
  for (const bool later : {false, true}) {
    for (const DxfExtents& e : cases) {
      TempDir dir;
      DxfFile dxf;
      dxf.OpenDxfFile(dir / "a.dxf");
      dxf.WriteDxfHeader(later ? DxfExtents{} : e, nullptr, true, later);
      if (later) dxf.FillExtents(e);
      dxf.WriteDxfTrailer();
      ASSERT_EQ(dxf.CloseDxfFile(), 0);
      const std::string written = ReadFile(dir / "a.dxf");
      EXPECT_EQ(written.find("INF"), std::string::npos) << e.minX << " " << e.maxX;
      EXPECT_EQ(written.find("NAN"), std::string::npos) << e.minX << " " << e.maxX;
      EXPECT_TRUE(std::isfinite(DxfViewHeight(e)));
      EXPECT_GE(DxfViewHeight(e), std::min(e.maxY - e.minY, kLargest));
    }
  }
}

}  // namespace
}  // namespace dravik
