/*
 * Runs the read, write and close helpers on real temporary files while scripted calls inject short
 * transfers, interruptions and errors in a fixed order. Results, call counts and bytes are checked
 * against that script; the last test needs none and follows one descriptor between owners.
 */
#include "rtl/FdIo.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>

#include "rtl/UniqueFd.h"
#include "tests/support/ScriptedFdCalls.h"
#include "tests/support/TempDir.h"

namespace dravik {
namespace {

using test::ReadFile;
using test::ScriptedFdCalls;
using test::TempDir;
using Step = ScriptedFdCalls::Step;

const std::string kText = "a text that takes several writes to hand over";

UniqueFd CreateFile(const std::string& path) {
  return UniqueFd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
}

TEST(WriteAll, GoesOnAfterShortWritesAndInterruptions) {
  TempDir dir;
  UniqueFd fd = CreateFile(dir / "out");
  ASSERT_TRUE(fd.IsOpen());
  const ScriptedFdCalls calls({Step::kShort, Step::kInterrupt, Step::kShort, Step::kInterrupt});
  EXPECT_EQ(WriteAll(calls, fd.Get(), kText.data(), kText.size()), 0);
  EXPECT_TRUE(calls.ScriptDone());
  // Four scripted steps and one last call for the rest of the text: an interruption costs a call
  // and moves no bytes.
  EXPECT_EQ(calls.Calls(), 5);
  EXPECT_EQ(ReadFile(dir / "out"), kText);
}

TEST(WriteAll, ReportsWhatStopsIt) {
  TempDir dir;
  UniqueFd fd = CreateFile(dir / "out");
  // A write that takes nothing is reported as ENOSPC, since repeating it could loop for ever.
  const struct {
    Step step;
    int err;
  } cases[] = {{Step::kFail, EIO}, {Step::kNothing, ENOSPC}};
  for (const auto& c : cases) {
    const ScriptedFdCalls calls({Step::kShort, c.step});
    EXPECT_EQ(WriteAll(calls, fd.Get(), kText.data(), kText.size()), c.err);
    EXPECT_EQ(calls.Calls(), 2);  // an error is not retried
  }
}

TEST(PreadAll, GoesOnAfterShortReadsAndInterruptions) {
  TempDir dir;
  test::WriteFile(dir / "in", kText);
  UniqueFd fd(::open((dir / "in").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(fd.IsOpen());
  // The text has 45 bytes and the buffer 55, so reading from offset 2 returns 43.
  std::string got(kText.size() + 10, '\0');
  const ScriptedFdCalls calls({Step::kInterrupt, Step::kShort, Step::kInterrupt, Step::kShort});
  // Asks for more than the file holds from offset 2: gets its end.
  EXPECT_EQ(PreadAll(calls, fd.Get(), got.data(), got.size(), 2),
            static_cast<ssize_t>(kText.size() - 2));
  EXPECT_EQ(got.substr(0, kText.size() - 2), kText.substr(2));
  EXPECT_TRUE(calls.ScriptDone());

  // An error after some bytes gives those; one before any byte gives -1.
  const ScriptedFdCalls late({Step::kShort, Step::kFail});
  EXPECT_EQ(PreadAll(late, fd.Get(), got.data(), 10, 0), 5);
  const ScriptedFdCalls early({Step::kFail});
  // Cleared so that the EIO below cannot be left over from the failed read before.
  errno = 0;
  EXPECT_EQ(PreadAll(early, fd.Get(), got.data(), 10, 0), -1);
  EXPECT_EQ(errno, EIO);
}

TEST(CloseFd, AnInterruptedCloseIsDoneAndNotRepeated) {
  TempDir dir;
  const ScriptedFdCalls interrupted({Step::kInterrupt});
  // Linux frees the descriptor even when close is interrupted, so a second close could hit another
  // file given the same number. Release() keeps UniqueFd from closing it as well.
  EXPECT_EQ(CloseFd(interrupted, CreateFile(dir / "a").Release()), 0);
  EXPECT_EQ(interrupted.Calls(), 1);
  const ScriptedFdCalls failing({Step::kFail});
  EXPECT_EQ(CloseFd(failing, CreateFile(dir / "b").Release()), EIO);
}

TEST(UniqueFd, ClosesOnceAndMovesOwnership) {
  TempDir dir;
  UniqueFd a = CreateFile(dir / "a");
  const int fd = a.Get();
  ASSERT_GE(fd, 0);
  UniqueFd b = std::move(a);
  EXPECT_FALSE(a.IsOpen());  // NOLINT(bugprone-use-after-move): moved-from is empty
  EXPECT_EQ(b.Get(), fd);
  // Assigning an empty owner closes the held descriptor; nothing is opened before fcntl looks, so
  // the number is not reused.
  b = UniqueFd();
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);  // closed
}

}  // namespace
}  // namespace dravik
