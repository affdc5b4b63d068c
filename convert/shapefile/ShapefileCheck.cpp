#include "convert/shapefile/ShapefileCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <utility>

#include "convert/ConversionError.h"
#include "convert/MissingIndexFile.h"
#include "rtl/FdIo.h"
#include "rtl/InOutError.h"
#include "rtl/UniqueFd.h"

namespace dravik {
namespace {

constexpr std::int64_t kHeaderSize = 100;
constexpr std::int64_t kIndexEntrySize = 8;
constexpr std::int64_t kBoundsOffset = 36;  // X min, Y min, X max, Y max
constexpr std::int64_t kTableHeaderSize = 32;

// A file opened read-only for the checks, closed on every path. A FIFO or a
// device opens without waiting for a writer, and Size() tells it apart.
class InputFile {
 public:
  explicit InputFile(std::string path)
      : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)),
        error_(fd_.IsOpen() ? 0 : errno),
        path_(std::move(path)) {}

  bool IsOpen() const { return fd_.IsOpen(); }
  // Why it could not be opened (errno).
  int Error() const { return error_; }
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
  int error_;
  std::string path_;
};

// A file that is missing gives shapelib's own "cannot open"; one that is
// there but cannot be opened (no file handle left, no permission) gives its
// reason instead of the failure that would follow from it.
bool IsMissing(int err) {
  return err == ENOENT || err == ENOTDIR;
}

// shapelib tries the lower-case extension first, then the upper-case one.
InputFile OpenAsShapelibDoes(const std::string& baseName, const char* lower, const char* upper) {
  InputFile lowerCase(baseName + lower);
  if (lowerCase.IsOpen()) return lowerCase;
  InputFile upperCase(baseName + upper);
  if (upperCase.IsOpen()) return upperCase;
  for (const InputFile* file : {&lowerCase, &upperCase}) {
    if (!IsMissing(file->Error())) {
      throw EInOutError::FromErrno(file->Error(), IoOperation::kOpen, file->Path());
    }
  }
  return upperCase;
}

std::uint32_t BigEndian32(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::uint64_t LittleEndian(const unsigned char* p, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

[[noreturn]] void ThrowDamaged(const std::string& path) {
  throw EConversionError("シェープファイルが壊れています", path);
}

// The extents in the main file's header become the drawing's; a DXF number
// cannot be NaN or infinite.
void CheckBounds(const InputFile& shapes) {
  unsigned char bounds[4 * sizeof(double)];
  if (shapes.Size() < kHeaderSize || !shapes.ReadAt(kBoundsOffset, bounds, sizeof bounds)) return;
  for (int i = 0; i < 4; ++i) {
    if (!std::isfinite(std::bit_cast<double>(LittleEndian(bounds + 8 * i, 8)))) {
      ThrowDamaged(shapes.Path());
    }
  }
}

// shapelib reads row i at header length + i * row length and takes a row it
// cannot read whole for an empty one, so a table cut short would give its
// last records default layers and Z 0 without a word. A header that the file
// cannot even hold is left to shapelib, which refuses it.
void CheckTableLength(const InputFile& table) {
  const std::int64_t size = table.Size();
  unsigned char header[kTableHeaderSize];
  if (size < kTableHeaderSize || !table.ReadAt(0, header, sizeof header)) return;
  const auto rows = static_cast<std::int64_t>(LittleEndian(header + 4, 4));
  const auto headerLength = static_cast<std::int64_t>(LittleEndian(header + 8, 2));
  const auto rowLength = static_cast<std::int64_t>(LittleEndian(header + 10, 2));
  if (headerLength > size) return;
  if (headerLength + rows * rowLength > size) {
    throw EConversionError("属性テーブルが壊れています", table.Path());
  }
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

void CheckShapefileBeforeOpening(const std::string& baseName, bool indexRestored) {
  // Without the main file shapelib gives no handle, and the run says so. One
  // file is open at a time.
  {
    const InputFile shapes = OpenAsShapelibDoes(baseName, ".shp", ".SHP");
    if (!shapes.IsOpen()) return;
    CheckBounds(shapes);
  }
  if (!indexRestored) {
    // shapelib would report a missing index as if the main file were missing.
    const InputFile index = OpenAsShapelibDoes(baseName, ".shx", ".SHX");
    if (!index.IsOpen()) throw EMissingIndexFile(baseName + ".shx");
    CheckIndexLength(index);
  }
  const InputFile table = OpenAsShapelibDoes(baseName, ".dbf", ".DBF");
  if (table.IsOpen()) CheckTableLength(table);
}

}  // namespace dravik
