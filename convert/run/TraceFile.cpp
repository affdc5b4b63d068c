#include "convert/run/TraceFile.h"

#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "convert/ConversionError.h"
#include "rtl/AtomicFileOutput.h"
#include "rtl/InOutError.h"
#include "rtl/NumberFormat.h"
#include "rtl/PathExt.h"
#include "rtl/UniqueFd.h"

namespace dravik {
namespace {

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  const passwd* pw = getpwuid(getuid());
  if (pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
  return "/";
}

// Creates every missing folder of `path`, like mkdir -p.
void MakeFolders(const std::string& path) {
  for (std::size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos != path.size() && path[pos] != '/') continue;
    std::string folder = path.substr(0, pos);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      throw EInOutError::FromErrno(errno, IoOperation::kCreateFolder, folder);
    }
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    throw EInOutError::FromErrno(errno, IoOperation::kCreateFolder, path);
  }
  if (!S_ISDIR(st.st_mode)) throw EInOutError(kIoPathNotFound, IoOperation::kCreateFolder, path);
}

// "recNum=", a record number and the kept rest of the line.
constexpr std::size_t kMaxHead = 7 + kMaxIntText;

constexpr const char* kOthersMayChange = "トレースファイルのフォルダを他のユーザーが変更できます";

// The folder that `fd` is open on, every link resolved.
std::string RealFolderPath(int fd, const std::string& given) {
  std::array<char, PATH_MAX> path;
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(proc.c_str(), path.data(), path.size());
  if (n > 0 && static_cast<std::size_t>(n) < path.size() && path[0] == '/') {
    return std::string(path.data(), static_cast<std::size_t>(n));
  }
  char* real = ::realpath(given.c_str(), nullptr);
  if (real == nullptr) throw EInOutError::FromErrno(errno, IoOperation::kCreate, given);
  std::string resolved(real);
  std::free(real);
  return resolved;
}

// Whoever may rename or replace a folder above the trace's could swap the
// trace's folder for one of their own, so each folder from the root down,
// links resolved, must be the user's or root's, and closed to others'
// writing unless sticky (where only an entry's owner may move it), as
// OpenSSH checks the folders of its files.
void CheckFoldersAbove(int folderFd, const std::string& folderPath) {
  const std::string real = RealFolderPath(folderFd, folderPath);
  std::vector<std::string> folders = {"/"};
  for (std::size_t end = real.find('/', 1); end != std::string::npos;
       end = real.find('/', end + 1)) {
    folders.push_back(real.substr(0, end));
  }
  for (const std::string& above : folders) {
    struct stat st {};
    if (::stat(above.c_str(), &st) != 0) {
      throw EInOutError::FromErrno(errno, IoOperation::kCreate, above);
    }
    const bool owned = st.st_uid == ::geteuid() || st.st_uid == 0;
    const bool othersWrite = (st.st_mode & S_IWOTH) != 0 && (st.st_mode & S_ISVTX) == 0;
    if (!owned || othersWrite) throw EConversionError(kOthersMayChange, above);
  }
}

std::string DefaultTraceFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  std::string base = cache != nullptr && *cache == '/' ? cache : HomeFolder() + "/.cache";
  return base + "/dravik";
}

}  // namespace

void TraceLineText::Append(TextBuffer& out, std::int32_t recordIndex, std::int32_t vertexCount,
                           std::int32_t partCount, std::int32_t secondPartStart) {
  if (tailLength_ == 0 || vertexCount != vertexCount_ || partCount != partCount_ ||
      secondPartStart != secondPartStart_) {
    char* p = AppendText(tail_, " nVertices=");
    p = AppendInt(p, vertexCount);
    p = AppendText(p, " nParts=");
    p = AppendInt(p, partCount);
    p = AppendText(p, " Start=");
    p = AppendInt(p, secondPartStart);
    p = AppendText(p, "\r\n");
    tailLength_ = static_cast<std::size_t>(p - tail_);
    vertexCount_ = vertexCount;
    partCount_ = partCount;
    secondPartStart_ = secondPartStart;
  }
  char* p = out.BeginLines(kMaxHead + kTailRoom);
  p = AppendText(p, "recNum=");
  p = recordNumber_.Append(p, recordIndex);
  std::memcpy(p, tail_, kTailRoom);  // a fixed size copies fastest
  out.EndLines(p + tailLength_);
}

std::string DefaultTraceFilePath() {
  return DefaultTraceFolder() + "/test.txt";
}

void MakeDefaultTraceFolder() {
  MakeFolders(DefaultTraceFolder());
}

void TraceFile::Create(const std::string& path) {
  const auto [folderPath, name] = SplitFolderAndName(path);
  if (name.empty()) throw EInOutError(kIoPathNotFound, IoOperation::kCreate, path);
  UniqueFd folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat st {};
  if (!folder.IsOpen() || ::fstat(folder.Get(), &st) != 0) {
    throw EInOutError::FromErrno(errno, IoOperation::kCreate, path);
  }
  if (st.st_uid != ::geteuid() || (st.st_mode & S_IWOTH) != 0) {
    throw EConversionError(kOthersMayChange, folderPath);
  }
  CheckFoldersAbove(folder.Get(), folderPath);
  out_.Create(AtomicFileOutput::InFolder(std::move(folder), name, path,
                                         AtomicFileOutput::Durability::kRenamedOnly));
}

void TraceFile::CloseAfterFailure() noexcept {
  if (!out_.IsOpen()) return;
  try {
    static_cast<void>(out_.Close());
  } catch (const EInOutError&) {
    // The run's own error is already on its way to the user.
  }
}

}  // namespace dravik
