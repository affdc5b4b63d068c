// A shapefile's main file and index, read record by record through shapelib.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "convert/shapefile/ShapeRecord.h"

namespace dravik {

// What the main file's header says.
struct ShapefileInfo {
  std::int32_t recordCount = 0;
  std::int32_t shapeType = 0;
  std::array<double, 4> minBound{};  // X, Y, Z, M
  std::array<double, 4> maxBound{};
};

class ShapeFile {
 public:
  // Opens `baseName` + ".shp" and its index read-only, or with
  // `restoreIndex` an index rebuilt from the main file (RestoredIndex), which
  // `stop` may end; raises EConversionError naming the file when shapelib
  // gives no handle.
  explicit ShapeFile(const std::string& baseName, bool restoreIndex = false,
                     const std::atomic<bool>* stop = nullptr);
  ~ShapeFile();
  ShapeFile(ShapeFile&&) noexcept;
  ShapeFile& operator=(ShapeFile&&) noexcept;

  ShapefileInfo Info() const;

  // Record `recordIndex`'s shape, valid until the next Read; null when it
  // cannot be read. Raises EInOutError when a read of the main file or the
  // index failed (an I/O error: ForgetReadFailure), and EConversionError naming the index when the
  // records read so far need more bytes than the main file holds: the index
  // then points records at one another's bytes, which could turn a small
  // file into a drawing of any size.
  const ShapeRecord* Read(std::int32_t recordIndex);

  // The name of a shape type ("Point", "Arc", ...).
  static std::string TypeName(std::int32_t shapeType);

 private:
  struct Handles;
  std::unique_ptr<Handles> handles_;
  ShapeRecord record_;
  std::vector<double> zeros_;      // the Z of a shape that has none
  std::string indexPath_;          // for messages
  std::uint64_t recordRoom_ = 0;   // the main file's bytes after its header
  std::uint64_t recordBytes_ = 0;  // the fewest bytes the records read take
};

}  // namespace dravik
