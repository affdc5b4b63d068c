#include "convert/run/EncodingDoubt.h"

#include <algorithm>

#include "rtl/Iconv.h"

namespace dravik {

struct EncodingDoubt::Checkers {
  Iconv cp932{"UTF-8", "CP932"};
  Iconv utf8{"UTF-8", "UTF-8"};
  std::string out;

  bool Converts(Iconv& iconv, std::string_view bytes) {
    out.clear();
    return iconv.ConvertExactly(bytes, out);
  }
};

EncodingDoubt::EncodingDoubt(bool watching) : watching_(watching) {}
EncodingDoubt::~EncodingDoubt() = default;
EncodingDoubt::EncodingDoubt(EncodingDoubt&&) noexcept = default;
EncodingDoubt& EncodingDoubt::operator=(EncodingDoubt&&) noexcept = default;

void EncodingDoubt::Look(std::string_view bytes) {
  if (!watching_) return;
  // ASCII reads the same in every encoding the run knows.
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; })) return;
  // The converters are loaded only for text that needs them.
  if (!checkers_) checkers_ = std::make_unique<Checkers>();
  // A NUL ends a value as shapelib reads it.
  bytes = bytes.substr(0, bytes.find('\0'));
  // Japanese text in code page 932 is hardly ever valid UTF-8 (its lead
  // bytes and kana are UTF-8's continuation bytes), while UTF-8 text often
  // reads as code page 932 by chance: "東京都" does. So either tells.
  const bool utf8 = checkers_->Converts(checkers_->utf8, bytes);
  if (!utf8 && checkers_->Converts(checkers_->cp932, bytes)) return;
  doubted_ = true;
  allUtf8_ = allUtf8_ && utf8;
}

std::string EncodingDoubt::TakeWarning() {
  if (!doubted_ || warned_) return {};
  warned_ = true;
  return EncodingDoubtWarning(allUtf8_ ? "UTF-8" : "1252");
}

std::string EncodingDoubtWarning(const std::string& likelyEncoding) {
  return "警告：属性テーブルは文字コードを宣言していないため（.cpg ファイルがなく、言語バイトも "
         "0 か 87）シフト JIS（コードページ 932）として読みましたが、その文字列はシフト JIS "
         "ではありません。おそらく " +
         likelyEncoding + " です。文字コードは --encoding " + likelyEncoding +
         "（画面では詳細設定の「属性の文字コード」）で指定できます";
}

}  // namespace dravik
