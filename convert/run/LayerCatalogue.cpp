#include "convert/run/LayerCatalogue.h"

namespace dravik {

// Up to seven digits: below 10 000 000, a bitmap of 1.25 MB at most.
// A number not seen before.
void LayerCatalogue::AddWholeNumber(std::string_view digits, std::uint32_t value) {
  const std::size_t word = value / 64;
  if (word >= wholeNumbersSeen_.size()) wholeNumbersSeen_.resize(word + 1 + word / 2);
  wholeNumbersSeen_[word] |= std::uint64_t{1} << (value % 64);
  // The digits are the name, plain: nothing to clean.
  names_.Add(digits);
  wholeNumbers_.push_back(value);
}

void LayerCatalogue::AddName(const RecordLayer& layer) {
  if (layer.kind == RecordLayer::Kind::kRecordNumber) return;
  text_.Clean(layer.text, cleaned_);
  names_.Add(cleaned_);
  wholeNumbers_.push_back(kNotWholeNumber);
}

// A whole number that came before is left out here; any other name is left
// to Finish, as names that clean alike are.
void LayerCatalogue::Append(const LayerCatalogue& later) {
  for (std::uint32_t n = 0; n < later.names_.Size(); ++n) {
    const std::uint32_t value = later.wholeNumbers_[n];
    if (value == kNotWholeNumber) {
      mayRepeat_ = true;
      names_.Add(later.names_.Text(n));
      wholeNumbers_.push_back(kNotWholeNumber);
      continue;
    }
    const std::size_t word = value / 64;
    if (word >= wholeNumbersSeen_.size() ||
        (wholeNumbersSeen_[word] & (std::uint64_t{1} << (value % 64))) == 0) {
      AddWholeNumber(later.names_.Text(n), value);
    }
  }
  mayRepeat_ = mayRepeat_ || later.mayRepeat_;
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
