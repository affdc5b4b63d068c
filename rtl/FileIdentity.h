// Which file a path names. Two paths, or a path and an open file, are one
// file when their (device, inode) pairs are equal: the one test that sees
// through symbolic links, hard links and the spellings that a folder takes
// for one name (exFAT or FAT ignoring letter case). Every comparison of files
// for identity goes through FileIdentity.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <compare>
#include <optional>
#include <string>

#include "rtl/InOutError.h"

namespace dravik {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

// The identity of the file that `st` describes.
inline FileIdentity IdentityOf(const struct stat& st) noexcept {
  return {st.st_dev, st.st_ino};
}

// The file that `path` names, links followed; nothing (errno set) when it
// names none.
std::optional<FileIdentity> IdentityOfPath(const std::string& path) noexcept;

// The entry `name` of the open folder `folder` itself, a link not followed;
// nothing (errno set) when there is none.
std::optional<FileIdentity> IdentityOfEntry(int folder, const std::string& name) noexcept;

// The open file `fd`; nothing (errno set) when fstat fails.
std::optional<FileIdentity> IdentityOfFd(int fd) noexcept;

// The path of the file that `path` names once every symbolic link of its
// last component is followed, as the kernel follows them (at most 40); a
// relative link is taken from the folder that holds it. A link to nothing
// gives the path it points to: where a file made "at" the link goes. Raises
// EInOutError for `operation` naming `path` when a link cannot be read or
// the links go round.
std::string FollowLinks(const std::string& path, IoOperation operation);

}  // namespace dravik
