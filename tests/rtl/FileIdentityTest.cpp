#include "rtl/FileIdentity.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "rtl/InOutError.h"
#include "tests/support/TempDir.h"

namespace dravik {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

// One file whatever names it: a symbolic link, a hard link, an open
// descriptor; two files of equal bytes are two.
TEST(FileIdentity, SeesThroughLinksButNotThroughEqualBytes) {
  TempDir dir;
  test::WriteFile(dir / "a", "same");
  test::WriteFile(dir / "b", "same");
  fs::create_symlink("a", dir / "soft");
  fs::create_hard_link(dir / "a", dir / "hard");
  const std::optional<FileIdentity> a = IdentityOfPath(dir / "a");
  ASSERT_TRUE(a);
  EXPECT_EQ(IdentityOfPath(dir / "soft"), a);
  EXPECT_EQ(IdentityOfPath(dir / "hard"), a);
  EXPECT_NE(IdentityOfPath(dir / "b"), a);
  const int fd = ::open((dir / "a").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(IdentityOfFd(fd), a);
  ::close(fd);
  // The link itself is a file of its own.
  const int folder = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  EXPECT_NE(IdentityOfEntry(folder, "soft"), a);
  EXPECT_EQ(IdentityOfEntry(folder, "hard"), a);
  EXPECT_FALSE(IdentityOfEntry(folder, "missing"));
  ::close(folder);
  EXPECT_FALSE(IdentityOfPath(dir / "missing"));
}

// Links are followed to the file they name, relative ones from their own
// folder; a link to nothing gives where it points.
TEST(FileIdentity, FollowLinksLeadsWhereALinkPoints) {
  TempDir dir;
  fs::create_directory(dir / "sub");
  test::WriteFile(dir / "sub/real", "");
  fs::create_symlink("sub/real", dir / "first");
  fs::create_symlink(dir / "first", dir / "second");
  fs::create_symlink("nothing", dir / "sub/dangling");
  fs::create_symlink("loop", dir / "loop");
  EXPECT_EQ(FollowLinks(dir / "second", IoOperation::kCreate), dir / "sub/real");
  EXPECT_EQ(FollowLinks(dir / "sub/dangling", IoOperation::kCreate), dir / "sub/nothing");
  EXPECT_EQ(FollowLinks(dir / "sub/real", IoOperation::kCreate), dir / "sub/real");
  EXPECT_EQ(FollowLinks(dir / "missing", IoOperation::kCreate), dir / "missing");
  try {
    FollowLinks(dir / "loop", IoOperation::kCreate);
    ADD_FAILURE() << "a loop of links followed for ever";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.SystemError(), ELOOP);
    EXPECT_EQ(e.Path(), dir / "loop");
  }
}

}  // namespace
}  // namespace dravik
