// The layers of a drawing, known before its entities so that its layer table
// can declare them: each distinct name that the records' layer field gives,
// in the order the names first appear, as the drawing writes it. A record
// that takes its number's layer adds none: such layers, one per record, are
// left for readers to create.
//
// Every record passes through here before the first entity is written, so
// the work per record is kept to a look at its field's bytes: a whole number
// as tables write them is marked in a bitmap of the numbers seen; any other
// value is looked up by its bytes in a hash table. Only a value that comes
// for the first time is made into a name and cleaned. The memory grows with
// the distinct values alone (and the largest whole number seen, a bit each).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/layers/AttributeFields.h"
#include "convert/layers/TextIndex.h"
#include "convert/layers/WholeNumberField.h"
#include "dxf/DxfFile.h"
#include "dxf/DxfLayerNameCase.h"
#include "dxf/DxfLayerText.h"
#include "rtl/NumberFormat.h"
#include "rtl/TextEncoding.h"

namespace dravik {

// Strings one after the other in one block.
class NameList {
 public:
  void Add(std::string_view name) {
    bytes_.append(name);
    ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
  }
  std::uint32_t Size() const { return static_cast<std::uint32_t>(ends_.size()); }
  std::string_view Text(std::uint32_t n) const {
    const std::uint32_t begin = n == 0 ? 0 : ends_[n - 1];
    return {bytes_.data() + begin, ends_[n] - begin};
  }

 private:
  std::string bytes_;
  std::vector<std::uint32_t> ends_;
};

class LayerCatalogue : public DxfLayerNames {
 public:
  // Names handed over in `encoding`, the attribute table's; `numericField`:
  // the layer field holds numbers, whose whole numbers name their layers.
  LayerCatalogue(const TextEncoding& encoding, bool numericField)
      : text_(encoding), codePage_(encoding.drawingCodePage), numericField_(numericField) {}

  // Takes in a record whose layer field's bytes are `bytes`; `layerOf()`
  // gives their layer, asked for only when they come for the first time.
  template <typename LayerOf>
  void AddFieldBytes(std::string_view bytes, LayerOf&& layerOf) {
    AddColumn(bytes.data(), bytes.size(), bytes.size(), 1,
              [&](std::string_view) { return layerOf(); });
  }
  // Takes in `rows` records whose layer field's bytes lie `stride` apart, the
  // first at `bytes`, each `size` long; `layerOf(field)` gives a value's layer as
  // AddFieldBytes's does. The loop
  // a million records go through: what a row needs is kept at hand.
  template <typename LayerOf>
  void AddColumn(const char* bytes, std::size_t stride, std::size_t size, std::int32_t rows,
                 LayerOf&& layerOf) {
    const WholeNumberColumn wholeNumbers(size);
    const bool numeric = numericField_ && wholeNumbers.Usable();
    for (const char* const end = bytes + stride * static_cast<std::size_t>(rows); bytes != end;
         bytes += stride) {
      if (numeric) {
        if (const std::size_t digits = wholeNumbers.Digits(bytes); digits != 0) {
          const std::uint32_t value = RightAlignedValue({bytes, size});
          if (!WholeNumberSeen(value)) AddWholeNumber(value);
          continue;
        }
      }
      const std::string_view field(bytes, size);
      if (fieldKeys_.Insert(field).second) {
        mayRepeat_ = true;
        AddName(layerOf(field));
      }
    }
  }
  // Takes in a record whose field is read otherwise: its layer as made.
  void AddLayer(const RecordLayer& layer) {
    if (layer.kind != RecordLayer::Kind::kRecordNumber && madeNames_.Insert(layer.text).second) {
      mayRepeat_ = true;
      AddName(layer);
    }
  }

  // Leaves out the names that clean like an earlier one, or like it letter
  // case aside (one layer to AutoCAD: SameLayerName), whose records take the
  // earlier spelling (Spellings): call once every record is in, before the
  // names are read.
  void Finish();

  // The drawing's layer names, each once, in the order they first came.
  std::size_t Count() const override { return order_.empty() ? entries_.size() : order_.size(); }
  std::string_view Name(std::size_t index) const override {
    return EntryName(entries_[order_.empty() ? index : order_[index]]);
  }
  std::optional<std::string_view> Find(std::string_view name, int codePage) const override;
  std::shared_ptr<const DxfLayerSpellings> Spellings() const override { return spellings_; }

 private:
  // An entry is a whole number's value, or kMadeName and the index of a name
  // made and cleaned in names_. A whole number's name is its digits, made
  // when asked for: the pass over the records only marks and lists it.
  static constexpr std::uint32_t kMadeName = 0x80000000;

  bool WholeNumberSeen(std::uint32_t value) const {
    const std::size_t word = value / 64;
    return word < wholeNumbersSeen_.size() &&
           (wholeNumbersSeen_[word] & (std::uint64_t{1} << (value % 64))) != 0;
  }
  void AddWholeNumber(std::uint32_t value);
  void AddName(const RecordLayer& layer);
  void AddMadeName(std::string_view name);
  std::string_view EntryName(std::uint32_t entry) const;

  DxfLayerText text_;
  int codePage_;  // the drawing's
  bool numericField_;
  std::vector<std::uint64_t> wholeNumbersSeen_;  // a bit for each number
  TextIndex fieldKeys_;                          // other values by their bytes
  TextIndex madeNames_;                          // names of records read otherwise
  std::string cleaned_;
  // The made names in one block: a hundred thousand strings of their own
  // would take fresh memory, which costs more than the bytes.
  NameList names_;
  std::vector<std::uint32_t> entries_;  // in the order they came
  bool mayRepeat_ = false;              // whether made names came
  std::vector<std::uint32_t> order_;    // after Finish: the distinct names, where some repeat
  std::shared_ptr<DxfLayerSpellings> spellings_;  // after Finish, where names differ in case
  mutable char digits_[kMaxIntText] = {};         // the last whole number's name asked for
};

}  // namespace dravik
