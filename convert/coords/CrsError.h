// Failures of the coordinate reference systems that steer a reprojection.
#pragma once

#include <string>
#include <utility>

#include "convert/ConversionError.h"

namespace dravik {

// Text the user gave for a coordinate reference system that PROJ does not
// read as one at all: a usage error rather than a failed run.
class ENotACrs : public EConversionError {
 public:
  explicit ENotACrs(std::string message) : EConversionError(std::move(message), "") {}
};

// A reprojection whose source system nobody gave: no .prj and no source
// named. Front ends add how to name one.
class ENoSourceCrs : public EConversionError {
 public:
  explicit ENoSourceCrs(std::string prjPath)
      : EConversionError("変換元の座標系が分かりません（.prj ファイルがありません）",
                         std::move(prjPath)) {}
};

}  // namespace dravik
