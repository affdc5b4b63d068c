#include "rtl/AtomicFileOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rtl/FdIo.h"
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
    out.Commit();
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

}  // namespace
}  // namespace dravik
