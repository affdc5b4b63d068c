// The buffered read hooks must behave as stdio does for every seek and read
// that shapelib makes: compared operation by operation with fseek/fread.
#include "convert/shapefile/BufferedReadHooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/DeterministicRandom.h"
#include "tests/support/TempDir.h"

namespace dravik {
namespace {

using test::TempDir;

// Runs the hooks that SetBufferedReadHooks fills in against real stdio on the same file. One test
// sends a long random mix of reads and seeks to both handles and compares counts, bytes and
// position after each step; the two handles must get the same calls, or every later comparison is
// off. The other test checks which modes open a file and that a write through a read handle writes
// nothing. The hooks table is zeroed first and filled in by the constructor's body.
class BufferedReadHooksTest : public ::testing::Test {
 protected:
  BufferedReadHooksTest() { SetBufferedReadHooks(hooks_); }

  std::string MakeFile(std::size_t size) {
    std::string bytes(size, '\0');
    // i * 7 alone repeats every 256 bytes, so i / 251 shifts the pattern: byte 0 is 0, while byte
    // 256 is 1792 + 1, which is 1 modulo 256. A read from a wrong block therefore shows.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    const std::string path = dir_ / "data.bin";
    test::WriteFile(path, bytes);
    return path;
  }

  TempDir dir_;
  SAHooks hooks_{};
};

TEST_F(BufferedReadHooksTest, SeeksAndReadsLikeStdio) {
  const std::string path = MakeFile(300 * 1024 + 17);
  SAFile file = hooks_.FOpen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::FILE* reference = std::fopen(path.c_str(), "rb");
  ASSERT_NE(reference, nullptr);
  test::DeterministicRandom random(7);
  std::vector<char> got(200 * 1024);
  std::vector<char> expected(got.size());
  for (int step = 0; step < 20000; ++step) {
    int action = random.Below(10);
    if (action < 4) {
      // Short records mostly, now and then one larger than the buffer.
      SAOffset size = random.Below(4) == 0 ? 1 : 1 + static_cast<SAOffset>(random.Below(8));
      SAOffset count = static_cast<SAOffset>(random.Below(20) == 0
                                                 ? random.Below(static_cast<int>(got.size() / size))
                                                 : random.Below(200));
      // Bytes past what was read must stay as they were: the short reads
      // are copied in words that may overlap, never beyond their end.
      std::memset(got.data(), '#', std::min<std::size_t>(got.size(), size * count + 64));
      SAOffset n = hooks_.FRead(got.data(), size, count, file);
      std::size_t m = std::fread(expected.data(), size, count, reference);
      ASSERT_EQ(n, m) << "step " << step;
      ASSERT_EQ(0, std::memcmp(got.data(), expected.data(), n * size)) << "step " << step;
      const std::size_t end = std::min<std::size_t>(got.size(), size * count + 64);
      for (std::size_t i = size * count; i < end; ++i) ASSERT_EQ(got[i], '#') << "step " << step;
    } else if (action < 9) {
      // Reaches past the file's end, at 300 KB and 17 bytes, so that reads starting beyond it are
      // compared too.
      long offset = random.Below(320 * 1024);
      int whence = SEEK_SET;
      if (action == 7) {
        whence = SEEK_CUR;
        offset = random.Below(2000) - 1000;
        // A seek to before the start would fail, so it becomes a seek of 0: from position 300 an
        // offset of -700 would give -400.
        if (std::ftell(reference) + offset < 0) offset = 0;
      } else if (action == 8) {
        whence = SEEK_END;
        offset = -random.Below(1000);
      }
      // SAOffset is unsigned, so a negative offset arrives wrapped and the hook has to take it as
      // signed again.
      ASSERT_EQ(hooks_.FSeek(file, static_cast<SAOffset>(offset), whence), 0u);
      ASSERT_EQ(std::fseek(reference, offset, whence), 0);
    }
    // Action 9 does neither a read nor a seek and only compares the position.
    ASSERT_EQ(hooks_.FTell(file), static_cast<SAOffset>(std::ftell(reference))) << "step " << step;
  }
  EXPECT_EQ(hooks_.FClose(file), 0);
  std::fclose(reference);
}

TEST_F(BufferedReadHooksTest, OpensForReadingOnly) {
  const std::string path = MakeFile(10);
  EXPECT_EQ(hooks_.FOpen((dir_ / "missing.bin").c_str(), "rb"), nullptr);
  EXPECT_EQ(hooks_.FOpen(path.c_str(), "r+b"), nullptr);
  EXPECT_EQ(hooks_.FOpen(path.c_str(), "wb"), nullptr);
  EXPECT_EQ(test::ReadFile(path).size(), 10u);  // nothing emptied it
  SAFile file = hooks_.FOpen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  char byte = 0;
  EXPECT_EQ(hooks_.FWrite(&byte, 1, 1, file), 0u);
  EXPECT_EQ(hooks_.FClose(file), 0);
}

}  // namespace
}  // namespace dravik
