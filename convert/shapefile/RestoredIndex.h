// A shapefile's index rebuilt from its main file for one opening, in a
// folder of its own under the temporary folder: never beside the user's
// files, and gone when this object is.
#pragma once

#include <string>

namespace dravik {

class RestoredIndex {
 public:
  // Rebuilds the index of `baseName` + ".shp" (or ".SHP"). Raises
  // EConversionError naming the main file when it cannot.
  explicit RestoredIndex(const std::string& baseName);
  ~RestoredIndex();
  RestoredIndex(const RestoredIndex&) = delete;
  RestoredIndex& operator=(const RestoredIndex&) = delete;

  // The base name to open instead of the shapefile's: the main file (a link
  // to the user's) and the rebuilt index. Once opened, they may go.
  const std::string& BaseName() const { return baseName_; }

 private:
  void Remove() noexcept;

  std::string folder_;
  std::string baseName_;
};

}  // namespace dravik
