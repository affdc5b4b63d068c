// Distinct byte strings, each numbered in the order it first came: a hash
// table of numbers over one block of their bytes, which takes little more
// memory than the strings themselves and makes no allocation of its own for
// each of them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dravik {

class TextIndex {
 public:
  // The number of `text`, and whether it came now for the first time.
  std::pair<std::uint32_t, bool> Insert(std::string_view text);

 private:
  std::string_view Text(std::uint32_t number) const {
    return {bytes_.data() + starts_[number], starts_[number + 1] - starts_[number]};
  }
  std::uint32_t Size() const { return static_cast<std::uint32_t>(starts_.size() - 1); }

  // The number plus one (0 for none) and the top bits of the text's hash,
  // which settle most misses without a look at the text.
  struct Slot {
    std::uint32_t number = 0;
    std::uint32_t hash = 0;
  };
  // Where `text` is, or the empty slot where it would go.
  std::size_t SlotOf(std::string_view text, std::uint64_t hash) const;
  void Grow();

  std::vector<Slot> slots_ = std::vector<Slot>(1024);
  std::string bytes_;
  std::vector<std::size_t> starts_ = {0};  // text n is bytes_[starts_[n], starts_[n + 1])
};

}  // namespace dravik
