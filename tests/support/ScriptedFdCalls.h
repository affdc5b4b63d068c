// System calls that misbehave on cue, as the system may: the next calls
// follow a script, then every call goes to the system as it is. Renames and
// links always go to the system. The calls that succeed are noted in order.
#pragma once

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "rtl/FdIo.h"

namespace dravik::test {

class ScriptedFdCalls : public FdCalls {
 public:
  enum class Step {
    kShort,      // transfers half of what was asked (at least one byte)
    kInterrupt,  // fails with EINTR before transferring anything
    kNothing,    // transfers nothing and reports no error
    kFail,       // fails with `failure`
  };

  explicit ScriptedFdCalls(std::deque<Step> script, int failure = EIO)
      : script_(std::move(script)), failure_(failure) {}

  ssize_t Write(int fd, const char* data, std::size_t size) const override {
    return Note("write", Transfer(size, [&](std::size_t n) { return ::write(fd, data, n); }));
  }

  ssize_t Pwrite(int fd, const char* data, std::size_t size, off_t offset) const override {
    return Note("pwrite",
                Transfer(size, [&](std::size_t n) { return ::pwrite(fd, data, n, offset); }));
  }

  ssize_t Pread(int fd, char* out, std::size_t size, off_t offset) const override {
    return Note("pread",
                Transfer(size, [&](std::size_t n) { return ::pread(fd, out, n, offset); }));
  }

  // The descriptor is closed whatever the script says, as on Linux.
  int Close(int fd) const override {
    ++calls_;
    const Step step = Next();
    const int result = ::close(fd);
    if (step == Step::kInterrupt) return Fail(EINTR);
    if (step == Step::kFail) return Fail(failure_);
    return Note("close", result);
  }

  int Sync(int fd) const override {
    ++calls_;
    const Step step = Next();
    if (step == Step::kInterrupt) return Fail(EINTR);
    if (step == Step::kFail) return Fail(failure_);
    struct stat st {};
    const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    if (folder && folderSyncFailure_ != 0) return Fail(folderSyncFailure_);
    return Note(folder ? "fsync folder" : "fsync file", ::fsync(fd));
  }

  int Rename(int fromFolder, const char* from, int toFolder, const char* to) const override {
    return Note("rename", ::renameat(fromFolder, from, toFolder, to));
  }

  int Link(int fromFolder, const char* from, int toFolder, const char* to,
           int flags) const override {
    return Note("link", ::linkat(fromFolder, from, toFolder, to, flags));
  }

  // fchmod and fchown go to the system unless told to fail; they are not
  // noted among the calls.
  int Chmod(int fd, mode_t mode) const override {
    if (ownershipFailure_ != 0) return Fail(ownershipFailure_);
    return ::fchmod(fd, mode);
  }
  int Chown(int fd, uid_t owner, gid_t group) const override {
    if (ownershipFailure_ != 0) return Fail(ownershipFailure_);
    return ::fchown(fd, owner, group);
  }

  // From now on every fchmod and fchown fails with `err`, as on a file
  // system without owners or permission bits.
  void FailOwnership(int err) { ownershipFailure_ = err; }

  // From now on every fsync of a folder that the script lets through fails
  // with `err`.
  void FailFolderSyncs(int err) { folderSyncFailure_ = err; }

  int Calls() const { return calls_; }
  bool ScriptDone() const { return script_.empty(); }
  // The calls that succeeded, in order: "write", "pread", "close",
  // "fsync file", "fsync folder", "rename", "link".
  const std::vector<std::string>& Succeeded() const { return succeeded_; }

 private:
  static constexpr auto kSystem = static_cast<Step>(-1);

  // Runs the next step of a read or a write; `system(n)` transfers n bytes.
  template <class SystemCall>
  ssize_t Transfer(std::size_t size, SystemCall system) const {
    ++calls_;
    switch (Next()) {
      case Step::kShort:
        return system(size > 1 ? size / 2 : size);
      case Step::kInterrupt:
        return Fail(EINTR);
      case Step::kNothing:
        return 0;
      case Step::kFail:
        return Fail(failure_);
      default:
        return system(size);
    }
  }

  Step Next() const {
    if (script_.empty()) return kSystem;
    const Step step = script_.front();
    script_.pop_front();
    return step;
  }
  static int Fail(int err) {
    errno = err;
    return -1;
  }
  template <class Result>
  Result Note(const char* call, Result result) const {
    if (result >= 0) succeeded_.emplace_back(call);
    return result;
  }

  mutable std::deque<Step> script_;
  int failure_;
  mutable int calls_ = 0;
  mutable std::vector<std::string> succeeded_;
  int folderSyncFailure_ = 0;
  int ownershipFailure_ = 0;
};

}  // namespace dravik::test
