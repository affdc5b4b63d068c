#include "convert/RecordIndexAhead.h"

#include <algorithm>
#include <cstdio>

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

RecordIndexAhead::RecordIndexAhead(SHPInfo& handle, std::int32_t records)
    : handle_(handle),
      records_(std::max(0, std::min({records, handle.nRecords, handle.nMaxRecords}))) {
  if (handle.fpSHX == nullptr || handle.panRecOffset == nullptr || handle.panRecSize == nullptr) {
    records_ = 0;
  }
}

// A chunk that cannot be read whole fills what was read; the rest stays
// empty, and shapelib reads those entries itself when their records come
// (and reports what fails).
void RecordIndexAhead::Fill(std::int32_t first) {
  const std::int32_t count = std::min(kChunkEntries, records_ - first);
  filledEnd_ = first + std::max(count, 1);
  if (count <= 0) return;
  chunk_.resize(static_cast<std::size_t>(count) * kEntryBytes);
  SAHooks& hooks = handle_.sHooks;
  const unsigned long at = kIndexHeaderBytes + static_cast<unsigned long>(first) * kEntryBytes;
  if (hooks.FSeek(handle_.fpSHX, at, SEEK_SET) != 0) return;
  const auto read = static_cast<std::int32_t>(
      std::min<SAOffset>(hooks.FRead(chunk_.data(), kEntryBytes, count, handle_.fpSHX), count));
  for (std::int32_t k = 0; k < read; ++k) {
    const unsigned char* entry = chunk_.data() + static_cast<std::size_t>(k) * kEntryBytes;
    const std::uint32_t offset = BigEndianWord(entry);
    const std::uint32_t length = BigEndianWord(entry + 4);
    // shapelib reads no entry before its record, and every record comes
    // after its chunk: the entries here are empty. An offset of 0 is what an
    // empty entry holds, which shapelib would read again.
    const std::size_t i = static_cast<std::size_t>(first + k);
    if (offset == 0 || offset > kPlainWordsLimit || length > kPlainWordsLimit) continue;
    handle_.panRecOffset[i] = offset * 2;
    handle_.panRecSize[i] = length * 2;
  }
}

}  // namespace dravik
