// The counted-up text against AppendInt: in steps of one across every change
// of length, after jumps either way, from and to negative numbers and at the
// top of the range.
#include "rtl/RunningNumberText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace dravik {
namespace {

std::string_view TextOf(std::int64_t value, char* room) {
  return {room, static_cast<std::size_t>(AppendInt(room, value) - room)};
}

TEST(RunningNumberText, GivesWhatAppendIntGivesInAnyOrder) {
  std::vector<std::int64_t> values;
  for (std::int64_t v = 0; v <= 100100; ++v) values.push_back(v);
  for (const std::int64_t start :
       {std::int64_t{999999990}, std::int64_t{99999999990}, INT64_MAX - 3, std::int64_t{-5}}) {
    std::int64_t v = start;
    for (int k = 0; k < 12; ++k) {
      values.push_back(v);
      if (v == INT64_MAX) break;
      ++v;
    }
  }
  for (const int v : {7, 6, 9, 10, 8, 9, 1000, 999, 1000, 0, 1}) {
    values.push_back(v);
  }
  RunningNumberText running;
  for (const std::int64_t value : values) {
    char text[kMaxIntText];
    char expected[kMaxIntText];
    const char* end = running.Append(text, value);
    ASSERT_EQ(std::string_view(text, static_cast<std::size_t>(end - text)), TextOf(value, expected))
        << value;
  }
}

}  // namespace
}  // namespace dravik
