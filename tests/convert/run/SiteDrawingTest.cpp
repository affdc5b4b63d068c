// One drawing of several sources: the layer table over all of them, the
// progress and the stop over all of them, the refusals before anything is
// written, and the records an area leaves out.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "convert/ConversionCancelled.h"
#include "convert/ConversionError.h"
#include "tests/convert/ConversionFixture.h"

namespace dravik::test {
namespace {

class SiteDrawing : public ConversionFixture {
 protected:
  // Points at x = 1000 + i with the text field CODE of `codes`.
  std::string Points(const std::string& name, const std::vector<std::string>& codes) {
    ShapefileBuilder shp(Base(name), SHPT_POINT);
    const int code = shp.AddField("CODE", FTString, 12);
    for (std::size_t i = 0; i < codes.size(); ++i) {
      shp.AddPoint(1000.0 + static_cast<double>(i), 2000.0);
      shp.SetString(static_cast<int>(i), code, codes[i]);
    }
    return Base(name) + ".shp";
  }

  std::string Line(const std::string& name, double fromX, double toX) {
    ShapefileBuilder shp(Base(name), SHPT_ARC);
    shp.AddField("CODE", FTString, 12);
    shp.AddShape({0}, {{fromX, 2000}, {toX, 2000}});
    return Base(name) + ".shp";
  }

  ConversionOptions Site(const std::vector<SiteSource>& sources) const {
    ConversionOptions options = Options("");
    options.sources = sources;
    return options;
  }

  Lines EntityLayers() const { return ValuesAfter(EntityLines(), "  8"); }
  Lines LayerColors() const {
    const Lines lines = DxfLines();
    const auto table = std::find(lines.begin(), lines.end(), "LAYER");
    return ValuesAfter(Lines(table + 1, std::find(table, lines.end(), "ENDTAB")), " 62");
  }
};

// Each source's layers under its name (an empty value gives the name and
// "_"); a source without a layer field on the source's own layer; two
// sources of one `layer` share theirs, letter case aside, in the first
// spelling.
TEST_F(SiteDrawing, LayerTableHoldsEverySourcesLayersOnce) {
  const std::string roads = Points("roads", {"Main", "side", ""});
  const std::string lanes = Points("lanes", {"MAIN", "Side"});
  const std::string wells = Points("wells", {"a", "b"});
  ConversionOptions options = Site({{roads, "road", {"CODE", "", {}, "", ""}},
                                    {lanes, "road", {"CODE", "", {}, "", ""}},
                                    {wells, "", {}}});
  ConvertShapefile(options, log_);
  EXPECT_EQ(DeclaredLayers(), (Lines{"0", "road_Main", "road_side", "road_", "wells"}));
  EXPECT_EQ(EntityLayers(),
            (Lines{"road_Main", "road_side", "road_", "road_Main", "road_side", "wells", "wells"}));
  EXPECT_EQ(LayerColors(), (Lines{"7", "1", "150", "92", "210"}));
  EXPECT_NE(std::find(log_.lines.begin(), log_.lines.end(), "ソース：" + wells), log_.lines.end());
}

// Each source's labels on a layer of their own in white, taking no colour
// of the turn.
TEST_F(SiteDrawing, LabelsLieOnEachSourcesOwnWhiteLayer) {
  const std::string a = Points("a", {"x"});
  const std::string b = Points("b", {"y"});
  ConversionOptions options = Site({{a, "", {}}, {b, "", {}}});
  options.labelField = "CODE";
  ConvertShapefile(options, log_);
  EXPECT_EQ(DeclaredLayers(), (Lines{"0", "a", "a_CODE", "b", "b_CODE"}));
  EXPECT_EQ(LayerColors(), (Lines{"7", "1", "7", "150", "7"}));
  EXPECT_EQ(EntityLayers(), (Lines{"a", "a_CODE", "b", "b_CODE"}));
}

// Progress counts the records of every source; a stop in the second source
// leaves the drawing's path as it was.
TEST_F(SiteDrawing, ProgressAndStopSpanEverySource) {
  std::vector<std::string> codes(40000, "c");
  const std::string first = Points("first", codes);
  const std::string second = Points("second", codes);
  std::ofstream(DxfPath()) << "old";
  std::atomic<bool> cancel{false};
  std::vector<RunProgress> reports;
  ConversionOptions options = Site({{first, "", {}}, {second, "", {}}});
  options.cancelRequested = &cancel;
  options.progress = [&](const RunProgress& p) {
    reports.push_back(p);
    if (p.recordsDone > 50000) cancel = true;
  };
  EXPECT_THROW(ConvertShapefile(options, log_), EConversionCancelled);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().recordsTotal, 80000);
  EXPECT_GT(reports.back().recordsDone, 40000);
  EXPECT_EQ(ReadFile(DxfPath()), "old");
}

// Degrees beside metres would lie thousands of kilometres apart: refused,
// naming both, before any file is created.
TEST_F(SiteDrawing, DegreesBesideMetresAreRefusedBeforeAnything) {
  const std::string metres = Points("metres", {"m"});
  ShapefileBuilder shp(Base("degrees"), SHPT_POINT);
  shp.AddField("CODE", FTString, 4);
  shp.AddPoint(139.7, 35.6);
  shp.Close();
  ConversionOptions options = Site({{metres, "", {}}, {Base("degrees") + ".shp", "", {}}});
  try {
    ConvertShapefile(options, log_);
    FAIL() << "converted";
  } catch (const EConversionError& e) {
    EXPECT_NE(std::string(e.what()).find("metres.shp"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("degrees.shp"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(std::filesystem::exists(DxfPath()));
  EXPECT_FALSE(std::filesystem::exists(TracePath()));
}

// A record that misses the area is neither formatted nor traced; the
// extents are those of what is written.
TEST_F(SiteDrawing, AreaLeavesOutWhatMissesItAndSetsTheExtents) {
  const std::string in = Line("in", 0, 100);
  const std::string out = Line("out", 500, 600);
  ConversionOptions options = Site({{in, "", {}}, {out, "", {}}});
  options.clip = Box{10, 1000, 50, 3000};
  ConvertShapefile(options, log_);
  EXPECT_EQ(TraceLines().size(), 1u);
  EXPECT_EQ(Signature(EntityLines()), "POLYLINE VERTEX VERTEX SEQEND");
  EXPECT_EQ(ValuesAfter(EntityLines(), " 10"), (Lines{"        10.00000", "        50.00000"}));
  EXPECT_EQ(LogLine(log_.lines.size() - 2), "図面の最小：         10.00000        2000.00000");
}

// An area that holds nothing of the sources gives an empty drawing that
// shows the area.
TEST_F(SiteDrawing, AreaWithNothingInItShowsTheArea) {
  ConversionOptions options = Options(Line("line", 0, 100));
  options.clip = Box{500, 1000, 600, 3000};
  ConvertShapefile(options, log_);
  EXPECT_TRUE(EntityLines().empty());
  EXPECT_EQ(LogLine(log_.lines.size() - 1), "図面の最大：        600.00000        3000.00000");
}

}  // namespace
}  // namespace dravik::test
