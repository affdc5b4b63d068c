// Whether the file at a path is as a test found it: still missing, or the
// same file with the same modification time. A test that a run creates
// nothing at a path outside its own folder (/dev/null.dxf) looks at it so,
// and is not failed by a file that an older build left there.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>

namespace dravik::test {

class UntouchedFile {
 public:
  explicit UntouchedFile(std::string path) : path_(std::move(path)), before_(State()) {}
  bool Untouched() const { return State() == before_; }

 private:
  using FileState = std::tuple<dev_t, ino_t, long long>;
  std::optional<FileState> State() const {
    struct stat st {};
    if (::lstat(path_.c_str(), &st) != 0) return std::nullopt;
    return FileState{st.st_dev, st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
  }

  std::string path_;
  std::optional<FileState> before_;
};

}  // namespace dravik::test
