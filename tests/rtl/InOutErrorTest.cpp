/*
 * Pins the text and the numbers an EInOutError carries, whether it is built from a message code or
 * from an errno value through FromErrno. The first test goes from code to message, the second from
 * errno and operation to code, and the later ones check finished errors, with the system's own
 * text or a path added. Messages are compared whole, so rewording one fails here.
 */
#include "rtl/InOutError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace dravik {
namespace {

TEST(InOutError, MessagesFollowTheCode) {
  // The last row has no sentence of its own: such a code gives the general text with its number in
  // brackets.
  const std::pair<int, const char*> cases[] = {
      {kIoFileNotFound, "ファイルが見つかりません"},
      {kIoPathNotFound, "不正なファイル名です"},
      {kIoTooManyOpenFiles, "オープンしたファイルが多すぎます"},
      {kIoAccessDenied, "ファイルへのアクセスが拒否されました"},
      {kIoReadPastEnd, "ファイルの末尾以降を読み込みました"},
      {kIoDiskFull, "ディスクがいっぱいです"},
      {kIoInvalidNumber, "入力値が数値ではありません"},
      {kIoIsAFolder, "ファイルではなくフォルダです"},
      {kIoFileNotOpen, "I/O エラー (103)"}};
  for (auto [code, message] : cases) {
    // With an empty path what() is the bare message, without a trailing ": ".
    const EInOutError error(code, IoOperation::kWrite, "");
    EXPECT_STREQ(error.what(), message) << code;
    EXPECT_EQ(error.ErrorCode(), code);
    EXPECT_EQ(error.SystemError(), 0);
  }
}

TEST(InOutError, ErrnoMapsOntoCodes) {
  // ENOENT is the one value here whose code depends on the operation. A file about to be created
  // need not exist, so what is missing must be a folder on its path; when opening, it is taken to
  // be the file itself.
  EXPECT_EQ(InOutCodeFromErrno(ENOENT, IoOperation::kCreate), kIoPathNotFound);
  EXPECT_EQ(InOutCodeFromErrno(ENOENT, IoOperation::kCreateFolder), kIoPathNotFound);
  EXPECT_EQ(InOutCodeFromErrno(ENOENT, IoOperation::kOpen), kIoFileNotFound);
  for (int e : {ENOTDIR, ENAMETOOLONG}) {
    EXPECT_EQ(InOutCodeFromErrno(e, IoOperation::kCreate), kIoPathNotFound);
  }
  for (int e : {EACCES, EPERM, EROFS, ETXTBSY}) {
    EXPECT_EQ(InOutCodeFromErrno(e, IoOperation::kCreate), kIoAccessDenied);
  }
  EXPECT_EQ(InOutCodeFromErrno(EISDIR, IoOperation::kCreate), kIoIsAFolder);
  for (int e : {EMFILE, ENFILE}) {
    EXPECT_EQ(InOutCodeFromErrno(e, IoOperation::kCreate), kIoTooManyOpenFiles);
  }
  for (int e : {ENOSPC, EDQUOT, EFBIG}) {
    EXPECT_EQ(InOutCodeFromErrno(e, IoOperation::kWrite), kIoDiskFull);
  }
}

// errno values share no number space with the message codes: EINTR is 4 and
// EIO is 5, yet neither means too many files or access denied.
TEST(InOutError, OtherErrnoValuesGiveTheirNumberAndTheSystemsText) {
  EXPECT_STREQ(EInOutError::FromErrno(EIO, IoOperation::kWrite, "").what(),
               "I/O エラー (5): Input/output error");
  for (int e : {EINTR, EIO, EAGAIN, EBADF, EXDEV}) {
    const EInOutError error = EInOutError::FromErrno(e, IoOperation::kClose, "");
    EXPECT_EQ(error.ErrorCode(), kIoSystemError) << e;
    EXPECT_EQ(error.SystemError(), e);
    // The right side is a std::string, so the characters are compared and not the pointers.
    EXPECT_EQ(error.what(), "I/O エラー (" + std::to_string(e) + "): " + std::strerror(e));
  }
}

TEST(InOutError, NamesItsFileAndKeepsItsPartsApart) {
  const EInOutError denied = EInOutError::FromErrno(EACCES, IoOperation::kCreate, "/x/a.dxf");
  EXPECT_STREQ(denied.what(), "ファイルへのアクセスが拒否されました: /x/a.dxf");
  EXPECT_EQ(denied.Message(), "ファイルへのアクセスが拒否されました");
  EXPECT_EQ(denied.Path(), "/x/a.dxf");
  EXPECT_EQ(denied.Operation(), IoOperation::kCreate);
  EXPECT_EQ(denied.ErrorCode(), kIoAccessDenied);
  EXPECT_EQ(denied.SystemError(), EACCES);

  // Built from a code, the error shows 103 in its text but still reports system error 0, and the
  // path follows directly after the number.
  const EInOutError notOpen(kIoFileNotOpen, IoOperation::kWrite, "/x/t.txt");
  EXPECT_STREQ(notOpen.what(), "I/O エラー (103): /x/t.txt");
  EXPECT_EQ(notOpen.SystemError(), 0);
}

}  // namespace
}  // namespace dravik
