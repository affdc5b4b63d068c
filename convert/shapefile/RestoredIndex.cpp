#include "convert/shapefile/RestoredIndex.h"

#include <fcntl.h>
#include <shapefil.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

#include "convert/ConversionCancelled.h"
#include "convert/ConversionError.h"
#include "convert/shapefile/BufferedReadHooks.h"
#include "convert/shapefile/ShapefileParts.h"
#include "rtl/FdIo.h"
#include "rtl/InOutError.h"
#include "rtl/InputFile.h"

namespace dravik {
namespace {

// What the hooks of a rebuild and of the opening after it work on.
// shapelib hands a hook nothing but a file name, so the name it is given
// carries this state's address; no file of that name is ever opened.
struct HookState {
  HookState(const std::string& mainFile, const UniqueFd& shapesFd, const UniqueFd& indexFd,
            const std::atomic<bool>* stopFlag = nullptr, std::uint64_t bytes = 0)
      : shapesPath(mainFile), shapes(shapesFd), index(indexFd), stop(stopFlag), unread(bytes) {}

  const std::string& shapesPath;  // the main file's real path, for messages
  const UniqueFd& shapes;
  const UniqueFd& index;
  const std::atomic<bool>* stop;
  std::uint64_t unread;  // bytes of the main file the rebuild may still read
  bool stopped = false;
  int writeError = 0;  // shapelib does not look at what a write returns
};

constexpr std::string_view kNamePrefix = "dravik-index-";
constexpr std::size_t kExtensionLength = 4;

std::string HookName(const HookState& state) {
  std::array<char, 2 * sizeof(std::uintptr_t)> digits{};
  char* end = std::to_chars(digits.data(), digits.data() + digits.size(),
                            reinterpret_cast<std::uintptr_t>(&state), 16)
                  .ptr;
  return std::string(kNamePrefix) + std::string(digits.data(), end);
}

// The descriptor that a name handed to a hook stands for, and the state
// behind it; null for any other name.
const UniqueFd* FileNamed(const char* path, HookState*& state) {
  const std::string_view name(path);
  if (!name.starts_with(kNamePrefix) || name.size() <= kNamePrefix.size() + kExtensionLength) {
    return nullptr;
  }
  const std::string_view digits =
      name.substr(kNamePrefix.size(), name.size() - kNamePrefix.size() - kExtensionLength);
  std::uintptr_t address = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), address, 16);
  if (error != std::errc{} || end != digits.data() + digits.size()) return nullptr;
  state = reinterpret_cast<HookState*>(address);
  const std::string_view extension = name.substr(name.size() - kExtensionLength);
  if (extension == ".shp" || extension == ".SHP") return &state->shapes;
  if (extension == ".shx" || extension == ".SHX") return &state->index;
  return nullptr;
}

bool ForReading(const char* access) {
  return std::strpbrk(access, "wa+") == nullptr;
}

UniqueFd Duplicate(const UniqueFd& fd) {
  return UniqueFd(::fcntl(fd.Get(), F_DUPFD_CLOEXEC, 0));
}

// A file of the rebuild, behind shapelib's file pointer.
class RebuildFile {
 public:
  virtual ~RebuildFile() = default;
  virtual SAOffset Read(void* out, SAOffset size, SAOffset count) = 0;
  virtual SAOffset Write(const void* in, SAOffset size, SAOffset count) = 0;
  virtual SAOffset Seek(SAOffset offset, int whence) = 0;
  virtual SAOffset Tell() = 0;
  virtual int Close() = 0;
};

// The main file, read through the buffered hooks while the rebuild may go
// on: the rebuild reads each byte once at most, so never more bytes in all
// than the file holds, and nothing once a stop is asked for. A header that
// claims more, or a record whose length leads back to itself, ends there.
class ShapesReader final : public RebuildFile {
 public:
  ShapesReader(HookState& state, UniqueFd fd)
      : state_(state), file_(OpenBufferedReadFile(std::move(fd), state.shapesPath)) {
    SetBufferedReadHooks(hooks_);
  }
  ~ShapesReader() override { Close(); }

  bool IsOpen() const { return file_ != nullptr; }

