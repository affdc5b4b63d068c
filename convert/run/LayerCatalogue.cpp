#include "convert/run/LayerCatalogue.h"

namespace dravik {

// Up to seven digits: below 10 000 000, a bitmap of 1.25 MB at most.
// A number not seen before.
void LayerCatalogue::AddWholeNumber(std::string_view digits, std::size_t word, std::uint64_t bit) {
  if (word >= wholeNumbersSeen_.size()) wholeNumbersSeen_.resize(word + 1 + word / 2);
  wholeNumbersSeen_[word] |= bit;
  // The digits are the name, plain: nothing to clean.
  names_.Add(digits);
}

void LayerCatalogue::AddName(const RecordLayer& layer) {
  if (layer.kind == RecordLayer::Kind::kRecordNumber) return;
  text_.Clean(layer.text, cleaned_);
  names_.Add(cleaned_);
}

// Two values may give the same name ("007" and "7", "a/b" and "a_b"): it is
// one layer, where it first came.
void LayerCatalogue::Finish() {
  if (!mayRepeat_) return;
  TextIndex seen;
  for (std::uint32_t n = 0; n < names_.Size(); ++n) {
    if (seen.Insert(names_.Text(n)).second) order_.push_back(n);
  }
}

}  // namespace dravik
