#include "convert/shapefile/ShapefileCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "convert/ConversionError.h"
#include "convert/MissingIndexFile.h"
#include "convert/shapefile/ShapefileParts.h"
#include "convert/shapefile/TableHeader.h"
#include "rtl/FdIo.h"
#include "rtl/InOutError.h"
#include "rtl/InputFile.h"
#include "rtl/UniqueFd.h"

namespace dravik {
namespace {

constexpr std::int64_t kHeaderSize = 100;
constexpr std::int64_t kIndexEntrySize = 8;
constexpr std::int64_t kBoundsOffset = 36;  // X min, Y min, X max, Y max
constexpr std::int64_t kTableHeaderSize = 32;

// A file opened read-only for the checks, closed on every path: a regular
// file, as shapelib's hooks open only those.
class InputFile {
 public:
  InputFile() = default;
  InputFile(UniqueFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}

  bool IsOpen() const { return fd_.IsOpen(); }
  const std::string& Path() const { return path_; }

  std::int64_t Size() const {
    struct stat st {};
    if (::fstat(fd_.Get(), &st) != 0)
      throw EInOutError::FromErrno(errno, IoOperation::kRead, path_);
    return st.st_size;
  }

  // Reads exactly `n` bytes at `offset`; false when the file holds fewer.
  // A failed read raises EInOutError: it is no damage of the file's.
  bool ReadAt(std::int64_t offset, unsigned char* out, std::size_t n) const {
    const ssize_t read = PreadAll(InputCalls(), fd_.Get(), reinterpret_cast<char*>(out), n,
                                  static_cast<off_t>(offset));
    if (read < 0) throw EInOutError::FromErrno(errno, IoOperation::kRead, path_);
    return read == static_cast<ssize_t>(n);
  }

 private:
  UniqueFd fd_;
  std::string path_;
};

// A file that is missing gives shapelib's own "cannot open"; one that is
// there but cannot be opened (no file handle left, no permission) gives its
// reason instead of the failure that would follow from it.
bool IsMissing(int err) {
  return err == ENOENT || err == ENOTDIR;
}

// The part `extension` as shapelib finds it (PartPaths: a spelling that is
// no regular file is passed over, as shapelib's hooks pass it over); closed
// when neither spelling is there. One that is there but is no regular file
// (a FIFO, a device, a folder), which shapelib could not open either, is
// refused naming it, `what` (its role) first: shapelib would tell only that
// the main file cannot be opened.
InputFile OpenAsShapelibDoes(const std::string& baseName, std::string_view extension,
                             const std::string& what) {
  int error = 0;
  std::string errorPath;
  std::string irregularPath;
  for (const std::string& path : PartPaths(baseName, extension)) {
    OpenedInput input = OpenRegularInput(path);
    if (input.regular) return InputFile(std::move(input.fd), path);
    if (input.error == 0 && irregularPath.empty()) irregularPath = path;
    if (input.error != 0 && !IsMissing(input.error) && error == 0) {
      error = input.error;
      errorPath = path;
    }
  }
  if (error != 0) throw EInOutError::FromErrno(error, IoOperation::kOpen, errorPath);
  if (irregularPath.empty()) return InputFile();
  struct stat st {};
  if (::stat(irregularPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    throw EInOutError::FromErrno(EISDIR, IoOperation::kOpen, irregularPath);
  }
  throw EConversionError(what + "が通常のファイルではありません", irregularPath);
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
  const TableHeader facts = TableHeader::Parse(header);
  if (facts.headerBytes > size) return;
  if (facts.headerBytes + facts.rows * facts.rowBytes > size) {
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
    const InputFile shapes = OpenAsShapelibDoes(baseName, ".shp", "シェープファイル");
    if (!shapes.IsOpen()) return;
    CheckBounds(shapes);
  }
  if (!indexRestored) {
    // shapelib would report a missing index as if the main file were missing.
    const InputFile index = OpenAsShapelibDoes(baseName, ".shx", "インデックスファイル (.shx) ");
    if (!index.IsOpen()) throw EMissingIndexFile(baseName + ".shx");
    CheckIndexLength(index);
  }
  const InputFile table = OpenAsShapelibDoes(baseName, ".dbf", "属性テーブル");
  if (table.IsOpen()) CheckTableLength(table);
}

}  // namespace dravik
