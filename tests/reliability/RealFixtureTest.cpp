// Real shapefiles that bend the format but that shapelib reads: each still
// converts into a complete drawing, with every record.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/reliability/RunGuard.h"
#include "tests/support/TempDir.h"

namespace dravik::test {
namespace {

struct Fixture {
  const char* folder;
  const char* base;
  std::size_t records;
};

// goshp-multipatch: the index gives a record shorter than the main file.
// shapefilejs-export-multipointz: the index gives a record longer than the
// file holds. pyshp-mypolyz: the header's file length is short. The others:
// null shapes among points, a file of null shapes, M values of "no data".
const Fixture kFixtures[] = {
    {"goshp-multipatch", "multipatch", 1},
    {"shapefilejs-export-multipointz", "export_multipointz", 1},
    {"pyshp-mypolyz", "MyPolyZ", 1},
    {"goshp-polylinez", "polylinez", 2},
    {"xjr-shift-jis", "shift_jis", 6},
    {"mbostock-empty", "empty", 0},
    {"mbostock-null", "null", 9},
    {"pyshp-dtype", "dtype", 2},
    {"pyshp-multipatch", "multipatch", 1},
};

void PrintTo(const Fixture& f, std::ostream* out) {
  *out << f.folder;
}

class RealFixture : public ::testing::TestWithParam<Fixture> {};

TEST_P(RealFixture, ConvertsWhole) {
  const Fixture& f = GetParam();
  const std::string folder = std::string(DRAVIK_TEST_DATA) + "/" + f.folder;
  TempDir out;
  ConversionOptions options;
  options.shapefilePath = folder + "/" + f.base + ".shp";
  options.dxfPath = out / "out.dxf";
  options.traceFilePath = out / "trace.txt";
  const RunResult run = GuardedConvert(folder, options);
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(CrLfLines(ReadFile(out / "trace.txt")).size(), f.records);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealFixture, ::testing::ValuesIn(kFixtures),
                         [](const auto& info) {
                           std::string name = info.param.folder;
                           for (char& ch : name) {
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace dravik::test
