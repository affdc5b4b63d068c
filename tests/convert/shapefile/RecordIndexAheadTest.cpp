// The index read ahead must leave shapelib's index arrays as shapelib fills
// them itself when it reads the whole index at opening, and the records read
// through it the same.
#include "convert/shapefile/RecordIndexAhead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "convert/shapefile/ShapefileHandles.h"
#include "tests/support/FileDamage.h"
#include "tests/support/ShapefileBuilder.h"
#include "tests/support/TempDir.h"

namespace dravik {
namespace {

// More records than a chunk holds, of several sizes, with empty ones.
std::string WriteRecords(const test::TempDir& dir, int records) {
  const std::string base = dir / "many";
  test::ShapefileBuilder builder(base, SHPT_ARC);
  for (int i = 0; i < records; ++i) {
    if (i % 97 == 5) {
      builder.AddNull();
    } else {
      std::vector<test::Vertex> line(static_cast<std::size_t>(2 + i % 5));
      for (std::size_t k = 0; k < line.size(); ++k) line[k] = {i + 0.5 * k, -i - 0.25 * k};
      builder.AddShape({0}, line);
    }
  }
  builder.Close();
  return base;
}

// Arrays in large pages hold undefined bytes until written: these stand in
// for them, so that an entry left unwritten shows.
void Scribble(SHPInfo& handle, int entries) {
  std::fill(handle.panRecOffset, handle.panRecOffset + entries, 0xDEADBEEFu);
  std::fill(handle.panRecSize, handle.panRecSize + entries, 0xDEADBEEFu);
}

// Reads the first `asked` records through `index` as a run does; the entries
// must be those of the whole index read at opening, and the rest empty.
void CheckAgainstWholeIndex(SHPInfo& lazy, RecordIndexAhead& index, const SHPInfo& whole, int asked,
                            int records) {
  for (int i = 0; i < asked; ++i) {
    index.Before(i);
    ASSERT_EQ(lazy.panRecOffset[i], whole.panRecOffset[i]) << i;
    ASSERT_EQ(lazy.panRecSize[i], whole.panRecSize[i]) << i;
    if (i % 1000 == 0 || i == asked - 1) {
      ShapePtr read(SHPReadObject(&lazy, i));
      ASSERT_TRUE(read) << i;
      EXPECT_EQ(read->nVertices, 2 + i % 5 - (i % 97 == 5 ? 2 + i % 5 : 0)) << i;
    }
  }
  for (int i = asked; i < records; ++i) {
    ASSERT_EQ(lazy.panRecOffset[i], 0u) << i;
    ASSERT_EQ(lazy.panRecSize[i], 0u) << i;
  }
}

TEST(RecordIndexAhead, FillsTheIndexAsShapelibReadsItAndOnlyAsFarAsAsked) {
  test::TempDir dir;
  constexpr int kRecords = 9000;
  const std::string base = WriteRecords(dir, kRecords);
  SHPHandle whole = SHPOpen((base + ".shp").c_str(), "rb");  // the whole index at opening
  ASSERT_NE(whole, nullptr);
  for (const bool largePages : {false, true}) {
    for (const int asked : {kRecords, 5000, 0}) {
      SCOPED_TRACE(std::string(largePages ? "large pages, " : "") + std::to_string(asked));
      ShpHandlePtr lazy = OpenShapeFile(base);
      const unsigned int* ownArray = lazy->panRecOffset;
      RecordIndexAhead index(*lazy, asked, largePages ? 1 : RecordIndexAhead::kLargePagesFrom);
      EXPECT_EQ(lazy->panRecOffset != ownArray, largePages && asked > 0);
      if (largePages) Scribble(*lazy, asked);
      CheckAgainstWholeIndex(*lazy, index, *whole, asked, kRecords);
    }
  }
  SHPClose(whole);
}

// Entries that shapelib must judge itself, and those that a cut index lacks,
// are left empty, so that shapelib reads each itself when its record comes.
TEST(RecordIndexAhead, LeavesDamagedAndMissingEntriesToShapelib) {
  test::TempDir dir;
  constexpr int kRecords = 6000;
  const std::string base = WriteRecords(dir, kRecords);
  test::PatchFile(base + ".shx", 100 + 8 * 10, test::BigEndian32(0));  // an offset of 0
  test::PatchFile(base + ".shx", 100 + 8 * 20,
                  test::BigEndian32(0xFFFFFFF0u));  // beyond plain offsets
  test::PatchFile(base + ".shx", 100 + 8 * 30 + 4,
                  test::BigEndian32(0xFFFFFFF0u));        // beyond plain lengths
  test::TruncateFile(base + ".shx", 100 + 8 * 5000 + 3);  // cut in an entry
  for (const bool largePages : {false, true}) {
    SCOPED_TRACE(largePages ? "large pages" : "the handle's arrays");
    ShpHandlePtr ahead = OpenShapeFile(base);
    ShpHandlePtr plain = OpenShapeFile(base);  // shapelib alone
    RecordIndexAhead index(*ahead, kRecords, largePages ? 1 : RecordIndexAhead::kLargePagesFrom);
    if (largePages) Scribble(*ahead, kRecords);
    for (int i = 0; i < kRecords; ++i) {
      index.Before(i);
      if (i == 10 || i == 20 || i == 30 || i >= 5000) {
        ASSERT_EQ(ahead->panRecOffset[i], 0u) << i;
        ASSERT_EQ(ahead->panRecSize[i], 0u) << i;
      }
      ShapePtr read(SHPReadObject(ahead.get(), i));
      ShapePtr expected(SHPReadObject(plain.get(), i));
      ASSERT_EQ(read != nullptr, expected != nullptr) << i;
      if (read) {
        ASSERT_EQ(read->nVertices, expected->nVertices) << i;
      }
    }
  }
}

}  // namespace
}  // namespace dravik
