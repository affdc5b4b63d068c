// The one DXF file of a conversion run and every rule of its format: an ASCII
// drawing (AutoCAD R12) with a HEADER holding the extents and the point
// style, a TABLES section with the view of the extents, the CONTINUOUS line
// type, the layers with their colours and, where the drawing has labels or
// extended data, their text style and application name, an empty BLOCKS
// section and the ENTITIES.
//
// The entities are built elsewhere, by a DxfEntityText that NewEntityText
// sets up for this drawing, and written in blocks of whole lines.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/DxfEntityText.h"
#include "dxf/DxfExtents.h"
#include "dxf/DxfLayerNameCase.h"
#include "rtl/TextEncoding.h"
#include "rtl/TextFileWriter.h"

namespace dravik {

// The height of the view the drawing opens in (VPORT), which shows the
// whole of `extents`.
double DxfViewHeight(const DxfExtents& extents);

// A label height that reads when the drawing shows the whole of `extents`:
// a fortieth of that view's height (20 pixels of a window 800 pixels high).
inline double DxfDefaultLabelHeight(const DxfExtents& extents) {
  return DxfViewHeight(extents) / 40;
}

// The layers of the layer table besides layer 0, which every drawing has,
// in their order, each once and named as the drawing holds it
// (DxfLayerText). A drawing may have a hundred thousand: they are read from
// where they are.
class DxfLayerNames {
 public:
  virtual ~DxfLayerNames() = default;
  virtual std::size_t Count() const = 0;
  virtual std::string_view Name(std::size_t index) const = 0;
  // The one of them that is `name` letter case aside (SameLayerName, in the
  // drawing's `codePage`), or nothing; by default a look at each.
  virtual std::optional<std::string_view> Find(std::string_view name, int codePage) const {
    for (std::size_t i = 0; i < Count(); ++i) {
      if (SameLayerName(codePage, Name(i), name)) return Name(i);
    }
    return std::nullopt;
  }
  // The names of entities that spell one of them otherwise; null for none.
  virtual std::shared_ptr<const DxfLayerSpellings> Spellings() const { return nullptr; }
  // Whether the layer at `index` is white whatever the colours, as a
  // labels' layer is, and takes no colour of the turn.
  virtual bool Plain(std::size_t /*index*/) const { return false; }
};

class DxfFile {
 public:
  // `calls` makes the system calls; tests hand in their own.
  explicit DxfFile(const FdCalls& calls = SystemFdCalls()) : out_(calls) {}

  // Starts the drawing as a new file; the file at `path` stays as it was
  // until CloseDxfFile puts the whole drawing in its place. `stop` ends a
  // wait for a FIFO's reader (AtomicFileOutput::ForPath).
  void OpenDxfFile(const std::string& path, const std::atomic<bool>* stop = nullptr);

  // When the caller hands each vertex its own Z: the multipatch, which
  // otherwise gets "0.0", writes it too. Off unless asked for.
  void WriteVertexZOfEveryZType(bool on);

  // The encoding of the layer names for the DxfEntityTexts that NewEntityText
  // makes from now on; code page 932 until this is called. It chooses the
  // drawing's code page: call it before WriteDxfHeader, which declares it.
  void UseTextEncoding(const TextEncoding& encoding);

  // Each point also gets a CIRCLE of this radius about it (above 0).
  void WritePointCircles(double radius);

  // Labels on the layer `layerName` (in the text encoding's terms, cleaned
  // like every layer name), `height` high. Declares the layer and the text
  // style. Call after UseTextEncoding.
  void WriteLabels(std::string_view layerName, double height);

  // Labels `height` high on layers of their own, each among the layers
  // that WriteDxfHeader declares and handed to NewEntityText by name: for a
  // drawing whose sources label on layers apart. Declares the text style.
  void WriteLabelStyle(double height) {
    labelStyle_.height = height;
    labelStyleAlone_ = true;
  }

  // The entities carry extended data (DxfExtendedData): declares the
  // application's name.
  void WriteExtendedData(bool on) { extendedData_ = on; }

