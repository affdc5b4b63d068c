#include "convert/run/LayerCatalogue.h"

#include <cstring>
#include <unordered_set>

#include "dxf/DxfLayerText.h"

namespace dravik {
namespace {

// A fast hash of a short text, eight bytes at a time.
std::uint64_t HashName(std::string_view name) {
  std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ name.size();
  std::size_t i = 0;
  for (; i + 8 <= name.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, name.data() + i, 8);
    h = (h ^ word) * 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 31;
  }
  std::uint64_t tail = 0;
  if (i < name.size()) std::memcpy(&tail, name.data() + i, name.size() - i);
  h = (h ^ tail) * 0x94D049BB133111EBULL;
  return h ^ (h >> 29);
}

}  // namespace

void LayerCatalogue::AddName(std::string_view name) {
  const std::uint64_t hash = HashName(name);
  const auto top = static_cast<std::uint32_t>(hash >> 32);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.index == 0) {
      names_.emplace_back(name);
      slot = {static_cast<std::uint32_t>(names_.size()), top};
      if (names_.size() * 2 > slots_.size()) Grow();
      return;
    }
    if (slot.hash == top && names_[slot.index - 1] == name) return;
  }
}

void LayerCatalogue::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (std::uint32_t n = 0; n < names_.size(); ++n) {
    const std::uint64_t hash = HashName(names_[n]);
    std::size_t i = static_cast<std::size_t>(hash) & mask;
    while (slots_[i].index != 0) i = (i + 1) & mask;
    slots_[i] = {n + 1, static_cast<std::uint32_t>(hash >> 32)};
  }
}

// Two names may clean to the same text ("a/b" and "a_b"): it comes once.
std::vector<std::string> LayerCatalogue::DrawingNames(const TextEncoding& encoding) const {
  DxfLayerText text(encoding);
  std::vector<std::string> drawingNames;
  std::unordered_set<std::string> seen;
  std::string cleaned;
  for (const std::string& name : names_) {
    text.Clean(name, cleaned);
    if (seen.insert(cleaned).second) drawingNames.push_back(cleaned);
  }
  return drawingNames;
}

}  // namespace dravik
