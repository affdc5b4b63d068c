// A run that stopped because it was asked to (the cancel flag of its
// options): not a failure, so it is reported apart from the run's errors.
#pragma once

#include <stdexcept>

namespace dravik {

class EConversionCancelled : public std::runtime_error {
 public:
  EConversionCancelled() : std::runtime_error("中止") {}
};

}  // namespace dravik
