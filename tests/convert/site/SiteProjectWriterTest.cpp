// Saving a project file: what is written reads back as it was, paths in the
// project's folder or under it are relative, and a failed save leaves the
// file that was there.
#include "convert/site/SiteProjectWriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "rtl/InOutError.h"
#include "tests/support/ScriptedFdCalls.h"
#include "tests/support/TempDir.h"

namespace dravik {
namespace {

// Saves projects with WriteSiteProject, reads them back with ReadSiteProject and compares the two
// field by field, doubles exactly. SameProject does the comparing and names the first difference
// it meets. The round trip alone would not show how a path was written, so the text of the file is
// searched as well. The last test makes the save fail partway and looks at what remains in the
// folder.
testing::AssertionResult SameProject(const SiteProject& a, const SiteProject& b) {
  // For the failure message only: std::to_string gives six decimals, so two clips that differ
  // further down print alike though they compare unequal.
  const auto boxes = [](const std::optional<Box>& box) {
    return box ? std::to_string(box->minX) + "," + std::to_string(box->minY) + "," +
                     std::to_string(box->maxX) + "," + std::to_string(box->maxY)
               : std::string("none");
  };
  if (a.output != b.output || a.toCrs != b.toCrs || a.clipTo != b.clipTo) {
    return testing::AssertionFailure() << a.output << " " << a.toCrs << " " << a.clipTo << " / "
                                       << b.output << " " << b.toCrs << " " << b.clipTo;
  }
  // When this gets past the first comparison, both clips are set or both are missing, so testing
  // a.clip is enough before reading b.clip.
  if (a.clip.has_value() != b.clip.has_value() ||
      (a.clip && (a.clip->minX != b.clip->minX || a.clip->minY != b.clip->minY ||
                  a.clip->maxX != b.clip->maxX || a.clip->maxY != b.clip->maxY))) {
    return testing::AssertionFailure() << "clip " << boxes(a.clip) << " / " << boxes(b.clip);
  }
  if (a.sources.size() != b.sources.size()) {
    return testing::AssertionFailure() << a.sources.size() << " / " << b.sources.size();
  }
  for (std::size_t i = 0; i < a.sources.size(); ++i) {
    const SiteSource& x = a.sources[i];
    const SiteSource& y = b.sources[i];
    if (x.path != y.path || x.layer != y.layer || x.settings.layerField != y.settings.layerField ||
        x.settings.labelField != y.settings.labelField ||
        x.settings.elevationField != y.settings.elevationField ||
        x.settings.encoding != y.settings.encoding || x.settings.fromCrs != y.settings.fromCrs) {
      return testing::AssertionFailure() << "source " << i << ": " << x.path << " / " << y.path;
    }
  }
  return testing::AssertionSuccess();
}

class SiteProjectWriterTest : public testing::Test {
 protected:
  // The data folder gives the tests a path below the project's own folder.
  SiteProjectWriterTest() { std::filesystem::create_directories(dir_ / "site/data"); }

  test::TempDir dir_;
  // Built from dir_, so it must stay declared after it.
  const std::string project_ = dir_ / "site/site.toml";
};

TEST_F(SiteProjectWriterTest, WhatIsWrittenReadsBackAsItWas) {
  SiteProject boxed;
  boxed.output = dir_ / "site/out/site.dxf";
  boxed.toCrs = "EPSG:6677";
  // Numbers that only the shortest exact form gives back.
  boxed.clip = Box{0.1 + 0.2, -35000.5, 1e-7 + 1, 123456789.123456789};
  // The elevation field is missing, empty and named in turn. A missing one and an empty one
  // compare unequal, so the file has to keep them apart. The third source has quotes, a backslash
  // and a tab, which need care in a TOML string.
  boxed.sources = {
      {dir_ / "site/roads.shp", "道路", {"rdCtg", "名称", std::nullopt, "", ""}},
      {dir_ / "site/data/建物.zip", "", {"", "", "", "CP932", "EPSG:6668"}},
      {dir_ / "elsewhere/a \"quoted\" \\ name.shp", "層\t\"x\"", {"", "", "標高", "", ""}},
  };
  // A project takes either a clip box or a clip file, and reading refuses both together, so a
  // second project covers the file.
  SiteProject areaFile;
  areaFile.clipTo = dir_ / "site/data/area.shp";
  areaFile.sources = {{"/abs/rivers.shp", "", {}}};
  for (const SiteProject* project : {&boxed, &areaFile}) {
    WriteSiteProject(*project, project_);
    EXPECT_TRUE(SameProject(ReadSiteProject(project_), *project)) << test::ReadFile(project_);
  }
  // The loop ended with areaFile in the file, so boxed is written again before its text is
  // searched.
  WriteSiteProject(boxed, project_);
  const std::string text = test::ReadFile(project_);
  for (const char* written :
       {"path = 'roads.shp'", "path = 'data/建物.zip'", "output = 'out/site.dxf'"}) {
    EXPECT_NE(text.find(written), std::string::npos) << written << "\n" << text;
  }
  EXPECT_NE(text.find(dir_ / "elsewhere/"), std::string::npos) << "outside the folder: absolute";
}

TEST_F(SiteProjectWriterTest, AFailedSaveLeavesTheFileThatWasThere) {
  test::WriteFile(project_, "# the saved project\n");
  SiteProject project;
  project.sources = {{dir_ / "site/roads.shp", "", {}}};
  // Fails with ENOSPC, as a full disk does.
  const test::ScriptedFdCalls full({test::ScriptedFdCalls::Step::kFail}, ENOSPC);
  try {
    WriteSiteProject(project, project_, full);
    ADD_FAILURE() << "no error";
  } catch (const EInOutError& e) {
    // The error has to name the project file that the caller asked for, not a temporary one.
    EXPECT_EQ(e.Path(), project_);
  }
  EXPECT_EQ(test::ReadFile(project_), "# the saved project\n");
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_ / "site")) {
    // Only regular files count, since the data folder made by the fixture is in there too.
    files += entry.is_regular_file() ? 1 : 0;
  }
  EXPECT_EQ(files, 1) << "no temporary file left behind";
}

}  // namespace
}  // namespace dravik
