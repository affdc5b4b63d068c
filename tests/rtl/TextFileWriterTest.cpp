#include "rtl/TextFileWriter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "rtl/InOutError.h"
#include "tests/support/FileHandles.h"
#include "tests/support/ScriptedFdCalls.h"
#include "tests/support/TempDir.h"

namespace dravik {
namespace {

using test::FileExists;
using test::ReadFile;
using test::TempDir;

int CodeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EInOutError& e) {
    return e.ErrorCode();
  }
  return 0;
}

TEST(TextFileWriter, WritesCrLfLinesAndEmptiesAnExistingFile) {
  TempDir dir;
  test::WriteFile(dir / "out.txt", "old content that is longer");
  TextFileWriter out;
  out.Create(dir / "out.txt");
  out.WriteLine("first");
  out.WriteLine("");
  out.WriteLine(std::string(TextFileWriter::kBufferSize + 7, 'x'));  // longer than the buffer
  out.WriteLine("last");
  EXPECT_EQ(out.Close(), 0);
  EXPECT_EQ(ReadFile(dir / "out.txt"),
            "first\r\n\r\n" + std::string(TextFileWriter::kBufferSize + 7, 'x') + "\r\nlast\r\n");
}

TEST(TextFileWriter, CreationFailuresCreateNothing) {
  TempDir dir;
  TextFileWriter out;
  EXPECT_EQ(CodeOf([&] { out.Create(dir / "missing/out.txt"); }), kIoPathNotFound);
  EXPECT_EQ(CodeOf([&] { out.Create(""); }), kIoPathNotFound);
  EXPECT_EQ(CodeOf([&] { out.Create(dir.Path()); }), kIoIsAFolder);
  EXPECT_FALSE(FileExists(dir / "missing"));
  EXPECT_FALSE(out.IsOpen());
}

TEST(TextFileWriter, NotOpenIs103) {
  TextFileWriter out;
  EXPECT_EQ(CodeOf([&] { out.WriteLine("x"); }), kIoFileNotOpen);
  EXPECT_EQ(CodeOf([&] { static_cast<void>(out.Close()); }), kIoFileNotOpen);
}

TEST(TextFileWriter, FullDiskRaisesWhenTheBufferIsHandedOver) {
  TempDir dir;
  const test::ScriptedFdCalls calls({test::ScriptedFdCalls::Step::kFail}, ENOSPC);
  TextFileWriter out(calls);
  out.Create(dir / "full.txt");
  // Fits in the buffer: nothing reaches the system yet.
  out.WriteLine("short");
  EXPECT_EQ(CodeOf([&] {
              for (int i = 0; i < 100000; ++i) out.WriteLine("a line that fills the buffer");
            }),
            kIoDiskFull);
  out.Discard();
  EXPECT_FALSE(FileExists(dir / "full.txt"));
  // A device gets the whole file when it is closed (AtomicFileOutput): a
  // full one fails the close, and is never removed.
  const std::string full = dir / "device.txt";
  ASSERT_TRUE(test::LinkToFullDevice(full));
  TextFileWriter closing;
  closing.Create(full);
  closing.WriteLine("short");
  EXPECT_EQ(CodeOf([&] { static_cast<void>(closing.Close()); }), kIoDiskFull);
  EXPECT_TRUE(FileExists(test::kFullDevice));
}

TEST(TextFileWriter, DiscardRemovesAnUnfinishedFileButNotAFinishedOne) {
  TempDir dir;
  TextFileWriter out;
  out.Create(dir / "a.txt");
  out.WriteLine("x");
  out.Discard();
  EXPECT_FALSE(FileExists(dir / "a.txt"));
  out.Create(dir / "b.txt");
  EXPECT_EQ(out.Close(), 0);
  out.Discard();
  EXPECT_TRUE(FileExists(dir / "b.txt"));
}

// The system may take part of a buffer, or be interrupted by a signal before
// it takes anything: neither loses or repeats a byte.
TEST(TextFileWriter, ShortAndInterruptedWritesKeepEveryByte) {
  using Step = test::ScriptedFdCalls::Step;
  TempDir dir;
  const test::ScriptedFdCalls calls(
      {Step::kInterrupt, Step::kShort, Step::kShort, Step::kInterrupt, Step::kInterrupt});
  TextFileWriter out(calls);
  out.Create(dir / "out.txt");
  const std::string line(1000, 'x');
  std::string expected;
  for (int i = 0; i < 600; ++i) {  // more than twice the buffer
    out.WriteLine(line);
    expected += line + "\r\n";
  }
  EXPECT_EQ(out.Close(), 0);
  EXPECT_TRUE(calls.ScriptDone());
  EXPECT_EQ(ReadFile(dir / "out.txt"), expected);
}

// An operating-system error without a message of its own shows its number
// and the system's text, and names the file.
TEST(TextFileWriter, FailedCloseNamesTheErrorAndTheFile) {
  using Step = test::ScriptedFdCalls::Step;
  TempDir dir;
  const test::ScriptedFdCalls calls({Step::kFail});
  TextFileWriter out(calls);
  out.Create(dir / "out.txt");
  try {
    static_cast<void>(out.Close());
    FAIL() << "close succeeded";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), kIoSystemError);
    EXPECT_EQ(e.SystemError(), EIO);
    EXPECT_EQ(e.Operation(), IoOperation::kClose);
    EXPECT_EQ(std::string(e.what()), "I/O エラー (5): Input/output error: " + dir / "out.txt");
  }
  EXPECT_FALSE(out.IsOpen());
}

}  // namespace
}  // namespace dravik
