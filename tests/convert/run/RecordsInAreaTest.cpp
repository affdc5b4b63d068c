// The records whose box meets the area's, read without an index: the same
// records, in order, whatever the number of readers sharing them; null
// shapes left out; a stop raised by the check ends every reader.
#include "convert/run/RecordsInArea.h"

#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/DeterministicRandom.h"
#include "tests/support/ShapefileBuilder.h"
#include "tests/support/TempDir.h"

namespace dravik {
namespace {

// Enough records for four readers of their own.
constexpr int kRecords = 4 * 4096 + 7;
// Given as minX, minY, maxX, maxY: 100 wide and 50 high, well inside the range the lines start in.
constexpr Box kArea{400, 400, 500, 450};

// Lines of 1 to 9 vertices scattered over 0..1000, every 97th record a null
// shape; returns the records whose box meets kArea.
std::vector<std::int32_t> WriteLines(const std::string& base) {
  test::ShapefileBuilder builder(base, SHPT_ARC);
  test::DeterministicRandom random(11);
  std::vector<std::int32_t> meeting;
  for (int i = 0; i < kRecords; ++i) {
    // A null shape still takes a record number, so i stays equal to the record's index in the
    // file.
    if (i % 97 == 0) {
      builder.AddNull();
      continue;
    }
    std::vector<test::Vertex> line;
    // Starts inside out, so the first vertex sets all four sides.
    Box box{1e300, 1e300, -1e300, -1e300};
    const int vertices = 1 + random.Below(9);
    double x = random.Between(0, 1000);
    double y = random.Between(0, 1000);
    for (int k = 0; k < vertices; ++k) {
      line.push_back({x, y});
      box = {std::min(box.minX, x), std::min(box.minY, y), std::max(box.maxX, x),
             std::max(box.maxY, y)};
      // The step after the last vertex is drawn too but enters neither the line nor the box.
      x += random.Between(-30, 30);
      y += random.Between(-30, 30);
    }
    builder.AddShape({0}, line);
    // Boxes that only touch count as meeting. The test is on boxes alone: a line passing a corner
    // of the area without crossing it is still expected.
    if (box.maxX >= kArea.minX && box.minX <= kArea.maxX && box.maxY >= kArea.minY &&
        box.minY <= kArea.maxY) {
      meeting.push_back(i);
    }
  }
  return meeting;
}

TEST(RecordsInArea, AreTheRecordsWhoseBoxMeetsTheAreaWhateverTheReaders) {
  const test::TempDir dir;
  const std::vector<std::int32_t> expected = WriteLines(dir / "lines");
  ASSERT_GT(expected.size(), 10u);
  const ClipArea area = ClipArea::Rectangle(kArea, "--clip");
  // Nine asks for more readers than the four the file has records for; the result must not change.
  for (const int readers : {1, 2, 3, 4, 9}) {
    // A plain int, so this count relies on the check not being called from two threads at once.
    int checks = 0;
    const std::vector<std::int32_t> found = RecordsMeetingArea(
        {.baseName = dir / "lines", .recordCount = kRecords, .area = &area, .readers = readers},
        [&] { ++checks; });
    EXPECT_EQ(found, expected) << readers << " readers";
    EXPECT_GE(checks, 1) << readers << " readers";
  }
}

TEST(RecordsInArea, LooksAtTheFirstRecordsOnly) {
  const test::TempDir dir;
  const std::vector<std::int32_t> meeting = WriteLines(dir / "lines");
  // 9000 is 2 * 4096 + 808, so the limit falls inside a stretch of 4096 records and not at its
  // edge, while the file itself holds 16391.
  const std::int32_t first = 9000;
  std::vector<std::int32_t> expected;
  // copy_if keeps the ascending order, which the comparison below needs.
  std::copy_if(meeting.begin(), meeting.end(), std::back_inserter(expected),
               [&](std::int32_t i) { return i < first; });
  const ClipArea area = ClipArea::Rectangle(kArea, "--clip");
  for (const int readers : {1, 2}) {
    EXPECT_EQ(
        RecordsMeetingArea(
            {.baseName = dir / "lines", .recordCount = first, .area = &area, .readers = readers},
            [] {}),
        expected)
        << readers << " readers";
  }
}

TEST(RecordsInArea, EndsEveryReaderWhenTheCheckRaises) {
  const test::TempDir dir;
  WriteLines(dir / "lines");
  const ClipArea area = ClipArea::Rectangle(kArea, "--clip");
  std::atomic<bool> stop{false};
  for (const int readers : {1, 2, 4}) {
    EXPECT_THROW(RecordsMeetingArea({.baseName = dir / "lines",
                                     .recordCount = kRecords,
                                     .area = &area,
                                     .readers = readers,
                                     .stop = &stop},
                                    [&] {
                                      // The flag is set before the exception leaves, so other
                                      // readers can already see it while the call unwinds; the
                                      // same exception type must then reach the caller.
                                      stop = true;
                                      throw std::runtime_error("stopped");
                                    }),
                 std::runtime_error)
        << readers << " readers";
    // The flag is shared by all rounds; left set, it would have the next round begin already
    // stopped.
    stop = false;
  }
}

}  // namespace
}  // namespace dravik
