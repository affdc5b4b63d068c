// The project file of a site drawing: every setting reaches its source, the
// defaults fill in what a source leaves out, paths are taken from the file's
// folder, and a file with a fault is refused naming its line.
#include "convert/site/SiteProject.h"

#include <gtest/gtest.h>

#include <string>

#include "convert/ConversionError.h"
#include "tests/support/TempDir.h"

namespace dravik {
namespace {

// Checks how the text of a project file becomes a SiteProject. The first test writes a file with
// two sources to disk and follows each setting, default and path into the result. The second
// passes faulty texts straight to ParseSiteProject and compares the start of each message, where
// the line number stands when there is a line to point at.
TEST(SiteProject, ReadsEverySettingOfAProjectFile) {
  const test::TempDir dir;
  test::WriteFile(dir / "site.toml", R"(# 敷地の図面
output = "site.dxf"
to_crs = "EPSG:6677"
clip = [-8000, -35000.5, -7000, -34000]

[defaults]
encoding = "CP932"
elevation_field = "標高"

[[source]]
path = "roads.shp"
layer = "道路"
layer_field = "rdCtg"
label_field = "name"

[[source]]
path = "/data/建物.zip"
encoding = "UTF-8"
from_crs = "EPSG:6668"
)");
  const SiteProject project = ReadSiteProject(dir / "site.toml");
  EXPECT_EQ(project.output, dir / "site.dxf");
  EXPECT_EQ(project.toCrs, "EPSG:6677");
  ASSERT_TRUE(project.clip);
  EXPECT_EQ(project.clip->minX, -8000);
  EXPECT_EQ(project.clip->minY, -35000.5);
  EXPECT_EQ(project.clip->maxX, -7000);
  EXPECT_EQ(project.clip->maxY, -34000);
  EXPECT_TRUE(project.clipTo.empty());
  ASSERT_EQ(project.sources.size(), 2u);
  const SiteSource& roads = project.sources[0];
  EXPECT_EQ(roads.path, dir / "roads.shp");
  EXPECT_EQ(roads.layer, "道路");
  EXPECT_EQ(roads.settings.layerField, "rdCtg");
  EXPECT_EQ(roads.settings.labelField, "name");
  EXPECT_EQ(roads.settings.encoding, "CP932");
  EXPECT_EQ(roads.settings.elevationField, "標高");
  const SiteSource& buildings = project.sources[1];
  // An absolute path stays as it is, while roads.shp above was joined to the folder of the project
  // file.
  EXPECT_EQ(buildings.path, "/data/建物.zip");
  EXPECT_EQ(buildings.layer, "");
  // The source's own encoding wins over the CP932 of the defaults, which the first source took.
  EXPECT_EQ(buildings.settings.encoding, "UTF-8");
  EXPECT_EQ(buildings.settings.fromCrs, "EPSG:6668");
  EXPECT_EQ(buildings.settings.elevationField, "標高");
  // A setting belongs to its own source: the layer_field of the roads doesn't carry over to the
  // next one.
  EXPECT_EQ(buildings.settings.layerField, "");
}

TEST(SiteProject, RefusesAFileWithAFaultNamingItsLine) {
  const std::string source = "\n[[source]]\npath = \"a.shp\"\n";
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"to_crs = \"EPSG:6677\"\n", "プロジェクトファイルに [[source]] がありません"},
      {"to_crs = 6677\n" + source,
       "プロジェクトファイルの 1 行目: to_crs は文字列でなければなりません"},
      {"clip_too = \"area.shp\"\n" + source,
       "プロジェクトファイルの 1 行目: 最上位に不明なキーがあります: clip_too"},
      {"clip = [1, 2, 3]\n" + source,
       "プロジェクトファイルの 1 行目: clip は [XMIN, YMIN, XMAX, YMAX] の 4 つの数です"},
      {"clip = [3, 2, 1, 4]\n" + source,
       "プロジェクトファイルの 1 行目: clip は XMIN < XMAX、YMIN < YMAX の有限の数です"},
      {"clip = [0, 0, 1, 1]\nclip_to = \"area.shp\"\n" + source,
       "プロジェクトファイルの 2 行目: clip と clip_to は一方だけ指定できます"},
      {"[[source]]\nlayer = \"x\"\n",
       "プロジェクトファイルの 1 行目: [[source]] に path がありません"},
      {source + "layer_feild = \"NAME\"\n",
       "プロジェクトファイルの 4 行目: [[source]] に不明なキーがあります: layer_feild"},
      {"output = \"a.dxf\n" + source, "プロジェクトファイルの 1 行目: "},
  };
  for (const Case& c : cases) {
    try {
      ParseSiteProject(c.text, "site.toml", "");
      ADD_FAILURE() << c.text;
    } catch (const EConversionError& e) {
      // Only the start is compared, because in the last case, the unclosed string, more text may
      // follow the line number.
      EXPECT_TRUE(e.Message().starts_with(c.message)) << e.Message();
      EXPECT_EQ(e.Path(), "site.toml");
    }
  }
}

}  // namespace
}  // namespace dravik
