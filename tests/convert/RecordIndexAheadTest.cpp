// The index read ahead must leave shapelib's index arrays as shapelib fills
// them itself when it reads the whole index at opening, and the records read
// through it the same.
#include "convert/RecordIndexAhead.h"

#include <gtest/gtest.h>

#include <string>

#include "convert/ShapefileHandles.h"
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

TEST(RecordIndexAhead, FillsTheIndexAsShapelibReadsItAndOnlyAsFarAsAsked) {
  test::TempDir dir;
  constexpr int kRecords = 9000;
  const std::string base = WriteRecords(dir, kRecords);
  SHPHandle whole = SHPOpen((base + ".shp").c_str(), "rb");  // the whole index at opening
  ASSERT_NE(whole, nullptr);
  for (const int asked : {kRecords, 5000, 0}) {
    ShpHandlePtr lazy = OpenShapeFile(base);
    RecordIndexAhead index(*lazy, asked);
    for (int i = 0; i < asked; ++i) {
      index.Before(i);
      ASSERT_EQ(lazy->panRecOffset[i], whole->panRecOffset[i]) << i;
      ASSERT_EQ(lazy->panRecSize[i], whole->panRecSize[i]) << i;
      if (i % 1000 == 0 || i == asked - 1) {
        ShapePtr read(SHPReadObject(lazy.get(), i));
        ASSERT_TRUE(read) << i;
        EXPECT_EQ(read->nVertices, 2 + i % 5 - (i % 97 == 5 ? 2 + i % 5 : 0)) << i;
      }
    }
    for (int i = asked; i < kRecords; ++i) ASSERT_EQ(lazy->panRecOffset[i], 0u) << i;
  }
  SHPClose(whole);
}

}  // namespace
}  // namespace dravik
