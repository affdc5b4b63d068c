/*
 * Each call builds its own TableText over CodePage932Encoding(), and the way back keeps only the
 * result's text.
 */
#include "rtl/CodePage932.h"

#include "rtl/TableText.h"
#include "rtl/TextEncoding.h"

namespace dravik {

std::string Cp932ToUtf8(std::string_view text) {
  return TableText(CodePage932Encoding()).ToUtf8(text);
}

std::string Utf8ToCp932(std::string_view text) {
  return TableText(CodePage932Encoding()).FromUtf8(text).text;
}

}  // namespace dravik
