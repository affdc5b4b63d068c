// Text read as Unicode code points and written back in a Windows code page a
// character at a time, for text that changes its encoding.
#pragma once

#include <string>
#include <string_view>

#include "rtl/Iconv.h"

namespace dravik {

class CodePointDecoder {
 public:
  // Stands for a byte that is no part of a character of the encoding.
  static constexpr char32_t kInvalid = 0xFFFFFFFF;

  // `iconvName` is what iconv calls the encoding.
  explicit CodePointDecoder(const std::string& iconvName);

  // Replaces `out` with the code points of `text`.
  void Decode(std::string_view text, std::u32string& out);

 private:
  Iconv toCodePoints_;
};

class CodePageEncoder {
 public:
  explicit CodePageEncoder(int codePage);
  // Into the encoding iconv calls `iconvName`.
  explicit CodePageEncoder(const std::string& iconvName);

  // Appends the bytes of `c` in the code page; false, appending nothing, when
  // the code page lacks the character. A character that iconv writes as
  // another one (U+00A5 as the backslash of code page 932) counts as lacking.
  bool Encode(char32_t c, std::string& out);

 private:
  Iconv toCodePage_;
  Iconv back_;
  std::string bytes_;
  std::string roundTrip_;
};

}  // namespace dravik
