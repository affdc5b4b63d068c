#include "rtl/MemoryAdvice.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace dravik {
namespace {

// Advice never changes what the memory holds, wherever the block begins and
// whatever its size, large pages or not.
TEST(MemoryAdvice, KeepsWhatTheMemoryHolds) {
  constexpr std::size_t kSize = 6 * 1024 * 1024 + 123;
  const auto block = std::make_unique<std::uint8_t[]>(kSize);
  for (std::size_t i = 0; i < kSize; ++i) block[i] = static_cast<std::uint8_t>(i * 7 + 1);
  for (const std::size_t offset : {0, 1, 4095, 4096, 2 * 1024 * 1024 + 5}) {
    for (const std::size_t size : {0, 1, 4096, 3 * 1024 * 1024 + 17}) {
      PrepareForFilling(block.get() + offset, size);
    }
  }
  for (std::size_t i = 0; i < kSize; ++i) {
    ASSERT_EQ(block[i], static_cast<std::uint8_t>(i * 7 + 1)) << i;
  }
  // Fresh memory is still zero after it.
  const auto fresh = std::make_unique<std::uint8_t[]>(kSize);
  PrepareForFilling(fresh.get(), kSize);
  for (std::size_t i = 0; i < kSize; i += 997) ASSERT_EQ(fresh[i], 0) << i;
}

}  // namespace
}  // namespace dravik
