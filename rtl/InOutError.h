// The input/output error: every failed file operation raises it with a code
// that chooses the message the user sees.
#pragma once

#include <stdexcept>
#include <string>

namespace dravik {

// Codes that keep a fixed meaning whatever the operating system says.
inline constexpr int kIoFileNotFound = 2;
inline constexpr int kIoPathNotFound = 3;
inline constexpr int kIoTooManyOpenFiles = 4;
inline constexpr int kIoAccessDenied = 5;
inline constexpr int kIoReadPastEnd = 100;
inline constexpr int kIoDiskFull = 101;
inline constexpr int kIoFileNotOpen = 103;
inline constexpr int kIoFileNotOpenForOutput = 105;
inline constexpr int kIoInvalidNumber = 106;

// The message shown for an error code.
std::string InOutErrorMessage(int code);

// Maps an errno value onto an error code. `creating` tells whether the failing
// call was creating a file, where a missing folder means "path not found".
int InOutCodeFromErrno(int err, bool creating);

class EInOutError : public std::runtime_error {
 public:
  explicit EInOutError(int code) : std::runtime_error(InOutErrorMessage(code)), code_(code) {}
  int ErrorCode() const noexcept { return code_; }

 private:
  int code_;
};

}  // namespace dravik
