// Number text as a Japanese input method types it: full-width digits, signs,
// "＄", "０ｘ" and hexadecimal letters, and the ideographic space, read as
// their ASCII forms so that "１０" is 10 wherever the user types a number.
#pragma once

#include <string>
#include <string_view>

namespace dravik {

// `text` (UTF-8) with each full-width digit (０ to ９), letter Ａ to Ｆ, ａ to
// ｆ, Ｘ and ｘ, and "＄", "＋", "－" replaced by its ASCII form, and the
// ideographic space by a space. Everything else stays as it is.
std::string HalfWidthNumberText(std::string_view text);

}  // namespace dravik
