// The shapefiles inside a ZIP archive, as public data comes: each unpacked
// into a folder of the run's own in the temporary folder (never beside the
// archive), which goes when the ZipShapefiles does, on every path. Member
// names are never used as paths: a shapefile's files are named by its number.
//
// Refused, before or while unpacking, with EConversionError naming the
// archive: an archive libzip cannot read, an encrypted member, one that
// inflates beyond the size its entry declares, members that together
// inflate beyond the stated bound, and an archive without a shapefile (its
// members listed).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace dravik {

struct ZipShapefile {
  // The member's path in the archive without its extension, in UTF-8 (names
  // in code page 932 decoded, as Japanese archivers write them).
  std::string memberName;
  // Where its files were unpacked, without the extension: ".shp" and the
  // others beside it are there in lower case.
  std::string basePath;
};

class ZipShapefiles {
 public:
  // All the members of an archive together inflate to at most this.
  static constexpr std::uint64_t kDefaultInflatedBound = std::uint64_t{8} << 30;

  // Unpacks the shapefiles of `zipPath`. `stop`, when set, ends the
  // unpacking with EConversionCancelled.
  explicit ZipShapefiles(const std::string& zipPath, const std::atomic<bool>* stop = nullptr,
                         std::uint64_t inflatedBound = kDefaultInflatedBound);
  ~ZipShapefiles();
  ZipShapefiles(const ZipShapefiles&) = delete;
  ZipShapefiles& operator=(const ZipShapefiles&) = delete;

  // In the order of their main files in the archive.
  const std::vector<ZipShapefile>& Shapefiles() const { return shapefiles_; }

 private:
  std::string folder_;
  std::vector<ZipShapefile> shapefiles_;
};

// Whether `path` names a ZIP archive by its extension.
bool IsZipPath(const std::string& path);

}  // namespace dravik
