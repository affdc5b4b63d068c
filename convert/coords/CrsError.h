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

}  // namespace dravik
