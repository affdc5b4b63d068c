#include "convert/shapefile/ShapefileParts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace dravik {
namespace {

// Each part in lower case first, then in upper case, as shapelib looks for
// them; every part a run reads.
TEST(ShapefileParts, LowerCaseFirstThenUpperCaseForEveryPart) {
  EXPECT_EQ(PartPaths("/d/roads", ".shx"),
            (std::array<std::string, 2>{"/d/roads.shx", "/d/roads.SHX"}));
  EXPECT_EQ(EveryPartPath("r"),
            (std::vector<std::string>{"r.shp", "r.SHP", "r.shx", "r.SHX", "r.dbf", "r.DBF", "r.cpg",
                                      "r.CPG", "r.prj", "r.PRJ"}));
}

TEST(ShapefileParts, FindPartGivesTheSpellingThatIsThere) {
  test::TempDir dir;
  test::WriteFile(dir / "roads.DBF", "");
  test::WriteFile(dir / "roads.shx", "");
  test::WriteFile(dir / "roads.SHX", "");
  EXPECT_EQ(FindPart(dir / "roads", ".dbf"), dir / "roads.DBF");
  EXPECT_EQ(FindPart(dir / "roads", ".shx"), dir / "roads.shx");
  EXPECT_EQ(FindPart(dir / "roads", ".prj"), dir / "roads.prj");
}

}  // namespace
}  // namespace dravik
