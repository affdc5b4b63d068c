#include "rtl/InOutError.h"

#include <cerrno>

namespace dravik {

std::string InOutErrorMessage(int code) {
  switch (code) {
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
    default:
      return "I/O エラー (" + std::to_string(code) + ")";
  }
}

int InOutCodeFromErrno(int err, bool creating) {
  switch (err) {
    case ENOENT:
      return creating ? kIoPathNotFound : kIoFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return kIoPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return kIoAccessDenied;
    case EMFILE:
    case ENFILE:
      return kIoTooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kIoDiskFull;
    default:
      return err;
  }
}

}  // namespace dravik
