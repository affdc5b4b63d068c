#include "rtl/AtomicFileOutput.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "rtl/FdIo.h"
#include "rtl/InOutError.h"
#include "tests/support/ScriptedFdCalls.h"
#include "tests/support/TempDir.h"

namespace dravik {
namespace {

using test::ReadFile;
using test::TempDir;
using Calls = std::vector<std::string>;

// The new file is on the disk before it takes the target's name, and that
// name before Commit returns; in any other order a power loss can leave an
// empty or a missing file at the path. When the descriptor closes does not
// matter.
TEST(AtomicFileOutput, SyncsTheFileBeforeTheRenameAndTheFolderAfterIt) {
  struct Case {
    const char* name;
    AtomicFileOutput::Durability durability;
    Calls expected;
  };
  const Case cases[] = {
      {"synced",
       AtomicFileOutput::Durability::kSynced,
       {"write", "fsync file", "link", "rename", "fsync folder"}},
      {"renamed only", AtomicFileOutput::Durability::kRenamedOnly, {"write", "link", "rename"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    test::WriteFile(dir / "out.txt", "old");
    const test::ScriptedFdCalls calls({});
    AtomicFileOutput out = AtomicFileOutput::ForPath(dir / "out.txt", c.durability, calls);
    ASSERT_EQ(WriteAll(calls, out.Fd(), "new", 3), 0);
    ASSERT_EQ(out.Commit(), 0);
    EXPECT_EQ(ReadFile(dir / "out.txt"), "new") << c.name;

    Calls made = calls.Succeeded();
    std::erase(made, "close");
    Calls expected = c.expected;
    // Only an unnamed file (O_TMPFILE) is linked to a temporary name; where
    // the file system has none, the new file is named from the start.
    if (std::ranges::find(made, "link") == made.end()) std::erase(expected, "link");
    EXPECT_EQ(made, expected) << c.name;
  }
}

// A failed sync of the file leaves the target as it was. One of the folder
// comes after the rename, when the target already holds the new file: it is
// told, not raised as a failure that kept the old file.
TEST(AtomicFileOutput, FailedSyncRaisesBeforeTheRenameAndIsToldAfterIt) {
  using Step = test::ScriptedFdCalls::Step;
  struct Case {
    const char* name;
    std::deque<Step> script;  // the first step is the file's fsync
    int folderFailure;
    int raised;  // errno of the EInOutError raised; 0 for none
    int told;    // what Commit returns; -1 when it raised
    const char* target;
  };
  const Case cases[] = {
      {"file", {Step::kFail}, 0, EIO, -1, "old"},
      {"folder", {}, EIO, 0, EIO, "new"},
      {"folder on a file system that cannot sync one", {}, EINVAL, 0, 0, "new"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    test::WriteFile(dir / "out.txt", "old");
    test::ScriptedFdCalls calls(c.script);
    calls.FailFolderSyncs(c.folderFailure);
    int raised = 0;
    int told = -1;
    {
      AtomicFileOutput out =
          AtomicFileOutput::ForPath(dir / "out.txt", AtomicFileOutput::Durability::kSynced, calls);
      ASSERT_EQ(WriteAll(SystemFdCalls(), out.Fd(), "new", 3), 0);
      try {
        told = out.Commit();
      } catch (const EInOutError& e) {
        raised = e.SystemError();
      }
    }
    EXPECT_EQ(raised, c.raised) << c.name;
    EXPECT_EQ(told, c.told) << c.name;
    EXPECT_EQ(ReadFile(dir / "out.txt"), c.target) << c.name;
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1)
        << c.name;
  }
}

// A FIFO's reader at `path`, opened without waiting and read without waiting.
class FifoReader {
 public:
  explicit FifoReader(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
  ~FifoReader() {
    if (fd_ >= 0) ::close(fd_);
  }
  // What is there to read now; `ended` tells whether the writer has gone.
  std::string Take(bool& ended) {
    std::string taken;
    char block[4096];
    ended = false;
    for (;;) {
      const ssize_t n = ::read(fd_, block, sizeof block);
      if (n > 0) {
        taken.append(block, static_cast<std::size_t>(n));
        continue;
      }
      ended = n == 0;
      return taken;
    }
  }

 private:
  int fd_;
};

// A FIFO cannot be rewritten where it was written, nor replaced: the output
// goes to a private copy, which may be written at any offset, and the FIFO
// gets the whole of it at Commit() and nothing before. Without Commit() its
// reader sees the end without a byte.
TEST(AtomicFileOutput, FifoGetsTheWholeOutputAtCommitAndNothingWithout) {
  for (const bool commit : {true, false}) {
    TempDir dir;
    const std::string fifo = dir / "drawing";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    FifoReader reader(fifo);
    bool ended = false;
    {
      AtomicFileOutput out = AtomicFileOutput::ForPath(fifo, AtomicFileOutput::Durability::kSynced);
      ASSERT_EQ(WriteAll(out.Calls(), out.Fd(), "head ???? tail", 14), 0);
      ASSERT_EQ(PwriteAll(out.Calls(), out.Fd(), "room", 4, 5), 0);
      EXPECT_EQ(reader.Take(ended), "") << "passed on before Commit";
      EXPECT_FALSE(ended);
      if (commit) {
        EXPECT_EQ(out.Commit(), 0);
      }
    }
    EXPECT_EQ(reader.Take(ended), commit ? "head room tail" : "");
    EXPECT_TRUE(ended);
    // Nothing beside the FIFO, which stays one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  }
}

// The copy lies in the folder of temporary files, unnamed: nothing is left
// there however the output ends, and a failure to make it there names it.
TEST(AtomicFileOutput, FifosCopyIsUnnamedInTheFolderOfTemporaryFiles) {
  TempDir dir;
  const std::string fifo = dir / "drawing";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "tmp");
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before != nullptr ? before : "";
  ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
  {
    FifoReader reader(fifo);
    AtomicFileOutput out = AtomicFileOutput::ForPath(fifo, AtomicFileOutput::Durability::kSynced);
    EXPECT_EQ(out.WritePath(), dir / "tmp");
    EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp"));
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp"));
  ::setenv("TMPDIR", (dir / "missing").c_str(), 1);
  {
    FifoReader reader(fifo);
    try {
      AtomicFileOutput::ForPath(fifo, AtomicFileOutput::Durability::kSynced);
      ADD_FAILURE() << "no copy to make, and no error";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.Path(), dir / "missing");
    }
  }
  if (before != nullptr) {
    ::setenv("TMPDIR", saved.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

TEST(AtomicFileOutput, IsWrittenInPlaceForFifosAndDevicesOnly) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  test::WriteFile(dir / "file", "");
  std::filesystem::create_symlink("/dev/null", dir / "null");
  EXPECT_TRUE(AtomicFileOutput::IsWrittenInPlace(dir / "fifo"));
  EXPECT_TRUE(AtomicFileOutput::IsWrittenInPlace("/dev/null"));
  EXPECT_TRUE(AtomicFileOutput::IsWrittenInPlace(dir / "null"));
  EXPECT_FALSE(AtomicFileOutput::IsWrittenInPlace(dir / "file"));
  EXPECT_FALSE(AtomicFileOutput::IsWrittenInPlace(dir.Path()));
  EXPECT_FALSE(AtomicFileOutput::IsWrittenInPlace(dir / "missing"));
  EXPECT_FALSE(AtomicFileOutput::IsWrittenInPlace(""));
}

}  // namespace
}  // namespace dravik
