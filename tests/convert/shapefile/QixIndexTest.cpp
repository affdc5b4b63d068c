// The records a .qix names for a box: every record whose box touches it, as
// a brute-force test of each record finds them, from the index as shapelib
// writes it and as GDAL does; none at all from an index that cannot be
// trusted to name them.
#include "convert/shapefile/QixIndex.h"

#include <gtest/gtest.h>
#include <shapefil.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/DeterministicRandom.h"
#include "tests/support/ShapefileBuilder.h"
#include "tests/support/TempDir.h"

namespace dravik {
namespace {

// Compares RecordsInBox with a plain scan over one shapefile of random lines, indexed either by
// shapelib or by GDAL's ogrinfo. The parameterised test runs the same boxes over both writers and
// asks that no touching record is left out, while extra ones are allowed. The last test writes a
// fresh index for each case, spoils it or its surroundings, and checks whether an answer comes at
// all. The lines must be written before the index, since an index older than the main file is
// refused.
constexpr int kRecords = 2000;

// Lines scattered over 0..1000, each within a box of up to 20 a side, every
// 50th record a null shape.
void WriteLines(const std::string& base) {
  // The builder is destroyed when this function returns, and only then do the callers open the
  // files.
  test::ShapefileBuilder builder(base, SHPT_ARC);
  test::DeterministicRandom random(7);
  for (int i = 0; i < kRecords; ++i) {
    if (i % 50 == 0) {
      builder.AddNull();
      continue;
    }
    const double x = random.Between(0, 1000);
    const double y = random.Between(0, 1000);
    builder.AddShape({0}, {{x, y}, {x + random.Between(0, 20), y + random.Between(0, 20)}});
  }
}

void WriteShapelibIndex(const std::string& base) {
  SHPHandle shp = SHPOpen((base + ".shp").c_str(), "rb");
  ASSERT_NE(shp, nullptr);
  // Depth 0 lets shapelib choose the depth from the number of records, and the null bounds make it
  // take the extent of the file.
  SHPTree* tree = SHPCreateTree(shp, 2, 0, nullptr, nullptr);
  ASSERT_NE(tree, nullptr);
  SHPTreeTrimExtraNodes(tree);
  EXPECT_NE(SHPWriteTree(tree, (base + ".qix").c_str()), 0);
  SHPDestroyTree(tree);
  SHPClose(shp);
}

void WriteGdalIndex(const std::string& base) {
  // The SQL names the layer "lines", so the file name at the end of base must be "lines" too.
  const std::string command = std::string("'") + DRAVIK_OGRINFO + "' -q '" + base +
                              ".shp' -sql 'CREATE SPATIAL INDEX ON lines' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  // An exit status of 0 alone doesn't show that an index was written, so the file itself is looked
  // for.
  ASSERT_TRUE(test::FileExists(base + ".qix"));
}

// The records whose box touches `box`, each record read.
std::vector<std::int32_t> Touching(const std::string& base, const Box& box) {
  SHPHandle shp = SHPOpen((base + ".shp").c_str(), "rb");
  std::vector<std::int32_t> records;
  for (int i = 0; i < kRecords; ++i) {
    SHPObject* shape = SHPReadObject(shp, i);
    // Null shapes have no vertices and bounds of zero, so without the first condition they would
    // seem to touch the box from 0 to 1000. The comparisons include equality: a shared edge counts
    // as touching.
    if (shape->nVertices > 0 && shape->dfXMin <= box.maxX && shape->dfXMax >= box.minX &&
        shape->dfYMin <= box.maxY && shape->dfYMax >= box.minY) {
      records.push_back(i);
    }
    SHPDestroyObject(shape);
  }
  SHPClose(shp);
  return records;
}

// The name becomes the suffix of the test's name, so it may hold only letters and digits.
struct Writer {
  const char* name;
  void (*write)(const std::string& base);
};

class QixIndex : public ::testing::TestWithParam<Writer> {};

TEST_P(QixIndex, NamesEveryRecordTouchingTheBoxAndFewOthers) {
  const test::TempDir dir;
  const std::string base = dir / "lines";
  WriteLines(base);
  GetParam().write(base);
  // A box inside the data, one over nearly all of it, a strip reaching past its right edge, one
  // wholly outside, and a single point.
  const Box boxes[] = {{100, 100, 200, 150},
                       {0, 0, 1000, 1000},
                       {995, 0, 1100, 10},
                       {-50, -50, -10, -10},
                       {500, 500, 500, 500}};
  for (const Box& box : boxes) {
    const std::string name = std::to_string(box.minX) + "," + std::to_string(box.minY);
    const std::optional<std::vector<std::int32_t>> named = RecordsInBox(base, box, kRecords);
    // An empty list is still an answer, as the box outside the data may give; only a missing value
    // means that the index was refused.
    ASSERT_TRUE(named) << name;
    EXPECT_TRUE(std::is_sorted(named->begin(), named->end())) << name;
    const std::vector<std::int32_t> touching = Touching(base, box);
    // Both lists must be ascending for std::includes. The scan gives its own in order, and the
    // line above checks the other.
    EXPECT_TRUE(std::includes(named->begin(), named->end(), touching.begin(), touching.end()))
        << name;
    // The index picks: a small box gets far from every record.
    if (box.maxX - box.minX < 200) {
      // Fewer than 500 of the 2000 records; the box 1000 wide is left out of this check.
      EXPECT_LT(named->size(), std::size_t{kRecords / 4}) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Writers, QixIndex,
                         ::testing::Values(Writer{"shapelib", WriteShapelibIndex},
                                           Writer{"gdal", WriteGdalIndex}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QixIndexTrust, NamesNothingFromAnIndexThatMayMissRecords) {
  const test::TempDir dir;
  const std::string base = dir / "lines";
  WriteLines(base);
  const Box box{100, 100, 200, 150};
  // Sets the main file's time relative to that of the index, so the result doesn't hang on how
  // fast the files were written.
  const auto touchMain = [&base](int secondsLater) {
    const auto now = std::filesystem::last_write_time(base + ".qix");
    std::filesystem::last_write_time(base + ".shp", now + std::chrono::seconds(secondsLater));
  };
  // recordCount is what RecordsInBox is told the shapefile holds. The last case leaves the index
  // whole but says 100, so its entries from 100 up name records that don't exist.
  struct Case {
    const char* name;
    void (*spoil)(const std::string& base);
    std::int32_t recordCount;
    bool trusted;
  };
  const Case cases[] = {
      {"as written", [](const std::string&) {}, kRecords, true},
      {"spelt .QIX",
       [](const std::string& b) { std::rename((b + ".qix").c_str(), (b + ".QIX").c_str()); },
       kRecords, true},
      {"absent", [](const std::string& b) { std::remove((b + ".qix").c_str()); }, kRecords, false},
      {"not a shapefile index", [](const std::string& b) { test::WriteFile(b + ".qix", "SQT"); },
       kRecords, false},
      {"cut short",
       [](const std::string& b) {
         std::filesystem::resize_file(b + ".qix", std::filesystem::file_size(b + ".qix") / 2);
       },
       kRecords, false},
      {"a folder",
       [](const std::string& b) {
         std::remove((b + ".qix").c_str());
         ::mkdir((b + ".qix").c_str(), 0700);
       },
       kRecords, false},
      {"naming records the file lacks", [](const std::string&) {}, 100, false},
  };
  for (const Case& c : cases) {
    // A case may leave a folder or an index spelt .QIX behind. The folder would block the next
    // write, and the .QIX could be found in the case that expects none. remove_all takes either
    // and doesn't mind when nothing is there.
    std::filesystem::remove_all(base + ".qix");
    std::filesystem::remove_all(base + ".QIX");
    WriteShapelibIndex(base);
    c.spoil(base);
    EXPECT_EQ(RecordsInBox(base, box, c.recordCount).has_value(), c.trusted) << c.name;
  }
  // Written before the records last changed, it may lack new ones.
  std::filesystem::remove_all(base + ".qix");
  WriteShapelibIndex(base);
  touchMain(1);
  EXPECT_FALSE(RecordsInBox(base, box, kRecords)) << "older than the main file";
  // The index is the same one that was just refused; only the time of the main file has changed.
  touchMain(0);
  EXPECT_TRUE(RecordsInBox(base, box, kRecords)) << "as old as the main file";
}

}  // namespace
}  // namespace dravik
