// The rows read ahead must be the bytes that shapelib's DBFReadTuple gives,
// row for row, in any order, and none where it gives none.
#include "convert/shapefile/TableRows.h"

#include <gtest/gtest.h>
#include <shapefil.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/FileDamage.h"
#include "tests/support/ShapefileBuilder.h"
#include "tests/support/TempDir.h"

namespace dravik {
namespace {

// More rows than a chunk holds (15 bytes each, the deletion flag included).
constexpr int kRows = 9000;

std::string WriteRows(const test::TempDir& dir) {
  const std::string base = dir / "rows";
  test::ShapefileBuilder builder(base, SHPT_POINT);
  const int code = builder.AddField("CODE", FTInteger, 9);
  const int name = builder.AddField("NAME", FTString, 5);
  for (int i = 0; i < kRows; ++i) {
    builder.AddPoint(i, -i);
    builder.SetInt(i, code, i * 7 - 300);
    builder.SetString(i, name, std::to_string(i % 1000));
  }
  builder.Close();
  return base;
}

// Asks for the rows in `order` and compares each with shapelib's reading of
// it through a handle of its own.
void ExpectRowsAsShapelibReadsThem(const std::string& base, const std::vector<int>& order) {
  const std::unique_ptr<DBFInfo, decltype(&DBFClose)> shapelib(
      DBFOpen((base + ".dbf").c_str(), "rb"), &DBFClose);
  ASSERT_NE(shapelib, nullptr);
  TableRows rows(base, DBFGetRecordCount(shapelib.get()));
  const std::size_t rowBytes = rows.RowBytes();
  ASSERT_EQ(rowBytes, 15u);
  for (const int row : order) {
    const char* ours = rows.Row(row);
    const char* theirs = DBFReadTuple(shapelib.get(), row);
    ASSERT_EQ(ours == nullptr, theirs == nullptr) << row;
    if (ours != nullptr) {
      ASSERT_EQ(std::string_view(ours, rowBytes), std::string_view(theirs, rowBytes)) << row;
    }
  }
}

TEST(TableRows, GivesEachRowAsShapelibReadsIt) {
  test::TempDir dir;
  const std::string base = WriteRows(dir);
  std::vector<int> order;
  for (int i = 0; i < kRows; ++i) order.push_back(i);
  // Back into a chunk read before, forward past several, about the end of
  // the first chunk (8 738 rows of 15 bytes), and out of range.
  for (const int row : {3, 8999, 4400, 8737, 8738, 0, -1, kRows, kRows + 5000, 17}) {
    order.push_back(row);
  }
  ExpectRowsAsShapelibReadsThem(base, order);
}

// A table cut short in the middle of a row: the rows the file holds whole
// are read, and the others are judged by shapelib, which reads none of them.
// In order, as a run reads them: shapelib's own handle leaves the part of a
// row it failed to read in its record buffer, which a read of the row before
// it would then give.
TEST(TableRows, LeavesTheRowsOfATableCutShortToShapelib) {
  test::TempDir dir;
  const std::string base = WriteRows(dir);
  const std::string path = base + ".dbf";
  test::TruncateFile(path, static_cast<long>(std::filesystem::file_size(path)) - 15 * 2000 - 7);
  std::vector<int> order;
  for (int i = 0; i < kRows; ++i) order.push_back(i);
  ExpectRowsAsShapelibReadsThem(base, order);
  TableRows rows(base, kRows);
  EXPECT_NE(rows.Row(6998), nullptr);
  EXPECT_EQ(rows.Row(6999), nullptr);
  EXPECT_EQ(std::string_view(rows.Row(6998), 15), "     48686998  ");
}

}  // namespace
}  // namespace dravik
