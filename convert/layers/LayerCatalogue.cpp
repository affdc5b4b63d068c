#include "convert/layers/LayerCatalogue.h"

namespace dravik {

// Up to seven digits: below 10 000 000, a bitmap of 1.25 MB at most.
// A number not seen before.
void LayerCatalogue::AddWholeNumber(std::uint32_t value) {
  const std::size_t word = value / 64;
  if (word >= wholeNumbersSeen_.size()) wholeNumbersSeen_.resize(word + 1 + word / 2);
  wholeNumbersSeen_[word] |= std::uint64_t{1} << (value % 64);
  entries_.push_back(value);
}

void LayerCatalogue::AddName(const RecordLayer& layer) {
  if (layer.kind == RecordLayer::Kind::kRecordNumber) return;
  text_.Clean(layer.text, cleaned_);
  AddMadeName(cleaned_);
}

void LayerCatalogue::AddMadeName(std::string_view name) {
  entries_.push_back(kMadeName | names_.Size());
  names_.Add(name);
}

// The digits are the name, plain: nothing to clean.
std::string_view LayerCatalogue::EntryName(std::uint32_t entry) const {
  if ((entry & kMadeName) != 0) return names_.Text(entry & ~kMadeName);
  return {digits_, static_cast<std::size_t>(AppendInt(digits_, entry) - digits_)};
}

// A whole number's name is looked up in the bitmap, any other among the
// names made: the layer table asks before it writes a hundred thousand.
std::optional<std::string_view> LayerCatalogue::Find(std::string_view name, int codePage) const {
  const bool digits = !name.empty() && name.size() <= 7 && (name[0] != '0' || name.size() == 1) &&
                      name.find_first_not_of("0123456789") == std::string_view::npos;
  if (digits) {
    std::uint32_t value = 0;
    for (const char c : name) value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (WholeNumberSeen(value)) return name;
  }
  for (std::uint32_t n = 0; n < names_.Size(); ++n) {
    if (SameLayerName(codePage, names_.Text(n), name)) return names_.Text(n);
  }
  return std::nullopt;
}

// Two values may give the same name ("007" and "7", "a/b" and "a_b"), or
// names that differ in letter case alone ("Road" and "road"): it is one
// layer, where it first came, in the spelling it came with.
void LayerCatalogue::Finish() {
  if (!mayRepeat_) return;
  TextIndex seen;
  std::vector<std::uint32_t> firstOfKey;  // the entry each folded name first came with
  std::string folded;
  for (std::uint32_t n = 0; n < entries_.size(); ++n) {
    const std::string_view name = EntryName(entries_[n]);
    const auto [key, isNew] = seen.Insert(FoldedLayerName(codePage_, name, folded));
    if (isNew) {
      order_.push_back(n);
      firstOfKey.push_back(n);
      continue;
    }
    const std::string_view first = EntryName(entries_[firstOfKey[key]]);
    if (first == name) continue;
    if (!spellings_) spellings_ = std::make_shared<DxfLayerSpellings>();
    spellings_->Add(EntryName(entries_[n]), first);
  }
}

}  // namespace dravik
