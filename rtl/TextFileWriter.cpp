#include "rtl/TextFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "rtl/InOutError.h"

namespace dravik {

TextFileWriter::TextFileWriter() : buffer_(new char[kBufferSize]) {}

TextFileWriter::~TextFileWriter() {
  Release();
}

void TextFileWriter::Release() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  used_ = 0;
}

void TextFileWriter::Create(const std::string& path) {
  Release();
  pendingRemoval_ = false;
  path_ = path;
  if (path.empty()) throw EInOutError(kIoPathNotFound, IoOperation::kCreate, path);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw EInOutError::FromErrno(errno, IoOperation::kCreate, path);
  fd_ = fd;
  // Only a regular file that this writer created or emptied is ever removed.
  struct stat st {};
  pendingRemoval_ = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  device_ = st.st_dev;
  inode_ = st.st_ino;
}

void TextFileWriter::ThrowNotOpen() const {
  throw EInOutError(kIoFileNotOpen, IoOperation::kWrite, path_);
}

void TextFileWriter::Flush() {
  std::size_t done = 0;
  while (done < used_) {
    ssize_t n = ::write(fd_, buffer_.get() + done, used_ - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EInOutError::FromErrno(errno, IoOperation::kWrite, path_);
    }
    if (n == 0) throw EInOutError(kIoDiskFull, IoOperation::kWrite, path_);
    done += static_cast<std::size_t>(n);
  }
  used_ = 0;
}

void TextFileWriter::WriteLineSlow(std::string_view text) {
  if (fd_ < 0) ThrowNotOpen();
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
  if (fd_ < 0) ThrowNotOpen();
  Flush();
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) {
    throw EInOutError::FromErrno(errno, IoOperation::kClose, path_);
  }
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
