#include "convert/ShapefileCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

#include "convert/ConversionError.h"
#include "rtl/FdIo.h"
#include "rtl/UniqueFd.h"

namespace dravik {
namespace {

constexpr std::int64_t kHeaderSize = 100;
constexpr std::int64_t kIndexEntrySize = 8;

// A file opened read-only for the checks, closed on every path.
class InputFile {
 public:
  explicit InputFile(std::string path)
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), path_(std::move(path)) {}

  bool IsOpen() const { return fd_.IsOpen(); }
  const std::string& Path() const { return path_; }

  // The size of a regular file; -1 for anything else.
  std::int64_t Size() const {
    struct stat st {};
    if (::fstat(fd_.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return st.st_size;
  }

  // Reads exactly `n` bytes at `offset`; false when the file holds fewer.
  bool ReadAt(std::int64_t offset, unsigned char* out, std::size_t n) const {
    return PreadAll(SystemFdCalls(), fd_.Get(), reinterpret_cast<char*>(out), n,
                    static_cast<off_t>(offset)) == static_cast<ssize_t>(n);
  }

 private:
  UniqueFd fd_;
  std::string path_;
};

// shapelib tries the lower-case extension first, then the upper-case one.
InputFile OpenAsShapelibDoes(const std::string& baseName, const char* lower, const char* upper) {
  InputFile lowerCase(baseName + lower);
  if (lowerCase.IsOpen()) return lowerCase;
  return InputFile(baseName + upper);
}

std::uint32_t BigEndian32(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

[[noreturn]] void ThrowDamaged(const std::string& path) {
  throw EConversionError("シェープファイルが壊れています", path);
}

// shapelib sizes its in-memory index from the length in the index header and
// allocates it before reading a single entry, so a few damaged bytes can ask
// for gigabytes. An index shorter than its header says could not be read in
// any case.
void CheckIndexLength(const InputFile& index) {
  const std::int64_t size = index.Size();
  unsigned char header[kHeaderSize];
  if (size < kHeaderSize || !index.ReadAt(0, header, sizeof header)) return;  // shapelib refuses
  const std::int64_t lengthInWords = BigEndian32(header + 24) & 0x7FFFFFFF;
  const std::int64_t entries = (lengthInWords * 2 - kHeaderSize) / kIndexEntrySize;
  if (entries > 0 && kHeaderSize + entries * kIndexEntrySize > size) ThrowDamaged(index.Path());
}

}  // namespace

void CheckShapefileBeforeOpening(const std::string& baseName) {
  // Without both files shapelib gives no handle, and the run says so.
  if (!OpenAsShapelibDoes(baseName, ".shp", ".SHP").IsOpen()) return;
  const InputFile index = OpenAsShapelibDoes(baseName, ".shx", ".SHX");
  if (!index.IsOpen()) return;
  CheckIndexLength(index);
}

}  // namespace dravik
