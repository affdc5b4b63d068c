// The layers of a drawing, known before its entities so that its layer table
// can declare them: each distinct name that the records' layer field gives,
// in the order the names first appear, as the drawing writes it. A record
// that takes its number's layer adds none: such layers, one per record, are
// left for readers to create.
//
// Each record's name is looked up as the table gives it, without cleaning;
// only the distinct names are cleaned, so the work per record is a hash and
// a comparison, and the memory grows with the distinct names alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/run/AttributeFields.h"
#include "rtl/TextEncoding.h"

namespace dravik {

class LayerCatalogue {
 public:
  void Add(const RecordLayer& layer) {
    if (layer.kind != RecordLayer::Kind::kRecordNumber) AddName(layer.text);
  }

  // The drawing's layer names, each once, in the order they first came:
  // the names added, cleaned by DxfLayerText for names in `encoding`.
  std::vector<std::string> DrawingNames(const TextEncoding& encoding) const;

 private:
  void AddName(std::string_view name);
  void Grow();

  // Open addressing: each slot holds the index of a name plus one (0 for
  // none) and the top bits of its hash, which settle most misses.
  struct Slot {
    std::uint32_t index = 0;
    std::uint32_t hash = 0;
  };
  std::vector<Slot> slots_ = std::vector<Slot>(1024);
  std::vector<std::string> names_;
};

}  // namespace dravik
