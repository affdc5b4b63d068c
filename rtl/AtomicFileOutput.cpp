#include "rtl/AtomicFileOutput.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "rtl/InOutError.h"
#include "rtl/PathExt.h"

namespace dravik {
namespace {

// How much of the target's name the temporary name repeats, leaving room
// for its own parts within the 255 bytes of a name.
constexpr std::size_t kNameInTemporary = 200;
constexpr int kNameAttempts = 100;

[[noreturn]] void Raise(int err, IoOperation operation, const std::string& path) {
  throw EInOutError::FromErrno(err, operation, path);
}

// A hidden name that no one else will pick: ".<name>.<10 random characters>.tmp".
std::string TemporaryName(std::string_view name) {
  std::uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    bits = static_cast<std::uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15u ^
           static_cast<std::uint64_t>(now.tv_sec) ^ static_cast<std::uint64_t>(::getpid()) << 32;
  }
  constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string text = ".";
  text.append(name.substr(0, kNameInTemporary));
  text += '.';
  for (int i = 0; i < 10; ++i, bits /= kDigits.size()) text += kDigits[bits % kDigits.size()];
  return text + ".tmp";
}

// How a file system without owners or permission bits (FAT, exFAT, many
// FUSE ones: ENOSYS), or a process without the right, refuses to keep them:
// the new file is then as the system makes it.
bool CannotKeep(int err) {
  return err == EPERM || err == EOPNOTSUPP || err == ENOSYS;
}

// How long a wait for a FIFO's reader or for room in it lasts before the
// stop request is looked at again.
constexpr int kWaitMilliseconds = 20;
// How much of a temporary copy is passed on to its target at a time.
constexpr std::size_t kCopyBlock = 256 * 1024;

// The folder of temporary files: $TMPDIR, else /tmp.
std::string TemporaryFilesFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

bool IsWrittenInPlaceMode(mode_t mode) {
  return !S_ISREG(mode) && !S_ISDIR(mode) && !S_ISLNK(mode);
}

bool Stopped(const std::atomic<bool>* stop) {
  return stop != nullptr && stop->load(std::memory_order_relaxed);
}

// The calls of a file opened without blocking (a FIFO, a terminal): a write
// that finds no room waits until there is, or until a stop is requested,
// which fails it with ECANCELED.
class WaitingFdCalls final : public FdCalls {
 public:
  WaitingFdCalls(const FdCalls& calls, const std::atomic<bool>* stop)
      : calls_(calls), stop_(stop) {}

  ssize_t Write(int fd, const char* data, std::size_t size) const override {
    for (;;) {
      const ssize_t n = calls_.Write(fd, data, size);
      if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return n;
      if (Stopped(stop_)) {
        errno = ECANCELED;
        return -1;
      }
      pollfd room{fd, POLLOUT, 0};
      ::poll(&room, 1, kWaitMilliseconds);
    }
  }
  ssize_t Pread(int fd, char* out, std::size_t size, off_t offset) const override {
    return calls_.Pread(fd, out, size, offset);
  }
  ssize_t Pwrite(int fd, const char* data, std::size_t size, off_t offset) const override {
    return calls_.Pwrite(fd, data, size, offset);
  }
  int Close(int fd) const override { return calls_.Close(fd); }
  int Sync(int fd) const override { return calls_.Sync(fd); }
  int Rename(int fromFolder, const char* from, int toFolder, const char* to) const override {
    return calls_.Rename(fromFolder, from, toFolder, to);
  }
  int Link(int fromFolder, const char* from, int toFolder, const char* to,
           int flags) const override {
    return calls_.Link(fromFolder, from, toFolder, to, flags);
  }
  int Chmod(int fd, mode_t mode) const override { return calls_.Chmod(fd, mode); }
  int Chown(int fd, uid_t owner, gid_t group) const override {
    return calls_.Chown(fd, owner, group);
  }

 private:
  const FdCalls& calls_;
  const std::atomic<bool>* stop_;
};

}  // namespace

AtomicFileOutput::AtomicFileOutput(const FdCalls& calls, std::string path, Durability durability)
    : calls_(calls), path_(std::move(path)), durability_(durability) {}

AtomicFileOutput::AtomicFileOutput(AtomicFileOutput&& other) noexcept
    : calls_(other.calls_),
      waiting_(std::move(other.waiting_)),
      path_(std::move(other.path_)),
      durability_(other.durability_),
      file_(std::move(other.file_)),
      direct_(std::move(other.direct_)),
      copyFolder_(std::move(other.copyFolder_)),
      folder_(std::move(other.folder_)),
      name_(std::move(other.name_)),
      temporary_(std::exchange(other.temporary_, {})),
      unnamed_(other.unnamed_),
      identity_(other.identity_) {}

