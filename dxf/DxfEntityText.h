// The lines of the drawing's entities, built into a TextBuffer: which lines
// each shape type gives for the start of an entity, a vertex and the end.
// Every DxfEntityText set up alike gives the same bytes, so that formatting
// can go on several threads, each with a DxfEntityText of its own.
//
// Besides its settings it keeps the layer of the entities and the last Z
// text, reused while it repeats.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dxf/DxfExtents.h"
#include "dxf/DxfLayerNameCase.h"
#include "dxf/DxfLayerText.h"
#include "dxf/DxfNumber.h"
#include "dxf/ShapeTypeGroups.h"
#include "rtl/TextBuffer.h"
#include "rtl/TextEncoding.h"

namespace dravik {

// The labels' text style. LibreCAD takes a style's name for the name of one
// of its own fonts: its "unicode" font has the Japanese characters.
inline constexpr std::string_view kDxfLabelStyle = "UNICODE";

// How a drawing writes labels: on one layer of their own, at one height.
struct DxfLabelStyle {
  std::string layer;  // the drawing's text; empty: no labels
  double height = 0;  // drawing units
};

// Where a label goes. Centred: its middle at (x, y), turned by `angle`
// degrees; else beside a point at (x, y), left-aligned, a little right of
// and above it.
struct DxfLabelPlace {
  double x = 0;
  double y = 0;
  double z = 0;
  double angle = 0;
  bool centred = false;
};

// The characters of a label's text in `codePage`, a \U+XXXX escape as one.
std::size_t DxfLabelCharCount(int codePage, std::string_view text);

// The box a label of `chars` characters, `height` high, covers at `place`
// (its start for a point's label), as the extents take it in: fonts differ
// from reader to reader, so each character is taken a height wide (a
// Japanese one is square, a Latin letter narrower) and the text from a third
// of its height below its baseline to its height above it. A centred label's
// baseline lies half its height below its place (vertical alignment
// "middle").
DxfExtents DxfLabelBox(const DxfLabelPlace& place, double height, std::size_t chars);

class DxfEntityText {
 public:
  // Layer names handed over in `encoding`. With `vertexZOfEveryZType` the
  // caller hands each vertex its own Z: the multipatch, which otherwise gets
  // "0.0", writes it too.
  // With `pointCircleRadius` above 0, each point gets a CIRCLE of that
  // radius about it too.
  explicit DxfEntityText(const TextEncoding& encoding = CodePage932Encoding(),
                         bool vertexZOfEveryZType = false, double pointCircleRadius = 0);

  // The drawing's $DWGCODEPAGE for the layer names' encoding.
  const std::string& CodePageName() const { return text_.CodePageName(); }

  // Whether the vertices of `shapeType` carry the Z handed to Vertex; the
  // others are written with Z 0.
  bool WritesZ(std::int32_t shapeType) const {
    return IsElevationType(shapeType) || (vertexZ_ && IsVertexZType(shapeType));
  }

  // Whether the polylines of `shapeType` are 3D polylines: those whose
  // vertices carry a Z.
  bool Is3dPolyline(std::int32_t shapeType) const {
    return IsPolylineType(shapeType) && WritesZ(shapeType);
  }

  // The layer of the entities that follow, by its name as the caller has it
  // (a run hands over one per record); cleaned only when it changes.
  void UseLayer(std::string_view layerName);
  // Names that spell a declared layer otherwise are written in its
  // spelling (DxfLayerSpellings); null for none.
  void UseLayerSpellings(std::shared_ptr<const DxfLayerSpellings> spellings) {
    spellings_ = std::move(spellings);
  }
  // The same for a name of ASCII letters, digits, "_" and "-" alone, such as
  // a record number's, which the drawing takes as it is: nothing to clean.
  void UsePlainLayer(std::string_view layerName);

  // The head of a POLYLINE for line and polygon types. For point types each
  // vertex is a POINT entity of its own, written whole by Vertex.
  void EntityStart(TextBuffer& out, std::int32_t shapeType) {
    if (IsPolylineType(shapeType)) PolylineStart(out, shapeType);
  }

  // A VERTEX (line and polygon types) or a POINT (every other type).
  void Vertex(TextBuffer& out, std::int32_t shapeType, double x, double y, double z);

  // Whether each POINT gets a circle about it, which Circle writes after
  // the point.
  bool DrawsCircles() const { return circles_; }
  void Circle(TextBuffer& out, std::int32_t shapeType, double x, double y, double z);

  // Labels on the layer and at the height of `style`.
  void UseLabelStyle(const DxfLabelStyle& style);
  bool WritesLabels() const { return !labelLayer_.empty(); }
  // A TEXT of `text` (the drawing's text, not empty) at `place`; widens
  // `drawn` to take in the box the text covers (LabelBox).
  void Label(TextBuffer& out, std::int32_t shapeType, const DxfLabelPlace& place,
             std::string_view text, DxfExtents& drawn);

  // Extended data (DxfExtendedData's lines) written with each POLYLINE and
  // POINT from now on; empty for none.
  void UseExtendedData(std::string_view lines) { extendedData_ = lines; }

  // The SEQEND after a polyline's vertices, on the polyline's layer (readers
  // such as LibreCAD give the polyline the layer of its SEQEND); nothing for
  // point types.
  void SeqEnd(TextBuffer& out, std::int32_t shapeType) {
    if (IsPolylineType(shapeType)) PolylineEnd(out);
  }

 private:
  bool vertexZ_ = false;
  DxfLayerText text_;
  void PolylineStart(TextBuffer& out, std::int32_t shapeType);
  void PolylineEnd(TextBuffer& out);
  void KeepLayerText(std::string_view text);
  std::string_view LayerText() const {
    return layerInBlock_ ? std::string_view(layerBlock_, layerSize_) : layerText_;
  }

  // The layer's name as handed over and its text in the drawing: in a block
  // of fixed size when it fits, which is copied faster than text of any
  // size, else in layerText_ (into which UseLayer cleans every name first).
  std::string layerName_;
  bool layerNameKept_ = false;  // whether layerName_ is the name of the text kept
  std::string layerText_;
  bool layerInBlock_ = true;
  std::size_t layerSize_ = 0;
  char layerBlock_[64] = {};
  // Likewise the last Z and its number text: a run hands one elevation for
  // every vertex of a record. Compared by its bits, so -0.0 and NaNs too.
  std::uint64_t zBits_ = 0;
  std::size_t zLength_ = 0;  // 0: nothing kept yet
  char zText_[kMaxDxfNumberText] = {};
  bool circles_ = false;
  double pointCircleRadius_ = 0;
  std::string circleRadius_;  // the radius's number text
  std::string labelLayer_;
  double labelHeightValue_ = 0;
  std::string labelHeight_;  // the height's number text
  double labelOffset_ = 0;   // of a point's label, right and up
  std::string_view extendedData_;
  std::shared_ptr<const DxfLayerSpellings> spellings_;
};

}  // namespace dravik
