// A conversion that cannot go on for a reason other than a failed file
// operation: an input file that cannot be opened or read, or an output path
// the run refuses to write. Its text names the file.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "rtl/InOutError.h"

namespace dravik {

class EConversionError : public std::runtime_error {
 public:
  EConversionError(std::string message, std::string path)
      : std::runtime_error(MessageNamingFile(message, path)),
        message_(std::move(message)),
        path_(std::move(path)) {}

  // The message without the path; what() adds the path.
  const std::string& Message() const noexcept { return message_; }
  const std::string& Path() const noexcept { return path_; }

 private:
  std::string message_;
  std::string path_;
};

}  // namespace dravik
