#include "rtl/InOutError.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace dravik {
namespace {

TEST(InOutError, MessagesFollowTheCode) {
  EXPECT_STREQ(EInOutError(2).what(), "ファイルが見つかりません");
  EXPECT_STREQ(EInOutError(3).what(), "不正なファイル名です");
  EXPECT_STREQ(EInOutError(4).what(), "オープンしたファイルが多すぎます");
  EXPECT_STREQ(EInOutError(5).what(), "ファイルへのアクセスが拒否されました");
  EXPECT_STREQ(EInOutError(100).what(), "ファイルの末尾以降を読み込みました");
  EXPECT_STREQ(EInOutError(101).what(), "ディスクがいっぱいです");
  EXPECT_STREQ(EInOutError(106).what(), "入力値が数値ではありません");
  EXPECT_STREQ(EInOutError(103).what(), "I/O エラー (103)");
  EXPECT_EQ(EInOutError(105).ErrorCode(), 105);
}

TEST(InOutError, ErrnoMapsOntoCodes) {
  EXPECT_EQ(InOutCodeFromErrno(ENOENT, true), 3);
  EXPECT_EQ(InOutCodeFromErrno(ENOENT, false), 2);
  for (int e : {ENOTDIR, ENAMETOOLONG}) EXPECT_EQ(InOutCodeFromErrno(e, true), 3);
  for (int e : {EACCES, EPERM, EROFS, EISDIR, ETXTBSY}) EXPECT_EQ(InOutCodeFromErrno(e, true), 5);
  for (int e : {EMFILE, ENFILE}) EXPECT_EQ(InOutCodeFromErrno(e, true), 4);
  for (int e : {ENOSPC, EDQUOT, EFBIG}) EXPECT_EQ(InOutCodeFromErrno(e, false), 101);
  EXPECT_EQ(InOutCodeFromErrno(EIO, false), EIO);
}

}  // namespace
}  // namespace dravik
