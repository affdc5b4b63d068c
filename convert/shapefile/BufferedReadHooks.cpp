#include "convert/shapefile/BufferedReadHooks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "rtl/FdIo.h"
#include "rtl/InOutError.h"
#include "rtl/InputFile.h"
#include "rtl/UniqueFd.h"

namespace dravik {
namespace {

struct ReadFailure {
  int error = 0;  // 0: none noted
  IoOperation operation = IoOperation::kRead;
  std::string path;
};

thread_local ReadFailure noted;

// Notes the failure `err` of `operation` on `path` unless one is noted.
void NoteFailure(int err, IoOperation operation, const char* path) noexcept {
  if (noted.error != 0 || err == 0) return;
  try {
    noted.path = path;
  } catch (...) {
    noted.path.clear();  // the errno still goes out, without its file
  }
  noted.error = err;
  noted.operation = operation;
}

// shapelib reads a point's index entry and record in pieces of 4 to 28
// bytes: copied inline as two overlapping words they cost a few instructions
// instead of a call of memcpy each.
template <std::size_t kWord>
void CopyOverlapping(char* out, const char* in, std::size_t count) {
  std::memcpy(out, in, kWord);
  std::memcpy(out + count - kWord, in + count - kWord, kWord);
}

inline void CopyBytes(char* out, const char* in, std::size_t count) {
  if (count >= 16 && count <= 32) {
    CopyOverlapping<16>(out, in, count);
  } else if (count >= 8 && count < 16) {
    CopyOverlapping<8>(out, in, count);
  } else if (count >= 4 && count < 8) {
    CopyOverlapping<4>(out, in, count);
  } else {
    std::memcpy(out, in, count);
  }
}

class BufferedReadFile {
 public:
  // Small enough to stay in the cache, large enough that a run of short
  // records costs one system call per many records.
  static constexpr std::size_t kBufferSize = 64 * 1024;

  BufferedReadFile(UniqueFd fd, std::uint64_t size, std::unique_ptr<char[]> buffer,
                   std::string path)
      : fd_(std::move(fd)), size_(size), buffer_(std::move(buffer)), path_(std::move(path)) {}

  // Copies `count` bytes from the position on and moves past them when the
  // buffer holds them all, as it does for most reads; false otherwise.
  bool ReadBuffered(char* out, std::size_t count) {
    const std::uint64_t offset = position_ - bufferStart_;  // huge when before the buffer
    if (offset > bufferLength_ || count > bufferLength_ - offset) return false;
    CopyBytes(out, buffer_.get() + offset, count);
    position_ += count;
    return true;
  }

  // Copies up to `count` bytes from the position on and moves past them;
  // fewer at the end of the file or after a read error.
  [[gnu::noinline]] std::size_t Read(char* out, std::size_t count) {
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

  int Close() { return CloseFd(SystemFdCalls(), fd_.Release()) == 0 ? 0 : EOF; }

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

  // A failed read is noted: shapelib takes it for the file's end.
  ssize_t PreadFull(char* out, std::size_t count, std::uint64_t at) const {
    const ssize_t n = PreadAll(InputCalls(), fd_.Get(), out, count, static_cast<off_t>(at));
    if (n < 0) NoteFailure(errno, IoOperation::kRead, path_.c_str());
    return n;
  }

  UniqueFd fd_;
  std::uint64_t size_;
  std::unique_ptr<char[]> buffer_;
  std::string path_;  // for messages
  std::uint64_t bufferStart_ = 0;
  std::size_t bufferLength_ = 0;
  std::uint64_t position_ = 0;
};

BufferedReadFile* FileOf(SAFile file) {
  return reinterpret_cast<BufferedReadFile*>(file);
}

// shapelib is C: nothing may leave these functions as an exception. The
// file is owned by shapelib's handle from Open to Close.
SAFile Open(const char* path, const char* access) noexcept {
  if (std::strpbrk(access, "wa+") != nullptr) {
    errno = EACCES;
    return nullptr;
  }
  // A FIFO or a device is refused before a byte is read. A missing file is
  // shapelib's to report, as it tries another spelling of its name.
  OpenedInput input = OpenRegularInput(path);
  if (input.error != 0 || !input.fd.IsOpen()) {
    if (input.error != ENOENT && input.error != ENOTDIR) {
      NoteFailure(input.error, IoOperation::kOpen, path);
    }
    if (input.error != 0) errno = input.error;
    return nullptr;
  }
  return OpenBufferedReadFile(std::move(input.fd), path);
}

// A read that the buffer cannot serve whole, or of items larger than a byte.
[[gnu::noinline]] SAOffset ReadUnbuffered(void* out, SAOffset size, SAOffset count,
                                          BufferedReadFile* buffered) {
  std::size_t total = 0;
  if (size == 0 || count == 0 || __builtin_mul_overflow(size, count, &total)) return 0;
  if (buffered->ReadBuffered(static_cast<char*>(out), total)) return count;
  const std::size_t bytes = buffered->Read(static_cast<char*>(out), total);
  return bytes == total ? count : bytes / size;
}

// Called several times for every record, always for bytes (items of size
// 1): that read, from the buffer, saves no registers and calls nothing.
SAOffset Read(void* out, SAOffset size, SAOffset count, SAFile file) {
  BufferedReadFile* const buffered = FileOf(file);
  if (size == 1 && buffered->ReadBuffered(static_cast<char*>(out), count)) return count;
  return ReadUnbuffered(out, size, count, buffered);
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
  const std::unique_ptr<BufferedReadFile> owned(FileOf(file));
  return owned->Close();
}

}  // namespace

void ForgetReadFailure() noexcept {
  noted.error = 0;
}

void RaiseReadFailure() {
  if (noted.error == 0) return;
  const int err = std::exchange(noted.error, 0);
  throw EInOutError::FromErrno(err, noted.operation, noted.path);
}

SAFile OpenBufferedReadFile(UniqueFd fd, const std::string& path) noexcept {
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) {
    NoteFailure(errno, IoOperation::kOpen, path.c_str());
    return nullptr;
  }
  try {
    auto file = std::make_unique<BufferedReadFile>(
        std::move(fd), static_cast<std::uint64_t>(st.st_size),
        std::make_unique_for_overwrite<char[]>(BufferedReadFile::kBufferSize), path);
    return reinterpret_cast<SAFile>(file.release());
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
    return nullptr;
  }
}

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
