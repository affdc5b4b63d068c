/*
 * Numbers distinct byte strings with an open-addressing hash table. Insert has SlotOf probe for
 * the text or an empty slot, and appends new bytes to one block, from which Grow refills a doubled
 * table. The slot count stays a power of two, as the masks require.
 */
#include "convert/layers/TextIndex.h"

#include <cstring>

namespace dravik {
namespace {

// A fast hash of a short text, eight bytes at a time.
std::uint64_t HashText(std::string_view text) {
  std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ text.size();
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + i, 8);
    h = (h ^ word) * 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 31;
  }
  std::uint64_t tail = 0;
  if (i < text.size()) std::memcpy(&tail, text.data() + i, text.size() - i);
  h = (h ^ tail) * 0x94D049BB133111EBULL;
  return h ^ (h >> 29);
}

std::uint32_t Top(std::uint64_t hash) {
  return static_cast<std::uint32_t>(hash >> 32);
}

}  // namespace

std::size_t TextIndex::SlotOf(std::string_view text, std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.number == 0 || (slot.hash == Top(hash) && Text(slot.number - 1) == text)) return i;
  }
}

std::pair<std::uint32_t, bool> TextIndex::Insert(std::string_view text) {
  const std::uint64_t hash = HashText(text);
  Slot& slot = slots_[SlotOf(text, hash)];
  if (slot.number != 0) return {slot.number - 1, false};
  const std::uint32_t number = Size();
  bytes_.append(text);
  starts_.push_back(bytes_.size());
  slot = {number + 1, Top(hash)};
  // starts_ holds one entry more than there are texts, so 1024 slots double at the 512th. The
  // empty slots left over end SlotOf's loop. Grow replaces slots_, so slot is invalid afterwards.
  if (starts_.size() * 2 > slots_.size()) Grow();
  return {number, true};
}

void TextIndex::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (std::uint32_t n = 0; n < Size(); ++n) {
    // Rehashed because a slot keeps only the upper half, while the lower bits choose the position.
    const std::uint64_t hash = HashText(Text(n));
    std::size_t i = static_cast<std::size_t>(hash) & mask;
    while (slots_[i].number != 0) i = (i + 1) & mask;
    slots_[i] = {n + 1, Top(hash)};
  }
}

}  // namespace dravik
