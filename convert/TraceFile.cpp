/*
 * Finds and prepares the default trace path, builds record lines directly in the writer's buffer,
 * and closes the trace after a failed run.
 */
#include "convert/TraceFile.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "rtl/InOutError.h"
#include "rtl/NumberFormat.h"

namespace dravik {
namespace {

// An empty HOME counts as unset; the password database is asked next, and the root folder is the
// last resort.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  const passwd* pw = getpwuid(getuid());
  if (pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
  return "/";
}

// Creates every missing folder of `path`, like mkdir -p.
void MakeFolders(const std::string& path) {
  // Starting at 1 skips the leading slash, and running up to the size includes the last folder:
  // "/a/b" tries "/a", then "/a/b".
  for (std::size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos != path.size() && path[pos] != '/') continue;
    std::string folder = path.substr(0, pos);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      throw EInOutError::FromErrno(errno, IoOperation::kCreateFolder, folder);
    }
  }
  // EEXIST is also given for something that is not a folder, so the finished path is checked once
  // more.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    throw EInOutError::FromErrno(errno, IoOperation::kCreateFolder, path);
  }
  if (!S_ISDIR(st.st_mode)) throw EInOutError(kIoPathNotFound, IoOperation::kCreateFolder, path);
}

char* AppendText(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// The texts and four numbers of a record's line, with CR LF.
constexpr std::size_t kMaxLine = 40 + 4 * kMaxIntText;

}  // namespace

std::string PrepareDefaultTraceFilePath() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  // A relative XDG_CACHE_HOME is ignored like an unset one.
  std::string base = cache != nullptr && *cache == '/' ? cache : HomeFolder() + "/.cache";
  std::string folder = base + "/dravik";
  MakeFolders(folder);
  return folder + "/test.txt";
}

void TraceFile::WriteRecord(std::int32_t recordIndex, std::int32_t vertexCount,
                            std::int32_t partCount, std::int32_t secondPartStart) {
  // Built straight in the output buffer.
  char* p = out_.BeginLines(kMaxLine);
  // The fixed texts take 7 + 11 + 8 + 7 + 2 = 35 bytes, within the 40 that kMaxLine allows for
  // them.
  p = AppendText(p, "recNum=");
  p = AppendInt(p, recordIndex);
  p = AppendText(p, " nVertices=");
  p = AppendInt(p, vertexCount);
  p = AppendText(p, " nParts=");
  p = AppendInt(p, partCount);
  p = AppendText(p, " Start=");
  p = AppendInt(p, secondPartStart);
  out_.EndLines(AppendText(p, "\r\n"));
}

void TraceFile::CloseAfterFailure() noexcept {
  // With no open file there is nothing to put in place.
  if (!out_.IsOpen()) return;
  try {
    out_.Close();
  } catch (const EInOutError&) {
    // The run's own error is already on its way to the user.
  }
}

}  // namespace dravik