  SAOffset Read(void* out, SAOffset size, SAOffset count) override {
    if (state_.stop != nullptr && state_.stop->load(std::memory_order_relaxed)) {
      state_.stopped = true;
    }
    SAOffset bytes = 0;
    if (state_.stopped || __builtin_mul_overflow(size, count, &bytes) || bytes > state_.unread) {
      return 0;
    }
    state_.unread -= bytes;
    return hooks_.FRead(out, size, count, file_);
  }
  SAOffset Write(const void*, SAOffset, SAOffset) override {
    errno = EBADF;
    return 0;
  }
  SAOffset Seek(SAOffset offset, int whence) override {
    return hooks_.FSeek(file_, offset, whence);
  }
  SAOffset Tell() override { return hooks_.FTell(file_); }
  int Close() override {
    return file_ != nullptr ? hooks_.FClose(std::exchange(file_, nullptr)) : 0;
  }

 private:
  HookState& state_;
  SAFile file_;
  SAHooks hooks_{};
};

// The rebuilt index, written to the unnamed file a run of consecutive bytes
// at a time: one system call for many entries.
class IndexWriter final : public RebuildFile {
 public:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  explicit IndexWriter(HookState& state)
      : state_(state), buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {}
  ~IndexWriter() override { Flush(); }

  SAOffset Read(void*, SAOffset, SAOffset) override {
    errno = EBADF;
    return 0;
  }
  SAOffset Write(const void* in, SAOffset size, SAOffset count) override {
    SAOffset bytes = 0;
    if (__builtin_mul_overflow(size, count, &bytes)) return 0;
    if (position_ != start_ + length_ || bytes > kBufferSize - length_) Flush();
    if (length_ == 0) start_ = position_;
    if (bytes > kBufferSize) {
      Keep(PwriteAll(SystemFdCalls(), state_.index.Get(), static_cast<const char*>(in), bytes,
                     static_cast<off_t>(position_)));
    } else {
      std::memcpy(buffer_.get() + length_, in, bytes);
      length_ += bytes;
    }
    position_ += bytes;
    return count;
  }
  SAOffset Seek(SAOffset offset, int whence) override {
    if (whence == SEEK_SET) {
      position_ = offset;
    } else if (whence == SEEK_CUR) {
      position_ += offset;  // a negative offset arrives wrapped around
    } else {
      errno = EINVAL;
      return static_cast<SAOffset>(-1);
    }
    return 0;
  }
  SAOffset Tell() override { return position_; }
  int Close() override {
    Flush();
    return state_.writeError == 0 ? 0 : EOF;
  }

 private:
  void Flush() {
    if (length_ > 0) {
      Keep(PwriteAll(SystemFdCalls(), state_.index.Get(), buffer_.get(), length_,
                     static_cast<off_t>(start_)));
    }
    length_ = 0;
  }
  void Keep(int error) {
    if (state_.writeError == 0) state_.writeError = error;
  }

  HookState& state_;
  std::unique_ptr<char[]> buffer_;
  std::uint64_t start_ = 0;  // where the buffer's bytes go
  std::size_t length_ = 0;
  std::uint64_t position_ = 0;
};

RebuildFile* FileOf(SAFile file) {
  return reinterpret_cast<RebuildFile*>(file);
}

// shapelib is C: nothing may leave the hooks as an exception.
SAFile OpenForRebuild(const char* path, const char* access) noexcept {
  HookState* state = nullptr;
  const UniqueFd* fd = FileNamed(path, state);
  try {
    if (fd != nullptr && fd == &state->shapes && ForReading(access)) {
      UniqueFd own = Duplicate(*fd);
      if (!own.IsOpen()) return nullptr;
      auto reader = std::make_unique<ShapesReader>(*state, std::move(own));
      return reader->IsOpen() ? reinterpret_cast<SAFile>(reader.release()) : nullptr;
    }
    if (fd != nullptr && fd == &state->index) {
      return reinterpret_cast<SAFile>(new IndexWriter(*state));
    }
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
    return nullptr;
  }
  errno = ENOENT;
  return nullptr;
}

SAOffset ReadForRebuild(void* out, SAOffset size, SAOffset count, SAFile file) {
  return FileOf(file)->Read(out, size, count);
}

SAOffset WriteForRebuild(void* in, SAOffset size, SAOffset count, SAFile file) {
  return FileOf(file)->Write(in, size, count);
}

