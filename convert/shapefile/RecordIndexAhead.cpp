#include "convert/shapefile/RecordIndexAhead.h"

#include <algorithm>
#include <cstdlib>

#include "convert/shapefile/BufferedReadHooks.h"
#include "rtl/MemoryAdvice.h"

namespace dravik {
namespace {

// Entries per chunk: 32 KiB of index.
constexpr std::int32_t kChunkEntries = 4096;
constexpr int kEntryBytes = 8;
constexpr unsigned long kIndexHeaderBytes = 100;

// Offsets and lengths count 16-bit words, stored big-endian. Larger values
// than this are left for shapelib to read and judge itself.
constexpr std::uint32_t kPlainWordsLimit = 0x3FFFFFFF;

std::uint32_t BigEndianWord(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

}  // namespace

RecordIndexAhead::RecordIndexAhead(SHPInfo& handle, std::int32_t records,
                                   std::int32_t largePagesFrom)
    : handle_(handle),
      records_(std::max(0, std::min({records, handle.nRecords, handle.nMaxRecords}))) {
  if (handle.fpSHX == nullptr || handle.panRecOffset == nullptr || handle.panRecSize == nullptr) {
    records_ = 0;
  }
  PrepareArrays(largePagesFrom);
}

void RecordIndexAhead::PrepareArrays(std::int32_t largePagesFrom) {
  // Small indexes gain nothing worth a system call.
  constexpr std::int32_t kFewRecords = 65536;
  if (records_ == 0) return;
  if (records_ >= largePagesFrom) {
    const auto entries = static_cast<std::size_t>(handle_.nMaxRecords);
    const std::size_t bytes = entries * sizeof(unsigned int);
    auto* offsets = static_cast<unsigned int*>(AllocateInLargePages(bytes));
    auto* sizes = static_cast<unsigned int*>(AllocateInLargePages(bytes));
    if (offsets != nullptr && sizes != nullptr) {
      // Fill writes every entry before its record is read; the others stay
      // empty, as in the handle's own arrays.
      std::fill(offsets + records_, offsets + entries, 0u);
      std::fill(sizes + records_, sizes + entries, 0u);
      std::free(handle_.panRecOffset);
      std::free(handle_.panRecSize);
      handle_.panRecOffset = offsets;
      handle_.panRecSize = sizes;
      return;
    }
    std::free(offsets);
    std::free(sizes);
  }
  if (records_ >= kFewRecords) {
    const std::size_t bytes = sizeof(unsigned int) * static_cast<std::size_t>(records_);
    PrepareForFilling(handle_.panRecOffset, bytes);
    PrepareForFilling(handle_.panRecSize, bytes);
  }
}

// Writes every entry of the chunk. One that cannot be read, or holds what
// shapelib should judge itself, is left empty: shapelib reads it when its
// record comes (and reports what fails).
void RecordIndexAhead::Fill(std::int32_t first) {
  const std::int32_t count = std::min(kChunkEntries, records_ - first);
  filledEnd_ = first + std::max(count, 1);
  if (count <= 0) return;
  chunk_.resize(static_cast<std::size_t>(count) * kEntryBytes);
  const unsigned long at = kIndexHeaderBytes + static_cast<unsigned long>(first) * kEntryBytes;
  const auto read = static_cast<std::int32_t>(
      ReadItemsAt(handle_.sHooks, handle_.fpSHX, at, chunk_.data(), kEntryBytes, count));
  for (std::int32_t k = 0; k < count; ++k) {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    if (k < read) {
      const unsigned char* entry = chunk_.data() + static_cast<std::size_t>(k) * kEntryBytes;
      offset = BigEndianWord(entry);
      length = BigEndianWord(entry + 4);
      // An entry left empty (offset 0) is read again, and judged, by shapelib.
      if (offset > kPlainWordsLimit || length > kPlainWordsLimit) offset = length = 0;
    }
    const std::size_t i = static_cast<std::size_t>(first + k);
    handle_.panRecOffset[i] = offset * 2;
    handle_.panRecSize[i] = offset == 0 ? 0 : length * 2;
  }
}

}  // namespace dravik
