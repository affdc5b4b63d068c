#include "rtl/Trim.h"

#include <gtest/gtest.h>

namespace dravik {
namespace {

TEST(Trim, RemovesBytesUpTo32AtBothEndsOnly) {
  EXPECT_EQ(Trim("  ROADS   "), "ROADS");
  EXPECT_EQ(Trim("\t\r\nA B\x01\x1f"), "A B");
  EXPECT_EQ(Trim(std::string_view("\0X\0", 3)), "X");
  EXPECT_EQ(Trim("     "), "");
  // The ideographic space of code page 932 (0x81 0x40) is not trimmed.
  EXPECT_EQ(Trim("\x81\x40X\x81\x40 "), "\x81\x40X\x81\x40");
}

}  // namespace
}  // namespace dravik
