// The vertex lines are built in one piece, and the cleaned layer name and
// the Z text are kept from one call to the next: none of it may change a
// byte of what is written.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/DxfEntityText.h"
#include "dxf/DxfFile.h"
#include "rtl/TextBuffer.h"
#include "rtl/TextFileWriter.h"
#include "tests/support/ExpectedDxf.h"
#include "tests/support/TempDir.h"

namespace dravik {
namespace {

using test::CrLfLines;
using test::ReadFile;
using test::TempDir;

// The same layer text object, changed in place between calls, gives each
// call its own layer line.
TEST(DxfVertexOutput, LayerNameChangedInPlaceIsWrittenAsItNowIs) {
  TempDir dir;
  DxfFile dxf;
  dxf.OpenDxfFile(dir / "a.dxf");
  DxfEntityText text = dxf.NewEntityText();
  TextBuffer entities;
  std::string layer = " lvl_A ";
  text.UseLayer(layer);
  text.Vertex(entities, 3, 1, 2, 0);
  layer[5] = 'B';
  text.UseLayer(layer);
  text.Vertex(entities, 3, 1, 2, 0);
  text.UseLayer(std::string(" lvl_A "));
  text.Vertex(entities, 3, 1, 2, 0);
  dxf.WriteEntities(entities.View());
  EXPECT_EQ(dxf.CloseDxfFile(), 0);
  std::vector<std::string> lines = CrLfLines(ReadFile(dir / "a.dxf"));
  ASSERT_EQ(lines.size(), 30u);
  EXPECT_EQ(lines[3], "lvl_A");
  EXPECT_EQ(lines[13], "lvl_B");
  EXPECT_EQ(lines[23], "lvl_A");
}

// A plain name taken as it is between two uses of the same cleaned name:
// the second is cleaned again, not mistaken for the plain one.
TEST(DxfVertexOutput, PlainLayerBetweenTwoCleanedLayersKeepsEachItsOwn) {
  DxfEntityText text;
  TextBuffer out;
  text.UseLayer(" a:b ");
  text.Vertex(out, 1, 1, 2, 0);
  text.UsePlainLayer("-12");
  text.Vertex(out, 1, 1, 2, 0);
  text.UseLayer(" a:b ");
  text.Vertex(out, 1, 1, 2, 0);
  const std::vector<std::string> lines = CrLfLines(std::string(out.View()));
  ASSERT_EQ(lines.size(), 30u);
  EXPECT_EQ(lines[3], "a_b");
  EXPECT_EQ(lines[13], "-12");
  EXPECT_EQ(lines[23], "a_b");
}

// The Z text is kept from vertex to vertex; every change of Z shows.
TEST(DxfVertexOutput, EachVertexHasItsOwnZ) {
  TempDir dir;
  DxfFile dxf;
  dxf.OpenDxfFile(dir / "z.dxf");
  DxfEntityText text = dxf.NewEntityText();
  TextBuffer entities;
  text.UseLayer("L");
  const double zs[] = {1, 1, 2.5, -0.0, 0.0, -0.000004, std::nan(""), -1e20, 1};
  for (double z : zs) text.Vertex(entities, 13, 0, 0, z);
  text.Vertex(entities, 3, 0, 0, 7);
  text.Vertex(entities, 13, 0, 0, 1);
  dxf.WriteEntities(entities.View());
  EXPECT_EQ(dxf.CloseDxfFile(), 0);
  std::vector<std::string> lines = CrLfLines(ReadFile(dir / "z.dxf"));
  const std::vector<std::string> expected = {"         1.00000", "         1.00000",
                                             "         2.50000", "         0.00000",
                                             "         0.00000", "         0.00000",
                                             "             NAN", "           -1E20",
                                             "         1.00000", "0.0",
                                             "         1.00000"};
  EXPECT_EQ(test::ValuesAfter(lines, " 30"), expected);
  // Type 13 gives 3D polylines, whose vertices say so; type 3 gives 2D ones.
  EXPECT_EQ(test::ValuesAfter(lines, " 70"), std::vector<std::string>(10, "32"));
  EXPECT_EQ(lines.size(), 12 * expected.size() - 2);
}

// Vertices handed over one block each across many hand-overs of the output
// buffer, and a layer name longer than the buffer itself.
TEST(DxfVertexOutput, BufferBoundariesAndHugeLayerNamesKeepEveryLine) {
  TempDir dir;
  DxfFile dxf;
  dxf.OpenDxfFile(dir / "b.dxf");
  DxfEntityText text = dxf.NewEntityText();
  TextBuffer entities;
  auto vertex = [&](std::string_view layer, int type, double x, double y, double z) {
    text.UseLayer(layer);
    text.Vertex(entities, type, x, y, z);
    dxf.WriteEntities(entities.View());
    entities.Clear();
  };
  const std::string huge(TextFileWriter::kBufferSize + 10, 'L');
  const int count = 20000;
  // 3D polyline vertices of 12 lines each.
  for (int i = 0; i < count; ++i) vertex("lvl_7", 15, -i * 0.5, i, 2.5);
  vertex(huge + "\r\n", 15, 1, 2, 3);
  vertex("lvl_7", 1, 1, 2, 3);
  EXPECT_EQ(dxf.CloseDxfFile(), 0);
  std::vector<std::string> lines = CrLfLines(ReadFile(dir / "b.dxf"));
  ASSERT_EQ(lines.size(), 12u * (count + 1) + 10u);
  for (int i = 0; i < count; i += 997) {
    const std::size_t at = 12u * static_cast<std::size_t>(i);
    char x[32];
    std::snprintf(x, sizeof x, "%16.5f", -i * 0.5);
    EXPECT_EQ(lines[at + 1], "VERTEX");
    EXPECT_EQ(lines[at + 3], "lvl_7");
    EXPECT_EQ(lines[at + 5], x);
    EXPECT_EQ(lines[at + 9], "         2.50000");
  }
  const std::size_t last = 12u * count;
  EXPECT_EQ(lines[last + 3], huge);
  EXPECT_EQ(lines[last + 9], "         3.00000");
  EXPECT_EQ(lines[last + 11], "32");
  EXPECT_EQ(lines[last + 13], "POINT");
  EXPECT_EQ(lines[last + 21], "0.0");
}

}  // namespace
}  // namespace dravik
