#include "rtl/MemoryAdvice.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace dravik {
namespace {

constexpr std::uintptr_t kPageSize = 4096;
constexpr std::uintptr_t kLargePageSize = 2 * 1024 * 1024;

// The part of [begin, end) made of whole pages of `pageSize`.
bool WholePages(std::uintptr_t begin, std::uintptr_t end, std::uintptr_t pageSize,
                std::uintptr_t& first, std::uintptr_t& last) {
  first = (begin + pageSize - 1) & ~(pageSize - 1);
  last = end & ~(pageSize - 1);
  return last > first;
}

}  // namespace

void PrepareForFilling(void* data, std::size_t size) noexcept {
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t end = begin + size;
  std::uintptr_t first = 0;
  std::uintptr_t last = 0;
  // Either call may be refused (an older kernel, large pages turned off);
  // the memory then works as it always does.
  if (WholePages(begin, end, kLargePageSize, first, last)) {
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  }
  if (WholePages(begin, end, kPageSize, first, last)) {
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
  }
}

void* AllocateInLargePages(std::size_t size) noexcept {
  const std::size_t whole = (size + kLargePageSize - 1) & ~(kLargePageSize - 1);
  if (size == 0 || whole < size) return nullptr;
  void* data = std::aligned_alloc(kLargePageSize, whole);
  if (data != nullptr) ::madvise(data, whole, MADV_HUGEPAGE);
  return data;
}

}  // namespace dravik