  // The header and the tables: the DXF version and the code page, the
  // extents, the point style, a view of the extents, and the layer table:
  // layer 0, white, and `layers` in their order (a name "0" among them is
  // layer 0), each with its colour in turn (LayerColor) or, without
  // `colors`, white. Labels whose layer is one of `layers` letter case aside
  // take its spelling, and entities from now on take their layers'
  // (DxfLayerNames::Spellings). With `extentsLater` the numbers that come from the
  // extents are left room for and put in by FillExtents.
  void WriteDxfHeader(const DxfExtents& extents, const DxfLayerNames* layers = nullptr,
                      bool colors = true, bool extentsLater = false);

  // Puts `extents` in the room WriteDxfHeader left for them.
  void FillExtents(const DxfExtents& extents);

  // Whether a drawing of `shapeType` holds more than its vertices, which
  // its extents take in too: labels, or circles about its points.
  bool DrawsBeyondVertices(std::int32_t shapeType) const {
    return !labelStyle_.layer.empty() || labelStyleAlone_ || DrawsCircles(shapeType);
  }

  // The extents of a drawing of `shapeType` whose vertices lie in `vertices`
  // and whose labels cover `labels`: the circles about its points, if any,
  // taken in too.
  DxfExtents DrawingExtents(DxfExtents vertices, std::int32_t shapeType,
                            const DxfExtents& labels) const;

  // A DxfEntityText that builds the entities of this drawing as it is set
  // up now.
  DxfEntityText NewEntityText() const {
    DxfEntityText text(encoding_, vertexZ_, pointCircleRadius_);
    text.UseLabelStyle(labelStyle_);
    text.UseLayerSpellings(spellings_);
    return text;
  }
  // The same for layer names handed over in `names` (in the drawing's code
  // page), with labels on `labelLayer` (the drawing's text; empty for none)
  // at the height WriteLabelStyle set.
  DxfEntityText NewEntityText(const TextEncoding& names, std::string_view labelLayer) const {
    DxfEntityText text(names, vertexZ_, pointCircleRadius_);
    text.UseLabelStyle({std::string(labelLayer), labelStyle_.height});
    text.UseLayerSpellings(spellings_);
    return text;
  }

  // Entity lines built by such a DxfEntityText.
  void WriteEntities(std::string_view lines) { out_.WriteBlock(lines); }

  // Ends the ENTITIES section and the file.
  void WriteDxfTrailer();

  // Closes the drawing and puts it in place; raises, leaving the path as it
  // was, when that fails. Returns 0, or the errno of the folder's sync when
  // the drawing is in place but its folder could not be handed to the disk.
  [[nodiscard]] int CloseDxfFile();

  // Drops the drawing of a failed or cancelled run: the path keeps what it
  // held before. Never raises.
  void DiscardDxfFile() noexcept { out_.Discard(); }

  // Whether the vertices of `shapeType` carry the Z handed to
  // DxfEntityText::Vertex; the others are written with Z 0.
  bool WritesZ(std::int32_t shapeType) const { return entities_.WritesZ(shapeType); }

  // Bytes of the drawing written so far.
  std::uint64_t BytesWritten() const noexcept { return out_.BytesWritten(); }

 private:
  bool DrawsCircles(std::int32_t shapeType) const {
    return pointCircleRadius_ > 0 && !IsPolylineType(shapeType);
  }
  void Pair(std::string_view groupCode, std::string_view value);
  void NumberPair(std::string_view groupCode, double value);
  void ExtentsPair(std::string_view groupCode, double value, bool later);
  void WriteExtentsNumbers(const DxfExtents& extents, bool later);
  void LayerEntry(std::string_view name, int color);
  void LayerTable(const DxfLayerNames* layers, bool colors);
  void StyleTable();
  void AppIdTable();

  TextFileWriter out_;
  TextEncoding encoding_ = CodePage932Encoding();
  bool vertexZ_ = false;
  double pointCircleRadius_ = 0;
  DxfLabelStyle labelStyle_;
  bool labelStyleAlone_ = false;  // WriteLabelStyle: labels without a layer here
  std::shared_ptr<const DxfLayerSpellings> spellings_;
  bool extendedData_ = false;
  DxfEntityText entities_;  // as NewEntityText gives it, for its settings
  // Where the numbers that come from the extents lie, when they are put in
  // later, in the order WriteExtentsNumbers writes them.
  std::vector<std::uint64_t> extentsRoom_;
};

}  // namespace dravik
