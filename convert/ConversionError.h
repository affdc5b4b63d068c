// A conversion that cannot go on for a reason other than file output.
#pragma once

#include <stdexcept>
#include <string>

namespace dravik {

class EConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace dravik