AtomicFileOutput::~AtomicFileOutput() {
  Abandon();
}

bool AtomicFileOutput::IsWrittenInPlace(const std::string& path) noexcept {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && IsWrittenInPlaceMode(st.st_mode);
}

AtomicFileOutput AtomicFileOutput::ForPath(const std::string& path, Durability durability,
                                           const FdCalls& calls, const std::atomic<bool>* stop) {
  if (path.empty()) throw EInOutError(kIoPathNotFound, IoOperation::kCreate, path);
  // Opened as named, so that the kernel follows the links: /dev/stdout's
  // leads through /proc to a pipe that no path names.
  if (IsWrittenInPlace(path)) return Direct(path, path, calls, stop);
  const std::string target = FollowLinks(path, IoOperation::kCreate);
  std::optional<struct stat> replaced;
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) Raise(EISDIR, IoOperation::kCreate, path);
    if (!S_ISREG(st.st_mode)) return Direct(target, path, calls, stop);
    replaced = st;
  } else if (errno != ENOENT) {
    Raise(errno, IoOperation::kCreate, path);
  }
  const auto [folderPath, name] = SplitFolderAndName(target);
  UniqueFd folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.IsOpen()) Raise(errno, IoOperation::kCreate, path);
  AtomicFileOutput output(calls, path, durability);
  output.folder_ = std::move(folder);
  output.name_ = name;
  output.CreateTemporary(replaced);
  return output;
}

AtomicFileOutput AtomicFileOutput::InFolder(UniqueFd folder, const std::string& name,
                                            std::string path, Durability durability,
                                            const FdCalls& calls) {
  AtomicFileOutput output(calls, std::move(path), durability);
  std::optional<struct stat> replaced;
  struct stat st {};
  if (::fstatat(folder.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(st.st_mode)) Raise(EISDIR, IoOperation::kCreate, output.path_);
    if (S_ISREG(st.st_mode)) replaced = st;
  } else if (errno != ENOENT) {
    Raise(errno, IoOperation::kCreate, output.path_);
  }
  output.folder_ = std::move(folder);
  output.name_ = name;
  output.CreateTemporary(replaced);
  return output;
}

