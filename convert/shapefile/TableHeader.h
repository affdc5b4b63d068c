// What the reading needs of a dBase table's header: how many rows it has and
// where they lie (the header's length, and each row's with its deletion
// flag). Row i starts at headerBytes + i * rowBytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dravik {

struct TableHeader {
  // The header's first bytes, which hold these facts.
  static constexpr std::size_t kFactBytes = 12;

  // From the first kFactBytes bytes of the table.
  static TableHeader Parse(const unsigned char* bytes) {
    const auto little = [bytes](int at, int count) {
      std::uint32_t value = 0;
      for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[at + i];
      return static_cast<std::int64_t>(value);
    };
    return {little(4, 4), little(8, 2), little(10, 2)};
  }

  std::int64_t rows;
  std::int64_t headerBytes;
  std::int64_t rowBytes;
};

}  // namespace dravik
