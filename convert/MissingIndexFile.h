// A shapefile whose main file is there but whose index (.shx) is not. Told
// apart from other failures so that the user can be offered a run on an
// index rebuilt from the main file (ConversionOptions::restoreIndex).
#pragma once

#include <string>
#include <utility>

#include "convert/ConversionError.h"

namespace dravik {

class EMissingIndexFile : public EConversionError {
 public:
  // `path`: the index that was looked for.
  explicit EMissingIndexFile(std::string path)
      : EConversionError("インデックスファイル (.shx) が見つかりません", std::move(path)) {}
};

}  // namespace dravik
