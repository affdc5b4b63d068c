/*
 * Turns a path, a folder entry or an open descriptor into the device and inode pair that the stat
 * calls report, and resolves symbolic links by hand. FollowLinks replaces the path by its link's
 * target, hop by hop, until lstat fails or finds something other than a link. Its errors name the
 * path first given, not the hop that failed.
 */
#include "rtl/FileIdentity.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

namespace dravik {
namespace {

// As many links as the kernel follows before it gives up with ELOOP.
constexpr int kMaxLinks = 40;

}  // namespace

std::optional<FileIdentity> IdentityOfPath(const std::string& path) noexcept {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return IdentityOf(st);
}

std::optional<FileIdentity> IdentityOfEntry(int folder, const std::string& name) noexcept {
  struct stat st {};
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return IdentityOf(st);
}

std::optional<FileIdentity> IdentityOfFd(int fd) noexcept {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return IdentityOf(st);
}

std::string FollowLinks(const std::string& given, IoOperation operation) {
  std::string path = given;
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::array<char, PATH_MAX> target;
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) throw EInOutError::FromErrno(errno, operation, given);
    // readlink cuts a long target without saying so, so a buffer filled to the last byte may hold
    // only part of it. Refusing an empty target keeps front() below valid.
    if (n == 0 || static_cast<std::size_t>(n) == target.size()) {
      throw EInOutError::FromErrno(ENAMETOOLONG, operation, given);
    }
    std::string next(target.data(), static_cast<std::size_t>(n));
    // A relative link is relative to the folder that holds it.
    const auto slash = path.rfind('/');
    // The slash is copied too: "a/b/link" pointing to "c" gives "a/b/c".
    if (next.front() != '/' && slash != std::string::npos) next.insert(0, path, 0, slash + 1);
    path = std::move(next);
  }
  throw EInOutError::FromErrno(ELOOP, operation, given);
}

}  // namespace dravik
