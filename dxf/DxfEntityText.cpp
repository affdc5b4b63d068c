#include "dxf/DxfEntityText.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "dxf/ShapeTypeGroups.h"
#include "rtl/CodePageChars.h"

namespace dravik {
namespace {

// A "\\U+XXXX" escape of a character the code page lacks.
constexpr std::size_t kEscapeLength = 7;

// How far a text reaches below its baseline (descenders), in text heights.
constexpr double kLabelDescent = 1.0 / 3;

// The most that the lines of one vertex take besides the layer name.
constexpr std::size_t kVertexRoom = 3 * kMaxDxfNumberText + 96;

void Pair(TextBuffer& out, std::string_view groupCode, std::string_view value) {
  out.WriteLine(groupCode);
  out.WriteLine(value);
}

}  // namespace

DxfEntityText::DxfEntityText(const TextEncoding& encoding, bool vertexZOfEveryZType,
                             double pointCircleRadius)
    : vertexZ_(vertexZOfEveryZType), text_(encoding) {
  circles_ = pointCircleRadius > 0;
  pointCircleRadius_ = pointCircleRadius;
  if (circles_) {
    char text[kMaxDxfNumberText];
    circleRadius_.assign(text, DxfNumberText(pointCircleRadius, text));
  }
}

void DxfEntityText::UseLayer(std::string_view layerName) {
  if (layerNameKept_ && layerName == layerName_) return;
  text_.Clean(layerName, layerText_);
  if (spellings_) {
    const std::string_view declared = spellings_->Declared(layerText_);
    if (declared.data() != layerText_.data()) layerText_.assign(declared);
  }
  layerName_.assign(layerName);
  layerNameKept_ = true;
  KeepLayerText(layerText_);
}

void DxfEntityText::UsePlainLayer(std::string_view layerName) {
  if (!text_.KeepsAscii()) {
    UseLayer(layerName);
    return;
  }
  // The name is its own text; UseLayer compares names with layerName_ only
  // when it made the text.
  layerNameKept_ = false;
  KeepLayerText(layerName);
}

// A text that fits goes into the block alone (the bytes after it in the
// block are never written out); a longer one into layerText_.
void DxfEntityText::KeepLayerText(std::string_view text) {
  layerInBlock_ = text.size() <= sizeof layerBlock_;
  if (layerInBlock_) {
    std::memcpy(layerBlock_, text.data(), text.size());
    layerSize_ = text.size();
  } else if (text.data() != layerText_.data()) {
    layerText_.assign(text);
  }
}

void DxfEntityText::PolylineStart(TextBuffer& out, std::int32_t shapeType) {
  Pair(out, "  0", "POLYLINE");
  Pair(out, "  8", LayerText());
  Pair(out, "  6", "CONTINUOUS");
  Pair(out, " 66", "1");
  // Flag 1: closed; 8: a 3D polyline, whose vertices keep their own Z.
  if (Is3dPolyline(shapeType)) {
    Pair(out, " 70", IsPolygonType(shapeType) ? "9" : "8");
  } else if (IsPolygonType(shapeType)) {
    Pair(out, " 70", "1");
  }
  out.Write(extendedData_);
}

void DxfEntityText::Vertex(TextBuffer& out, std::int32_t shapeType, double x, double y, double z) {
  const std::string_view layer = LayerText();
  // The ten lines built in one piece.
  char* p = out.BeginLines(kVertexRoom + layer.size());
  // Each text copied with a size known here costs no call.
  if (IsPolylineType(shapeType)) {
    p = AppendText(p, "  0\r\nVERTEX\r\n  8\r\n");
  } else {
    p = AppendText(p, "  0\r\nPOINT\r\n  8\r\n");
  }
  if (layerInBlock_) {
    // The whole block at a size known here, then only the name is kept:
    // the room taken holds far more than the block beyond it.
    std::memcpy(p, layerBlock_, sizeof layerBlock_);
    p += layer.size();
  } else {
    p = AppendText(p, layer);
  }
  p = AppendText(p, "\r\n 10\r\n");
  p += DxfNumberText(x, p);
  p = AppendText(p, "\r\n 20\r\n");
  p += DxfNumberText(y, p);
  p = AppendText(p, "\r\n 30\r\n");
  if (WritesZ(shapeType)) {
    const auto bits = std::bit_cast<std::uint64_t>(z);
    if (zLength_ == 0 || bits != zBits_) {
      zLength_ = DxfNumberText(z, zText_);
      zBits_ = bits;
    }
    std::memcpy(p, zText_, sizeof zText_);  // a fixed size copies fastest
    p = AppendText(p + zLength_, "\r\n");
    // A 3D polyline's vertex says so.
    if (IsPolylineType(shapeType)) p = AppendText(p, " 70\r\n32\r\n");
  } else {
    p = AppendText(p, "0.0\r\n");  // the Z of types that carry no elevation
  }
  out.EndLines(p);
  if (!extendedData_.empty() && !IsPolylineType(shapeType)) out.Write(extendedData_);
}

void DxfEntityText::UseLabelStyle(const DxfLabelStyle& style) {
  labelLayer_ = style.layer;
  labelHeightValue_ = style.height;
  char text[kMaxDxfNumberText];
  labelHeight_.assign(text, DxfNumberText(style.height, text));
  // Half the text's height right of and above the point, and clear of its
  // circle, if any.
  labelOffset_ = std::max(style.height / 2, pointCircleRadius_ / std::sqrt(2.0));
}

std::size_t DxfLabelCharCount(int codePage, std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) {
    const std::string_view rest = text.substr(at);
    at += rest.starts_with("\\U+") && rest.size() >= kEscapeLength
              ? kEscapeLength
              : CodePageCharLength(codePage, rest);
  }
  return count;
}

