// A shapefile's index rebuilt from its main file for one opening. The index
// is written to an unnamed file in the temporary folder: never beside the
// user's files, and gone with the last descriptor, whatever ends the run.
#pragma once

#include <atomic>
#include <string>

#include "convert/shapefile/ShapelibHandles.h"
#include "rtl/UniqueFd.h"

namespace dravik {

class RestoredIndex {
 public:
  // Rebuilds the index of `baseName` + ".shp" (or ".SHP") with shapelib,
  // which reads no more bytes than the main file holds. Raises
  // EConversionError naming the main file when it cannot (a main file that is
  // no regular file among them), EInOutError when the unnamed file cannot be
  // made or written, and EConversionCancelled once `stop` (when not null) is
  // set.
  RestoredIndex(const std::string& baseName, const std::atomic<bool>* stop);

  // The main file's shapes through the rebuilt index, named `shownPath` in
  // messages. The handle holds descriptors of its own.
  ShpHandlePtr Open(const std::string& shownPath) const;

 private:
  std::string mainFile_;
  UniqueFd shapes_;
  UniqueFd index_;
};

}  // namespace dravik