AtomicFileOutput AtomicFileOutput::Direct(const std::string& target, std::string path,
                                          const FdCalls& calls, const std::atomic<bool>* stop) {
  AtomicFileOutput output(calls, std::move(path), Durability::kRenamedOnly);
  // Opened without blocking, a FIFO without a reader refuses (ENXIO) where
  // it would wait; the wait is made here, in steps.
  struct stat st {};
  const bool fifo = ::stat(target.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
  for (;;) {
    output.direct_.Reset(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (output.direct_.IsOpen()) break;
    if (errno != ENXIO || !fifo) Raise(errno, IoOperation::kCreate, output.path_);
    if (Stopped(stop)) Raise(ECANCELED, IoOperation::kCreate, output.path_);
    const timespec pause{0, kWaitMilliseconds * 1000000L};
    ::nanosleep(&pause, nullptr);
  }
  output.waiting_ = std::make_unique<WaitingFdCalls>(calls, stop);
  // A regular file put there since it was looked at is not written in place.
  if (::fstat(output.direct_.Get(), &st) != 0 || !IsWrittenInPlaceMode(st.st_mode)) {
    Raise(EAGAIN, IoOperation::kCreate, output.path_);
  }
  // The reader waits meanwhile; a run that fails closes the target having
  // passed nothing, and the reader sees the end at once.
  output.CreateCopy();
  return output;
}

// The copy is unnamed from the start where the file system allows: nobody
// else can open it, and it goes with its last descriptor, however the run
// ends. Elsewhere it is named for an instant only.
void AtomicFileOutput::CreateCopy() {
  copyFolder_ = TemporaryFilesFolder();
  file_.Reset(::open(copyFolder_.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600));
  if (file_.IsOpen()) return;
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    Raise(errno, IoOperation::kCreate, copyFolder_);
  }
  std::string name = copyFolder_ + "/dravik-copy-XXXXXX";
  file_.Reset(::mkostemp(name.data(), O_CLOEXEC));
  if (!file_.IsOpen()) Raise(errno, IoOperation::kCreate, copyFolder_);
  ::unlink(name.c_str());
}

// The whole copy, from its start, into the target.
void AtomicFileOutput::PassCopyOn() {
  const std::unique_ptr<char[]> block = std::make_unique_for_overwrite<char[]>(kCopyBlock);
  for (off_t at = 0;;) {
    const ssize_t n = PreadAll(calls_, file_.Get(), block.get(), kCopyBlock, at);
    if (n < 0) Raise(errno, IoOperation::kRead, copyFolder_);
    if (n == 0) return;
    const int err = WriteAll(*waiting_, direct_.Get(), block.get(), static_cast<std::size_t>(n));
    if (err != 0) Raise(err, IoOperation::kWrite, path_);
    at += n;
  }
}

void AtomicFileOutput::CreateTemporary(const std::optional<struct stat>& replaced) {
  file_.Reset(::openat(folder_.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  unnamed_ = file_.IsOpen();
  if (!unnamed_) {
    // How a file system or kernel without unnamed files says so.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      Raise(errno, IoOperation::kCreate, path_);
    }
    for (int attempt = 1; !file_.IsOpen(); ++attempt) {
      std::string name = TemporaryName(name_);
      file_.Reset(::openat(folder_.Get(), name.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
      if (file_.IsOpen()) {
        temporary_ = std::move(name);
      } else if (errno != EEXIST || attempt == kNameAttempts) {
        Raise(errno, IoOperation::kCreate, path_);
      }
    }
  }
  struct stat st {};
  if (::fstat(file_.Get(), &st) != 0) Raise(errno, IoOperation::kCreate, path_);
  identity_ = IdentityOf(st);
  // A replaced file keeps its owner and group where the process may give
  // them (root may; others only a group they are in), and its permission
  // bits; a new one is the process's, with 0666 less the umask.
  if (!replaced) return;
  if ((replaced->st_uid != st.st_uid || replaced->st_gid != st.st_gid) &&
      calls_.Chown(file_.Get(), replaced->st_uid, replaced->st_gid) != 0 && !CannotKeep(errno)) {
    Raise(errno, IoOperation::kCreate, path_);
  }
  if (calls_.Chmod(file_.Get(), replaced->st_mode & 0777) != 0 && !CannotKeep(errno)) {
    Raise(errno, IoOperation::kCreate, path_);
  }
}

void AtomicFileOutput::NameUnnamedFile() {
  const std::string procPath = "/proc/self/fd/" + std::to_string(file_.Get());
  for (int attempt = 1;; ++attempt) {
    std::string name = TemporaryName(name_);
    // Linking the descriptor itself needs a privilege (CAP_DAC_READ_SEARCH);
    // its /proc entry names the same file for every process.
    if (calls_.Link(file_.Get(), "", folder_.Get(), name.c_str(), AT_EMPTY_PATH) == 0 ||
        calls_.Link(AT_FDCWD, procPath.c_str(), folder_.Get(), name.c_str(), AT_SYMLINK_FOLLOW) ==
            0) {
      temporary_ = std::move(name);
      unnamed_ = false;
      return;
    }
    if (errno != EEXIST || attempt == kNameAttempts) Raise(errno, IoOperation::kCreate, path_);
  }
}

int AtomicFileOutput::Commit() {
  if (!file_.IsOpen()) throw EInOutError(kIoFileNotOpen, IoOperation::kClose, path_);
  if (direct_.IsOpen()) {
    PassCopyOn();
    file_.Reset();
    const int err = CloseFd(calls_, direct_.Release());
    if (err != 0) Raise(err, IoOperation::kClose, path_);
    return 0;
  }
  if (durability_ == Durability::kSynced) {
    const int err = SyncFd(calls_, file_.Get());
    if (err != 0) Raise(err, IoOperation::kClose, path_);
  }
  // An unnamed file cannot be renamed; it gets a temporary name first.
  if (unnamed_) NameUnnamedFile();
  const int err = CloseFd(calls_, file_.Release());
  if (err != 0) Raise(err, IoOperation::kClose, path_);
  if (calls_.Rename(folder_.Get(), temporary_.c_str(), folder_.Get(), name_.c_str()) != 0) {
    Raise(errno, IoOperation::kCreate, path_);
  }
  temporary_.clear();
  int folderErr = 0;
  if (durability_ == Durability::kSynced) {
    // The new name is on the disk once the folder is. Some file systems
    // cannot sync a folder (EINVAL) and have nothing to wait for. Any other
    // failure is told, not raised: the target already holds the new file.
    folderErr = SyncFd(calls_, folder_.Get());
    if (folderErr == EINVAL) folderErr = 0;
  }
  folder_.Reset();
  return folderErr;
}

void AtomicFileOutput::Abandon() noexcept {
  file_.Reset();  // an unnamed file goes with its last descriptor
  direct_.Reset();
  // Removes the name only while it still names the file made here.
  if (!temporary_.empty() && IdentityOfEntry(folder_.Get(), temporary_) == identity_) {
    ::unlinkat(folder_.Get(), temporary_.c_str(), 0);
  }
  temporary_.clear();
  folder_.Reset();
}

}  // namespace dravik
