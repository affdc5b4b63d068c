// Reading and writing through file descriptors: the loops that go on after a
// short transfer and retry a call that a signal interrupted (EINTR). The
// system calls come through FdCalls, so that a test can hand in calls that
// misbehave as the system may.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace dravik {

class FdCalls {
 public:
  virtual ~FdCalls() = default;
  virtual ssize_t Write(int fd, const char* data, std::size_t size) const = 0;
  virtual ssize_t Pread(int fd, char* out, std::size_t size, off_t offset) const = 0;
  virtual ssize_t Pwrite(int fd, const char* data, std::size_t size, off_t offset) const = 0;
  virtual int Close(int fd) const = 0;
  virtual int Sync(int fd) const = 0;  // fsync
  // renameat and linkat: a test sees when a file takes its name among the
  // other calls, since that order decides what a crash leaves.
  virtual int Rename(int fromFolder, const char* from, int toFolder, const char* to) const = 0;
  virtual int Link(int fromFolder, const char* from, int toFolder, const char* to,
                   int flags) const = 0;
  // fchmod and fchown: a file that replaces another takes its permission
  // bits and owner, which some file systems refuse.
  virtual int Chmod(int fd, mode_t mode) const = 0;
  virtual int Chown(int fd, uid_t owner, gid_t group) const = 0;
};

// The operating system's own calls.
const FdCalls& SystemFdCalls() noexcept;

// Writes all `size` bytes. Returns 0, or the errno of the failure; a write
// that takes nothing without an error counts as a full disk (ENOSPC).
int WriteAll(const FdCalls& calls, int fd, const char* data, std::size_t size);
// The same at `offset`, leaving the file's position where it was.
int PwriteAll(const FdCalls& calls, int fd, const char* data, std::size_t size, off_t offset);

// Reads up to `size` bytes from `offset` on; fewer only at the end of the
// file or after an error. Returns the bytes read, or -1 (errno set) when an
// error came before any byte.
ssize_t PreadAll(const FdCalls& calls, int fd, char* out, std::size_t size, off_t offset);

// Closes `fd`. Returns 0, or the errno of the failure. EINTR is not retried
// and counts as closed: Linux releases the descriptor whatever close
// returns, and a second close could hit a descriptor opened since.
int CloseFd(const FdCalls& calls, int fd);

// Hands what the system holds of `fd` to the disk (fsync). Returns 0, or the
// errno of the failure.
int SyncFd(const FdCalls& calls, int fd);

}  // namespace dravik
