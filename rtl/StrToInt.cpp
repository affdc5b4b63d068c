/*
 * Turns text into a signed 32-bit integer, or into nothing when it breaks the rules. TryStrToInt
 * skips leading blanks, picks the base from the prefix and hands the remaining digits to ParseHex
 * or ParseDecimal. Both add up in 64 bits and check the range after each digit, so text of any
 * length cannot overflow the sum.
 */
#include "rtl/StrToInt.h"

namespace dravik {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::int32_t> ParseHex(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint64_t>(d);
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  // "$FFFFFFFF" gives -1.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::optional<std::int32_t> ParseDecimal(std::string_view digits, bool negative) {
  if (digits.empty()) return std::nullopt;
  // The negative side reaches one further: "-2147483648" passes, "2147483648" does not.
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace

std::optional<std::int32_t> TryStrToInt(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  switch (text.front()) {
    case '$':
    case 'x':
    case 'X':
      return ParseHex(text.substr(1));
    case '+':
      return ParseDecimal(text.substr(1), false);
    case '-':
      return ParseDecimal(text.substr(1), true);
    default:
      break;
  }
  // Signed text has already returned above, so "-0x10" fails at its "x".
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    return ParseHex(text.substr(2));
  }
  return ParseDecimal(text, false);
}

}  // namespace dravik