DxfExtents DxfLabelBox(const DxfLabelPlace& place, double height, std::size_t chars) {
  const double width = static_cast<double>(chars) * height;
  const double descent = height * kLabelDescent;
  if (!place.centred) return {place.x, place.y - descent, place.x + width, place.y + height};
  // Centred on the middle of its height above the baseline: from half the
  // width left to half right, from the descent below the baseline (half the
  // height below the place) to half the height above the place; turned by
  // the angle about the place.
  const double radians = place.angle * std::numbers::pi / 180;
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  DxfExtents box = DxfExtents::None();
  for (const double u : {-width / 2, width / 2}) {
    for (const double v : {-height / 2 - descent, height / 2}) {
      const double x = place.x + u * c - v * s;
      const double y = place.y + u * s + v * c;
      box.Include(x, y, x, y);
    }
  }
  return box;
}

// A centred label: horizontal justification 1 (centre) and vertical 2
// (middle) about the alignment point (11, 21, 31), which readers take for
// the place; 10, 20, 30 repeat it. A point's label: left-aligned on its
// baseline, which starts at 10, 20, 30.
void DxfEntityText::Label(TextBuffer& out, std::int32_t shapeType, const DxfLabelPlace& place,
                          std::string_view text, DxfExtents& drawn) {
  char number[kMaxDxfNumberText];
  const auto numberText = [&number](double value) {
    return std::string_view(number, DxfNumberText(value, number));
  };
  // A point near the largest double keeps its label's start a number.
  constexpr double kLargest = std::numeric_limits<double>::max();
  const double x = place.centred ? place.x : std::min(place.x + labelOffset_, kLargest);
  const double y = place.centred ? place.y : std::min(place.y + labelOffset_, kLargest);
  const DxfExtents box = DxfLabelBox({x, y, place.z, place.angle, place.centred}, labelHeightValue_,
                                     DxfLabelCharCount(text_.CodePage(), text));
  drawn.Include(box);
  const std::string_view z = WritesZ(shapeType) ? numberText(place.z) : "0.0";
  const std::string zText(z);
  Pair(out, "  0", "TEXT");
  Pair(out, "  8", labelLayer_);
  Pair(out, " 10", numberText(x));
  Pair(out, " 20", numberText(y));
  Pair(out, " 30", zText);
  Pair(out, " 40", labelHeight_);
  Pair(out, "  1", text);
  Pair(out, "  7", kDxfLabelStyle);
  if (!place.centred) return;
  if (place.angle != 0) Pair(out, " 50", numberText(place.angle));
  Pair(out, " 72", "1");
  Pair(out, " 11", numberText(x));
  Pair(out, " 21", numberText(y));
  Pair(out, " 31", zText);
  Pair(out, " 73", "2");
}

// A circle about a point, on its layer, for readers that show no point.
void DxfEntityText::Circle(TextBuffer& out, std::int32_t shapeType, double x, double y, double z) {
  char text[kMaxDxfNumberText];
  Pair(out, "  0", "CIRCLE");
  Pair(out, "  8", LayerText());
  Pair(out, " 10", std::string_view(text, DxfNumberText(x, text)));
  Pair(out, " 20", std::string_view(text, DxfNumberText(y, text)));
  Pair(out, " 30", WritesZ(shapeType) ? std::string_view(text, DxfNumberText(z, text)) : "0.0");
  Pair(out, " 40", circleRadius_);
}

void DxfEntityText::PolylineEnd(TextBuffer& out) {
  Pair(out, "  0", "SEQEND");
  Pair(out, "  8", LayerText());
}

}  // namespace dravik
