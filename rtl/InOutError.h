// The input/output error: every failed file operation raises it. It keeps
// apart the program's message code, the operating system's error that caused
// it (if any) and the file and operation it concerns; its text names the file.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace dravik {

// Message codes that keep a fixed meaning whatever the operating system says.
inline constexpr int kIoSystemError = 0;  // an errno without a message of its own
inline constexpr int kIoFileNotFound = 2;
inline constexpr int kIoPathNotFound = 3;
inline constexpr int kIoTooManyOpenFiles = 4;
inline constexpr int kIoAccessDenied = 5;
inline constexpr int kIoReadPastEnd = 100;
inline constexpr int kIoDiskFull = 101;
inline constexpr int kIoFileNotOpen = 103;
inline constexpr int kIoInvalidNumber = 106;
// A folder where a file was to be: a code of this program's own.
inline constexpr int kIoIsAFolder = 150;

// What the failing call was doing.
enum class IoOperation { kOpen, kCreate, kCreateFolder, kRead, kWrite, kClose };

// The message of a code. kIoSystemError gives "I/O エラー (<errno>): <the
// system's text>" for `systemError`.
std::string InOutErrorMessage(int code, int systemError = 0);

// The message code of an errno value; kIoSystemError when the table has none.
// A missing folder means "path not found" where the call was creating.
int InOutCodeFromErrno(int err, IoOperation operation);

// "<message>: <path>", or the message alone without a path.
std::string MessageNamingFile(const std::string& message, const std::string& path);

class EInOutError : public std::runtime_error {
 public:
  // The program's own code for `operation` on `path`.
  EInOutError(int code, IoOperation operation, std::string path)
      : EInOutError(code, 0, operation, std::move(path)) {}

  // The operating system's error `err` (errno) from `operation` on `path`.
  static EInOutError FromErrno(int err, IoOperation operation, std::string path) {
    return EInOutError(InOutCodeFromErrno(err, operation), err, operation, std::move(path));
  }

  // The message code: one of the kIo constants above.
  int ErrorCode() const noexcept { return code_; }
  // The errno that caused the error; 0 for the program's own.
  int SystemError() const noexcept { return systemError_; }
  IoOperation Operation() const noexcept { return operation_; }
  // The file concerned; may be empty when the user gave no name at all.
  const std::string& Path() const noexcept { return path_; }
  // The message without the path; what() adds the path.
  const std::string& Message() const noexcept { return message_; }

 private:
  EInOutError(int code, int systemError, IoOperation operation, std::string path);

  int code_;
  int systemError_;
  IoOperation operation_;
  std::string path_;
  std::string message_;
};

}  // namespace dravik
