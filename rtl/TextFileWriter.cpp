#include "rtl/TextFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "rtl/InOutError.h"

namespace dravik {

TextFileWriter::TextFileWriter(const FdCalls& calls)
    : calls_(calls), buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {}

void TextFileWriter::Release() noexcept {
  fd_.Reset();
  used_ = 0;
}

void TextFileWriter::Create(const std::string& path) {
  Release();
  pendingRemoval_ = false;
  path_ = path;
  if (path.empty()) throw EInOutError(kIoPathNotFound, IoOperation::kCreate, path);
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.IsOpen()) throw EInOutError::FromErrno(errno, IoOperation::kCreate, path);
  // Only a regular file that this writer created or emptied is ever removed.
  struct stat st {};
  pendingRemoval_ = ::fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode);
  fd_ = std::move(fd);
  device_ = st.st_dev;
  inode_ = st.st_ino;
}

void TextFileWriter::ThrowNotOpen() const {
  throw EInOutError(kIoFileNotOpen, IoOperation::kWrite, path_);
}

void TextFileWriter::Flush() {
  const int err = WriteAll(calls_, fd_.Get(), buffer_.get(), used_);
  if (err != 0) throw EInOutError::FromErrno(err, IoOperation::kWrite, path_);
  used_ = 0;
}

void TextFileWriter::WriteLineSlow(std::string_view text) {
  if (!fd_.IsOpen()) ThrowNotOpen();
  // A line longer than the buffer is passed through in pieces.
  while (!text.empty()) {
    if (used_ == kBufferSize) Flush();
    std::size_t n = std::min(text.size(), kBufferSize - used_);
    std::char_traits<char>::copy(buffer_.get() + used_, text.data(), n);
    used_ += n;
    text.remove_prefix(n);
  }
  for (char c : {'\r', '\n'}) {
    if (used_ == kBufferSize) Flush();
    buffer_[used_++] = c;
  }
}

void TextFileWriter::Close() {
  if (!fd_.IsOpen()) ThrowNotOpen();
  Flush();
  const int err = CloseFd(calls_, fd_.Release());
  if (err != 0) throw EInOutError::FromErrno(err, IoOperation::kClose, path_);
  pendingRemoval_ = false;
}

void TextFileWriter::Discard() noexcept {
  Release();
  struct stat st {};
  // The path must still name the file that was written, not one put there since.
  if (pendingRemoval_ && ::stat(path_.c_str(), &st) == 0 && st.st_dev == device_ &&
      st.st_ino == inode_) {
    ::unlink(path_.c_str());
  }
  pendingRemoval_ = false;
}

}  // namespace dravik
