#include "convert/BufferedReadHooks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace dravik {
namespace {

class BufferedReadFile {
 public:
  // Small enough to stay in the cache, large enough that a run of short
  // records costs one system call per many records.
  static constexpr std::size_t kBufferSize = 64 * 1024;

  BufferedReadFile(int fd, std::uint64_t size, std::unique_ptr<char[]> buffer)
      : fd_(fd), size_(size), buffer_(std::move(buffer)) {}
  ~BufferedReadFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  BufferedReadFile(const BufferedReadFile&) = delete;
  BufferedReadFile& operator=(const BufferedReadFile&) = delete;

  // Copies up to `count` bytes from the position on and moves past them;
  // fewer at the end of the file or after a read error.
  std::size_t Read(char* out, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
      if (position_ >= bufferStart_ && position_ < bufferStart_ + bufferLength_) {
        std::size_t offset = static_cast<std::size_t>(position_ - bufferStart_);
        std::size_t n = std::min(count - done, bufferLength_ - offset);
        std::memcpy(out + done, buffer_.get() + offset, n);
        done += n;
        position_ += n;
        continue;
      }
      // A read larger than the buffer goes straight to the caller.
      if (count - done >= kBufferSize) {
        ssize_t n = PreadFull(out + done, count - done, position_);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
        position_ += static_cast<std::uint64_t>(n);
        break;
      }
      if (!Fill()) break;
    }
    return done;
  }

  int Seek(std::uint64_t offset, int whence) {
    switch (whence) {
      case SEEK_SET:
        position_ = offset;
        return 0;
      case SEEK_CUR:
        position_ += offset;  // a negative offset arrives wrapped around
        return 0;
      case SEEK_END:
        position_ = size_ + offset;
        return 0;
      default:
        errno = EINVAL;
        return -1;
    }
  }

  std::uint64_t Tell() const { return position_; }

  int Close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : EOF;
  }

 private:
  // Loads the buffer with the bytes from the position on; false at the end
  // of the file or on an error.
  bool Fill() {
    bufferLength_ = 0;
    if (position_ >= size_) return false;
    ssize_t n = PreadFull(buffer_.get(), kBufferSize, position_);
    if (n <= 0) return false;
    bufferStart_ = position_;
    bufferLength_ = static_cast<std::size_t>(n);
    return true;
  }

  ssize_t PreadFull(char* out, std::size_t count, std::uint64_t at) const {
    std::size_t done = 0;
    while (done < count) {
      ssize_t n = ::pread(fd_, out + done, count - done, static_cast<off_t>(at + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
  }

  int fd_;
  std::uint64_t size_;
  std::unique_ptr<char[]> buffer_;
  std::uint64_t bufferStart_ = 0;
  std::size_t bufferLength_ = 0;
  std::uint64_t position_ = 0;
};

BufferedReadFile* FileOf(SAFile file) {
  return reinterpret_cast<BufferedReadFile*>(file);
}

// shapelib is C: nothing may leave these functions as an exception.
SAFile Open(const char* path, const char* access) {
  if (std::strpbrk(access, "wa+") != nullptr) {
    errno = EACCES;
    return nullptr;
  }
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[BufferedReadFile::kBufferSize]);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !buffer) {
    ::close(fd);
    return nullptr;
  }
  auto* file = new (std::nothrow)
      BufferedReadFile(fd, static_cast<std::uint64_t>(st.st_size), std::move(buffer));
  if (file == nullptr) ::close(fd);
  return reinterpret_cast<SAFile>(file);
}

SAOffset Read(void* out, SAOffset size, SAOffset count, SAFile file) {
  if (size == 0 || count == 0) return 0;
  if (count > SIZE_MAX / size) return 0;
  std::size_t bytes = FileOf(file)->Read(static_cast<char*>(out), size * count);
  return bytes / size;
}

SAOffset Write(void*, SAOffset, SAOffset, SAFile) {
  errno = EBADF;
  return 0;
}

SAOffset Seek(SAFile file, SAOffset offset, int whence) {
  return static_cast<SAOffset>(FileOf(file)->Seek(offset, whence));
}

SAOffset Tell(SAFile file) {
  return FileOf(file)->Tell();
}

int Flush(SAFile) {
  return 0;
}

int Close(SAFile file) {
  BufferedReadFile* f = FileOf(file);
  int result = f->Close();
  delete f;
  return result;
}

}  // namespace

void SetBufferedReadHooks(SAHooks& hooks) {
  hooks.FOpen = Open;
  hooks.FRead = Read;
  hooks.FWrite = Write;
  hooks.FSeek = Seek;
  hooks.FTell = Tell;
  hooks.FFlush = Flush;
  hooks.FClose = Close;
}

}  // namespace dravik
