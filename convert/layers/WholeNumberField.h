// A whole number in a numeric field as tables write it: blanks, then one to
// seven digits without a leading zero up to the field's end. Its digits are
// its layer name. Found with a look at two words of the field (8 to 16
// bytes) instead of a step for each byte: it is read for every record.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace dravik {

// Bits set in the high half of each byte of `w` that is no ASCII digit, and
// none in the digits; no carry crosses from one byte to the next.
inline std::uint64_t NonDigitBytes(std::uint64_t w) {
  constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ULL;
  constexpr std::uint64_t kLow = 0x0F0F0F0F0F0F0F0FULL;
  const std::uint64_t highNot3 = (w & kHigh) ^ 0x3030303030303030ULL;
  const std::uint64_t lowAbove9 = ((w & kLow) + 0x0606060606060606ULL) & kHigh;
  return highNot3 | lowAbove9;
}

// The digits of such a number, or a view without data for any other field.
inline std::string_view RightAlignedDigits(std::string_view field) {
  const std::size_t size = field.size();
  if (std::endian::native != std::endian::little || size < 8 || size > 16) return {};
  const char* const end = field.data() + size;
  std::uint64_t tail = 0;
  std::memcpy(&tail, end - 8, 8);
  const std::uint64_t nonDigits = NonDigitBytes(tail);
  if (nonDigits == 0) return {};  // eight digits or more
  const auto digits = static_cast<std::size_t>(std::countl_zero(nonDigits) / 8);
  const std::size_t blanks = size - digits;
  if (digits == 0 || blanks > 8 ||
      (digits > 1 && end[-static_cast<std::ptrdiff_t>(digits)] == '0')) {
    return {};
  }
  std::uint64_t head = 0;
  std::memcpy(&head, field.data(), 8);
  const std::uint64_t headMask =
      blanks == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * blanks)) - 1;
  if (((head ^ 0x2020202020202020ULL) & headMask) != 0) return {};
  return {end - digits, digits};
}

// The value of the digits RightAlignedDigits found in `field`: from the
// field's last eight bytes at once, the blanks before the digits counting as
// zeros (a blank's low four bits are 0).
inline std::uint32_t RightAlignedValue(std::string_view field) {
  std::uint64_t w = 0;
  std::memcpy(&w, field.data() + field.size() - 8, 8);
  w &= 0x0F0F0F0F0F0F0F0FULL;
  w = (w * 10 + (w >> 8)) & 0x00FF00FF00FF00FFULL;
  w = (w * 100 + (w >> 16)) & 0x0000FFFF0000FFFFULL;
  w = (w * 10000 + (w >> 32)) & 0xFFFFFFFFULL;
  return static_cast<std::uint32_t>(w);
}

// The same test as RightAlignedDigits for every row of one column, with what
// depends on the field's width worked out once: the bytes before the last
// eight must all be blanks, the last eight are blanks then digits. Rows of
// a layer field are read through this before anything is written.
class WholeNumberColumn {
 public:
  explicit WholeNumberColumn(std::size_t size)
      : size_(size),
        usable_(std::endian::native == std::endian::little && size >= 8 && size <= 16),
        headMask_(size >= 16 ? ~std::uint64_t{0}
                  : size > 8 ? (std::uint64_t{1} << (8 * (size - 8))) - 1
                             : 0) {}

  bool Usable() const { return usable_; }

  // How many digits (1 to 7) end the field when it holds such a number; 0
  // for any other value.
  std::size_t Digits(const char* field) const {
    constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
    std::uint64_t tail = 0;
    std::memcpy(&tail, field + size_ - 8, 8);
    const std::uint64_t nonDigits = NonDigitBytes(tail);
    if (nonDigits == 0) return 0;  // eight digits or more
    const auto digits = static_cast<unsigned>(std::countl_zero(nonDigits) / 8);
    if (digits == 0) return 0;
    std::uint64_t head = 0;
    std::memcpy(&head, field, 8);
    const std::uint64_t beforeDigits = ~std::uint64_t{0} >> (8 * digits);
    const bool leadingZero = digits > 1 && ((tail >> (8 * (8 - digits))) & 0xFF) == '0';
    if ((((tail ^ kBlanks) & beforeDigits) | ((head ^ kBlanks) & headMask_)) != 0 || leadingZero) {
      return 0;
    }
    return digits;
  }

 private:
  std::size_t size_;
  bool usable_;
  std::uint64_t headMask_;  // the bytes of the first word that lie before the last eight
};

}  // namespace dravik
