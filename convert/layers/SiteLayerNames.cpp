/*
 * Merges the layer names of several sources into one list keyed by folded name, in which the first
 * spelling to come is the declared one.
 */
#include "convert/layers/SiteLayerNames.h"

namespace dravik {

std::string_view SiteLayerNames::Add(std::string_view name, bool plain) {
  std::string folded;
  const std::string key(FoldedLayerName(codePage_, name, folded));
  const auto [at, added] = byFoldedName_.emplace(key, names_.size());
  if (added) {
    names_.emplace_back(name);
    plain_.push_back(plain);
    return names_.back();
  }
  const std::string& declared = names_[at->second];
  if (declared != name) spellings_->Add(name, declared);
  return declared;
}

void SiteLayerNames::AddAll(const DxfLayerNames& names) {
  for (std::size_t i = 0; i < names.Count(); ++i) Add(names.Name(i));
  if (const std::shared_ptr<const DxfLayerSpellings> own = names.Spellings()) {
    own->ForEach([&](std::string_view spelling, std::string_view declared) {
      // The loop above must come first, since Find's result is used unchecked. If an earlier
      // source declared "Road" and this one "road", this source's "ROAD" is led to "Road".
      spellings_->Add(spelling, *Find(declared, codePage_));
    });
  }
}

std::optional<std::string_view> SiteLayerNames::Find(std::string_view name, int codePage) const {
  std::string folded;
  const auto it = byFoldedName_.find(std::string(FoldedLayerName(codePage, name, folded)));
  if (it == byFoldedName_.end()) return std::nullopt;
  return names_[it->second];
}

}  // namespace dravik
