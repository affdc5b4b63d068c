/*
 * Maps errno values to message codes and codes to Japanese text, and builds the exception from
 * both. FromErrno picks the code with InOutCodeFromErrno; the private constructor then gets the
 * text from InOutErrorMessage, and MessageNamingFile adds the path for what(). The errno shows in
 * the text only under kIoSystemError; otherwise it is kept in the exception alone.
 */
#include "rtl/InOutError.h"

#include <cerrno>
#include <cstring>
#include <type_traits>

namespace dravik {
namespace {

// The system's text for an errno value. strerror_r comes in two forms: the
// GNU one returns the text, the POSIX one fills the buffer.
std::string SystemErrorText(int err) {
  char buffer[256] = {};
  // Being generic, the lambda drops the branch that does not fit the type strerror_r returns here;
  // in a function that is no template both branches would have to compile.
  auto text = [&buffer](auto result) -> std::string {
    if constexpr (std::is_pointer_v<decltype(result)>) {
      return result;
    } else {
      return result == 0 ? buffer : "";
    }
  };
  return text(::strerror_r(err, buffer, sizeof buffer));
}

}  // namespace

std::string InOutErrorMessage(int code, int systemError) {
  switch (code) {
    case kIoSystemError:
      return "I/O エラー (" + std::to_string(systemError) + "): " + SystemErrorText(systemError);
    case kIoFileNotFound:
      return "ファイルが見つかりません";
    case kIoPathNotFound:
      return "不正なファイル名です";
    case kIoTooManyOpenFiles:
      return "オープンしたファイルが多すぎます";
    case kIoAccessDenied:
      return "ファイルへのアクセスが拒否されました";
    case kIoReadPastEnd:
      return "ファイルの末尾以降を読み込みました";
    case kIoDiskFull:
      return "ディスクがいっぱいです";
    case kIoInvalidNumber:
      return "入力値が数値ではありません";
    case kIoIsAFolder:
      return "ファイルではなくフォルダです";
    default:
      // A code without a case keeps its number: kIoFileNotOpen gives "I/O エラー (103)".
      return "I/O エラー (" + std::to_string(code) + ")";
  }
}

int InOutCodeFromErrno(int err, IoOperation operation) {
  switch (err) {
    case ENOENT:
      return operation == IoOperation::kCreate || operation == IoOperation::kCreateFolder
                 ? kIoPathNotFound
                 : kIoFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return kIoPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return kIoAccessDenied;
    case EISDIR:
      return kIoIsAFolder;
    case EMFILE:
    case ENFILE:
      return kIoTooManyOpenFiles;
    case ENOSPC:
    // A used-up quota and a file grown past its size limit stop a write as a full disk does, so
    // they share its code.
    case EDQUOT:
    case EFBIG:
      return kIoDiskFull;
    default:
      return kIoSystemError;
  }
}

std::string MessageNamingFile(const std::string& message, const std::string& path) {
  return path.empty() ? message : message + ": " + path;
}

// The base class is built before the members, so its text reads `path` before path_ moves it away.
// message_ comes after that move and must not use `path`.
EInOutError::EInOutError(int code, int systemError, IoOperation operation, std::string path)
    : std::runtime_error(MessageNamingFile(InOutErrorMessage(code, systemError), path)),
      code_(code),
      systemError_(systemError),
      operation_(operation),
      path_(std::move(path)),
      message_(InOutErrorMessage(code, systemError)) {}

}  // namespace dravik
