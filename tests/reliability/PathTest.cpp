// What the paths of a run may name besides plain files: FIFOs, links and
// names that are no file names. Each case either converts or stops with its
// message, never blocks, and leaves every file it was not asked to write as
// it was (RunGuard).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/reliability/RunGuard.h"
#include "tests/support/ShapefileBuilder.h"
#include "tests/support/TempDir.h"

namespace dravik::test {
namespace {

namespace fs = std::filesystem;

// The folders and options of one case; a case's set-up may change them.
struct Paths {
  std::string in, out, base;
  ConversionOptions options;
};

struct PathCase {
  const char* name;
  std::function<void(Paths&)> arrange;
  // The expected message, "" for a run that converts.
  std::function<std::string(const Paths&)> error;
  std::function<void(const Paths&)> check = [](const Paths&) {};
};

std::string Converts(const Paths&) {
  return "";
}

void MakeFifo(const std::string& path) {
  fs::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
}

std::function<std::string(const Paths&)> InvalidName(const std::string& dxfName) {
  return [dxfName](const Paths& p) {
    EXPECT_FALSE(FileExists(p.out + "/.dxf"));
    return "不正なファイル名です: " + p.out + "/" + dxfName;
  };
}

std::function<void(Paths&)> DxfNamed(const std::string& dxfName) {
  return [dxfName](Paths& p) { p.options.dxfPath = p.out + "/" + dxfName; };
}

const PathCase kCases[] = {
    // Inputs that are FIFOs: opening one for reading would wait for a writer.
    {"shp is a FIFO", [](Paths& p) { MakeFifo(p.base + ".shp"); },
     [](const Paths& p) { return "シェープファイルを開けません: " + p.base + ".shp"; }},
    {"shx is a FIFO", [](Paths& p) { MakeFifo(p.base + ".shx"); },
     [](const Paths& p) { return "シェープファイルを開けません: " + p.base + ".shp"; }},
    {"dbf is a FIFO", [](Paths& p) { MakeFifo(p.base + ".dbf"); },
     [](const Paths& p) { return "属性テーブルを開けません: " + p.base + ".dbf"; }},
    {"cpg is a FIFO", [](Paths& p) { MakeFifo(p.base + ".cpg"); }, Converts},

    // Drawing names that leave no file name once the extension goes.
    {"dot", DxfNamed("."), InvalidName(".")},
    {"dot dot", DxfNamed(".."), InvalidName("..")},
    {"hidden name only", DxfNamed(".profile"), InvalidName(".profile")},
    {"folder and hidden name", DxfNamed("sub/.x"), InvalidName("sub/.x")},
};

void PrintTo(const PathCase& c, std::ostream* out) {
  *out << c.name;
}

class PathCases : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathCases, SettleOnTheirOutcome) {
  const PathCase& c = GetParam();
  TempDir dir;
  Paths p{dir / "in", dir / "out", dir / "in/roads", {}};
  fs::create_directory(p.in);
  fs::create_directory(p.out);
  fs::create_directory(p.out + "/sub");
  {
    ShapefileBuilder b(p.base, SHPT_ARC);
    b.AddField("NAME", FTString, 8);
    b.AddShape({0}, {{0, 0}, {1, 1}});
  }
  p.options.shapefilePath = p.base + ".shp";
  p.options.dxfPath = p.out + "/roads.dxf";
  p.options.traceFilePath = p.out + "/trace.txt";
  c.arrange(p);

  ::alarm(60);  // a run that waits on a FIFO ends the test instead of hanging it
  const RunResult run = GuardedConvert(p.in, p.options);
  ::alarm(0);
  EXPECT_EQ(run.error, c.error(p));
  c.check(p);
}

INSTANTIATE_TEST_SUITE_P(Paths, PathCases, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name = info.param.name;
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
});

}  // namespace
}  // namespace dravik::test
