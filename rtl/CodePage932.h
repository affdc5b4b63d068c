// Code page 932 (Shift-JIS as Windows writes it) to and from UTF-8, the
// program's own text: TableText for a table in code page 932. A character
// that has no form in the target becomes "?".
#pragma once

#include <string>
#include <string_view>

namespace dravik {

std::string Cp932ToUtf8(std::string_view text);
std::string Utf8ToCp932(std::string_view text);

}  // namespace dravik
