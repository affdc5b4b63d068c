/*
 * Moves whole buffers through file descriptors on top of calls that may transfer less than asked.
 * WriteAll and PwriteAll share one retry loop, TransferAll, and differ only in the call they hand
 * to it. PreadAll has a loop of its own, because there a count of zero means the end of the file
 * and not a failure. errno is read right after the failing call, before another call can change
 * it.
 */
#include "rtl/FdIo.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace dravik {
namespace {

class SystemCalls final : public FdCalls {
 public:
  ssize_t Write(int fd, const char* data, std::size_t size) const override {
    return ::write(fd, data, size);
  }
  ssize_t Pread(int fd, char* out, std::size_t size, off_t offset) const override {
    return ::pread(fd, out, size, offset);
  }
  ssize_t Pwrite(int fd, const char* data, std::size_t size, off_t offset) const override {
    return ::pwrite(fd, data, size, offset);
  }
  int Close(int fd) const override { return ::close(fd); }
  int Sync(int fd) const override { return ::fsync(fd); }
  int Rename(int fromFolder, const char* from, int toFolder, const char* to) const override {
    return ::renameat(fromFolder, from, toFolder, to);
  }
  int Link(int fromFolder, const char* from, int toFolder, const char* to,
           int flags) const override {
    return ::linkat(fromFolder, from, toFolder, to, flags);
  }
  int Chmod(int fd, mode_t mode) const override { return ::fchmod(fd, mode); }
  int Chown(int fd, uid_t owner, gid_t group) const override { return ::fchown(fd, owner, group); }
};

}  // namespace

const FdCalls& SystemFdCalls() noexcept {
  // Built on the first call, by one thread even when several arrive together; every caller gets a
  // reference to this one object, which holds no state.
  static const SystemCalls calls;
  return calls;
}

namespace {

// Hands `size` bytes to `transfer(done)`, which moves what it can of those
// from `done` on, until all are taken: 0, or the errno of the failure; one
// that takes nothing without an error counts as a full disk (ENOSPC).
template <typename Transfer>
int TransferAll(std::size_t size, const Transfer& transfer) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = transfer(done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Without this exit a call that keeps returning 0 would loop forever. A size of 0 never gets
    // here: it succeeds without a call.
    if (n == 0) return ENOSPC;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

int WriteAll(const FdCalls& calls, int fd, const char* data, std::size_t size) {
  return TransferAll(size,
                     [&](std::size_t done) { return calls.Write(fd, data + done, size - done); });
}

int PwriteAll(const FdCalls& calls, int fd, const char* data, std::size_t size, off_t offset) {
  return TransferAll(size, [&](std::size_t done) {
    // pwrite does not move the file's position, so the offset must advance with `done`: from
    // offset 100, after 4 bytes, the next call writes at 104.
    return calls.Pwrite(fd, data + done, size - done, offset + static_cast<off_t>(done));
  });
}

ssize_t PreadAll(const FdCalls& calls, int fd, char* out, std::size_t size, off_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = calls.Pread(fd, out + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      // Once bytes have arrived an error only ends the loop: failing after 4 of 10 bytes gives 4,
      // so a short count alone does not tell an error from the end of the file.
      if (done == 0) return -1;
      break;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

int CloseFd(const FdCalls& calls, int fd) {
  if (calls.Close(fd) == 0 || errno == EINTR) return 0;
  return errno;
}

int SyncFd(const FdCalls& calls, int fd) {
  while (calls.Sync(fd) != 0) {
    // Unlike close, an interrupted fsync leaves the descriptor open, so it can be called again.
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace dravik
