// The layer table of a drawing of several sources: each source's layers in
// the order they first come, across the sources, each once letter case aside
// (an entity whose layer is spelt otherwise takes the first spelling).
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dxf/DxfFile.h"
#include "dxf/DxfLayerNameCase.h"

namespace dravik {

class SiteLayerNames : public DxfLayerNames {
 public:
  // Names in the drawing's `codePage`.
  explicit SiteLayerNames(int codePage)
      : codePage_(codePage), spellings_(std::make_shared<DxfLayerSpellings>()) {}

  // Declares `name` (the drawing's text) unless a layer of that name is
  // declared already; `plain`: white, as a labels' layer is. Returns the
  // spelling the layer is declared under.
  std::string_view Add(std::string_view name, bool plain = false);
  // Declares each of `names` in its order, with its own spellings.
  void AddAll(const DxfLayerNames& names);

  std::size_t Count() const override { return names_.size(); }
  std::string_view Name(std::size_t index) const override { return names_[index]; }
  std::optional<std::string_view> Find(std::string_view name, int codePage) const override;
  std::shared_ptr<const DxfLayerSpellings> Spellings() const override {
    return spellings_->Empty() ? nullptr : spellings_;
  }
  bool Plain(std::size_t index) const override { return plain_[index]; }

 private:
  int codePage_;
  std::deque<std::string> names_;  // where Add's views stay put
  std::vector<bool> plain_;
  std::unordered_map<std::string, std::size_t> byFoldedName_;
  std::shared_ptr<DxfLayerSpellings> spellings_;
};

}  // namespace dravik
