/*
 * Checks how the text of a record limit becomes a number and what that number does to a run. Blank
 * text gives the largest 32-bit value, in practice no limit, while text that cannot be read gives
 * -1, which converts no record. The fixture tests then convert point files with such texts and
 * compare the trace lines, one to a record, and the entity lines, ten to a record.
 */
#include <gtest/gtest.h>

#include "tests/convert/ConversionFixture.h"

namespace dravik::test {
namespace {

TEST(MaxElementCount, FollowsThePlatformIntegerRules) {
  // Leading spaces are skipped but a trailing one refuses the text, and a tab passes only when the
  // whole text is blank. "$" and "0x" start hexadecimal, so "０ｘ１Ｆ" is 1 * 16 + 15 = 31. 2147483648
  // is one past the largest value and gives -1.
  const std::pair<const char*, std::int32_t> cases[] = {{"", 2147483647},
                                                        {"   ", 2147483647},
                                                        {"\t \r\n", 2147483647},
                                                        {" 3", 3},
                                                        {"3 ", -1},
                                                        {"3x", -1},
                                                        {"\t3", -1},
                                                        {"0", 0},
                                                        {"-1", -1},
                                                        {"2147483648", -1},
                                                        {"$10", 16},
                                                        {"0x10", 16},
                                                        {"$FFFFFFFF", -1},
                                                        // as a Japanese input method types it
                                                        {"１０", 10},
                                                        {"－１", -1},
                                                        {"＄１０", 16},
                                                        {"０ｘ１Ｆ", 31},
                                                        {"０Ｘｆｆ", 255},
                                                        {"　", 2147483647},
                                                        {"　３", 3},
                                                        {"３　", -1},
                                                        {"１0", 10},
                                                        {"三", -1},
                                                        {"１．５", -1}};
  for (auto [text, count] : cases) EXPECT_EQ(MaxElementCount(text), count) << '"' << text << '"';
}

class RecordLimit : public ConversionFixture {
 protected:
  void SetUp() override {
    ShapefileBuilder shp(Base(), SHPT_POINT);
    for (int i = 0; i < 20; ++i) shp.AddPoint(i, i);
  }
};

TEST_F(RecordLimit, ConvertsTheFirstNRecords) {
  const std::pair<const char*, std::size_t> cases[] = {
      {"", 20},  {"  ", 20},        {"3", 3},    {" 3", 3},    {"3 ", 0},  {"three", 0}, {"0", 0},
      {"-5", 0}, {"2147483648", 0}, {"$10", 16}, {"0x10", 16}, {"\t3", 0}, {"100", 20}};
  for (auto [text, records] : cases) {
    log_.lines.clear();
    Convert(Base() + ".shp", text);
    Lines trace = TraceLines();
    ASSERT_EQ(trace.size(), records) << '"' << text << '"';
    // With no records there is no last line to look at, and back() on an empty list is undefined.
    if (records > 0) {
      // rfind from position 0 matches only at the start of the line; the space after the number
      // keeps recNum=1 from matching recNum=19.
      EXPECT_EQ(trace.back().rfind("recNum=" + std::to_string(records - 1) + " ", 0), 0u);
    }
    EXPECT_EQ(EntityLines().size(), records * 10) << '"' << text << '"';
  }
}

// A file large enough that the record index is made ready in one go: every
// record up to the limit is read from its own place.
TEST_F(RecordLimit, LargeFileIsReadRecordByRecordUpToTheLimit) {
  constexpr int kPoints = 100000;
  {
    ShapefileBuilder shp(Base(), SHPT_POINT);
    // Y is the negated X, so a swapped pair of coordinates would show.
    for (int i = 0; i < kPoints; ++i) shp.AddPoint(i, -i);
  }
  for (const int limit : {kPoints, 70000}) {
    Convert(Base() + ".shp", limit == kPoints ? "" : std::to_string(limit));
    const Lines entities = EntityLines();
    ASSERT_EQ(entities.size(), static_cast<std::size_t>(limit) * 10) << limit;
    // 65535 and 65536 lie on either side of 2^16; both limits are above them, so both runs reach
    // these records.
    for (const int i : {0, 65535, 65536, limit - 1}) {
      const auto at = static_cast<std::size_t>(i) * 10;
      EXPECT_EQ(std::stod(entities[at + 5]), i) << i;
      EXPECT_EQ(std::stod(entities[at + 7]), -i) << i;
    }
    EXPECT_EQ(TraceLines().size(), static_cast<std::size_t>(limit));
  }
}

}  // namespace
}  // namespace dravik::test
