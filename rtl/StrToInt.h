// Text to a 32-bit integer by the platform's rules: leading blanks (code 32
// only) are skipped; then either an optional sign and decimal digits within
// the signed 32-bit range, or, without a sign, hexadecimal digits after "$",
// "x", "X", "0x" or "0X" that fit in 32 bits, read as two's complement. Any
// other character, trailing blanks included, makes the conversion fail.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace dravik {

std::optional<std::int32_t> TryStrToInt(std::string_view text);

}  // namespace dravik
