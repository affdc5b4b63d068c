#include "rtl/AtomicFileOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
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

}  // namespace
}  // namespace dravik