SAOffset SeekForRebuild(SAFile file, SAOffset offset, int whence) {
  return FileOf(file)->Seek(offset, whence);
}

SAOffset TellForRebuild(SAFile file) {
  return FileOf(file)->Tell();
}

int FlushForRebuild(SAFile) {
  return 0;
}

int CloseForRebuild(SAFile file) {
  const std::unique_ptr<RebuildFile> owned(FileOf(file));
  return owned->Close();
}

// The opening after the rebuild: the main file and the rebuilt index, each
// through a descriptor of the handle's own.
SAFile OpenRebuilt(const char* path, const char* access) noexcept {
  HookState* state = nullptr;
  const UniqueFd* fd = FileNamed(path, state);
  if (fd == nullptr || !ForReading(access)) {
    errno = ENOENT;
    return nullptr;
  }
  UniqueFd own = Duplicate(*fd);
  return own.IsOpen()
             ? OpenBufferedReadFile(std::move(own), fd == &state->shapes ? state->shapesPath : path)
             : nullptr;
}

// The main file as shapelib finds it: the lower-case extension first. Only
// a regular file: a FIFO would wait for a writer, a device never end.
UniqueFd OpenMainFile(const std::string& baseName, std::string& path) {
  for (const std::string& candidate : PartPaths(baseName, ".shp")) {
    path = candidate;
    OpenedInput input = OpenRegularInput(path);
    if (input.fd.IsOpen()) return std::move(input.fd);
    if (input.error == ENOENT || input.error == ENOTDIR) continue;
    if (input.error != 0) throw EInOutError::FromErrno(input.error, IoOperation::kOpen, path);
    throw EConversionError("シェープファイルを開けません", path);
  }
  throw EConversionError("シェープファイルを開けません", baseName + ".shp");
}

std::string TemporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp != '\0' ? std::string(tmp) : "/tmp";
}

// A file without a name in the temporary folder; where the file system has
// no such files, a named one whose name goes at once.
UniqueFd UnnamedFile() {
  const std::string folder = TemporaryFolder();
  UniqueFd fd(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (fd.IsOpen()) return fd;
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    throw EInOutError::FromErrno(errno, IoOperation::kCreate, folder);
  }
  std::string path = folder + "/dravik-index-XXXXXX";
  fd.Reset(::mkostemp(path.data(), O_CLOEXEC));
  if (!fd.IsOpen()) throw EInOutError::FromErrno(errno, IoOperation::kCreate, path);
  ::unlink(path.c_str());
  return fd;
}

}  // namespace

RestoredIndex::RestoredIndex(const std::string& baseName, const std::atomic<bool>* stop)
    : shapes_(OpenMainFile(baseName, mainFile_)), index_(UnnamedFile()) {
  struct stat st {};
  if (::fstat(shapes_.Get(), &st) != 0) {
    throw EInOutError::FromErrno(errno, IoOperation::kRead, mainFile_);
  }
  HookState state(mainFile_, shapes_, index_, stop, static_cast<std::uint64_t>(st.st_size));
  SAHooks hooks;
  SASetupDefaultHooks(&hooks);
  hooks.FOpen = OpenForRebuild;
  hooks.FRead = ReadForRebuild;
  hooks.FWrite = WriteForRebuild;
  hooks.FSeek = SeekForRebuild;
  hooks.FTell = TellForRebuild;
  hooks.FFlush = FlushForRebuild;
  hooks.FClose = CloseForRebuild;
  hooks.Error = [](const char*) {};  // the failure is reported below, in the run's words
  const int restored = SHPRestoreSHX(HookName(state).c_str(), "rb", &hooks);
  if (state.stopped) throw EConversionCancelled();
  if (state.writeError != 0) {
    throw EInOutError::FromErrno(state.writeError, IoOperation::kWrite, TemporaryFolder());
  }
  if (restored == 0) {
    throw EConversionError("インデックスファイル (.shx) を作り直せません", mainFile_);
  }
}

ShpHandlePtr RestoredIndex::Open(const std::string& shownPath) const {
  const HookState state(mainFile_, shapes_, index_);
  return OpenShapelibShapes(HookName(state), shownPath, OpenRebuilt);
}

}  // namespace dravik
