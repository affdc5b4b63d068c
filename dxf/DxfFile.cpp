#include "dxf/DxfFile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "dxf/DxfExtendedData.h"
#include "dxf/DxfLayerColors.h"
#include "dxf/DxfLayerText.h"
#include "dxf/DxfNumber.h"
#include "rtl/NumberFormat.h"

namespace dravik {
namespace {

// A colour number (0 to 256) without the eight-digit set-up of AppendInt.
char* AppendSmallInt(char* out, int value) {
  if (value < 0 || value > 999) return AppendInt(out, value);
  if (value >= 100) *out++ = static_cast<char>('0' + value / 100);
  if (value >= 10) *out++ = static_cast<char>('0' + value / 10 % 10);
  *out++ = static_cast<char>('0' + value % 10);
  return out;
}

// The labels' text style's fonts (see StyleTable).
constexpr std::string_view kLabelFont = "txt";
constexpr std::string_view kLabelBigFont = "bigfont.shx";

}  // namespace

void DxfFile::Pair(std::string_view groupCode, std::string_view value) {
  out_.WriteLine(groupCode);
  out_.WriteLine(value);
}

void DxfFile::NumberPair(std::string_view groupCode, double value) {
  char text[kMaxDxfNumberText];
  Pair(groupCode, std::string_view(text, DxfNumberText(value, text)));
}

namespace {

// The view's width to height, as on a common screen; the view takes in the
// whole of the extents on a window of about this shape.
constexpr double kViewAspect = 1.5;
constexpr double kViewMargin = 1.05;

}  // namespace

void DxfFile::OpenDxfFile(const std::string& path, const std::atomic<bool>* stop) {
  out_.Create(path, stop);
}

void DxfFile::WriteVertexZOfEveryZType(bool on) {
  vertexZ_ = on;
  entities_ = NewEntityText();
}

void DxfFile::UseTextEncoding(const TextEncoding& encoding) {
  encoding_ = encoding;
  entities_ = NewEntityText();
}

void DxfFile::WritePointCircles(double radius) {
  pointCircleRadius_ = radius;
  entities_ = NewEntityText();
}

void DxfFile::WriteLabels(std::string_view layerName, double height) {
  DxfLayerText text(encoding_);
  text.Clean(layerName, labelStyle_.layer);
  labelStyle_.height = height;
  entities_ = NewEntityText();
}

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();

// Half of a + b, also where the sum is beyond the largest double.
double HalfSum(double a, double b) {
  const double half = (a + b) / 2;
  return std::isfinite(half) ? half : a / 2 + b / 2;
}

// Halfway from a to b, also where b - a is beyond the largest double.
double Middle(double a, double b) {
  const double middle = a + (b - a) / 2;
  return std::isfinite(middle) ? middle : a / 2 + b / 2;
}

}  // namespace

double DxfViewHeight(const DxfExtents& e) {
  // Sides and view beyond the largest double (extents from -1e308 to 1e308)
  // stop at it.
  const double width = std::min(e.maxX - e.minX, kLargest);
  const double height = std::min(e.maxY - e.minY, kLargest);
  const double viewHeight = std::min(std::max(height, width / kViewAspect) * kViewMargin, kLargest);
  // A single point, or extents that are no box: a view of some size.
  return viewHeight > 0 && std::isfinite(viewHeight) ? viewHeight : 1;
}

namespace {

// Room for any number text: 18 significant digits, a sign, a full stop and
// five decimals, or the exponent form, which is shorter.
constexpr int kExtentsRoom = 25;

constexpr std::size_t kExtentsNumbers = 13;

// The numbers that come from the extents, in the order the header writes
// them: $EXTMAX, $EXTMIN, $LIMMIN, $LIMMAX, then the view's centre, target
// and height.
//
// The view's centre is given in display coordinates, whose origin is the
// target point: AutoCAD centres the view on target + centre. LibreCAD reads
// the centre alone and shows the stretch from 2 x centre - the window's
// width (or height) up to 2 x centre; so the centre is put where LibreCAD too
// shows the whole of the extents (from their left, or lower, edge), and the
// target makes up the difference.
std::array<double, kExtentsNumbers> ExtentsNumbers(const DxfExtents& e) {
  const double viewHeight = DxfViewHeight(e);
  const double middleX = Middle(e.minX, e.maxX);
  const double middleY = Middle(e.minY, e.maxY);
  const double centreX = HalfSum(middleX, viewHeight * (kViewAspect / 2));
  const double centreY = HalfSum(middleY, viewHeight / 2);
  return {e.maxX,
          e.maxY,
          e.minX,
          e.minY,
          e.minX,
          e.minY,
          e.maxX,
          e.maxY,
          centreX,
          centreY,
          middleX - centreX,
          middleY - centreY,
          viewHeight};
}

}  // namespace

void DxfFile::ExtentsPair(std::string_view groupCode, double value, bool later) {
  if (!later) {
    NumberPair(groupCode, value);
    return;
  }
  out_.WriteLine(groupCode);
  extentsRoom_.push_back(out_.BytesWritten());
  out_.WriteLine(std::string(kExtentsRoom, ' '));
}

// Writes the numbers of ExtentsNumbers where they belong, or room for them.
void DxfFile::WriteExtentsNumbers(const DxfExtents& extents, bool later) {
  const std::array<double, kExtentsNumbers> n = ExtentsNumbers(extents);
  const char* const variables[] = {"$EXTMAX", "$EXTMIN", "$LIMMIN", "$LIMMAX"};
  for (int v = 0; v < 4; ++v) {
    Pair("  9", variables[v]);
    ExtentsPair(" 10", n[static_cast<std::size_t>(2 * v)], later);
    ExtentsPair(" 20", n[static_cast<std::size_t>(2 * v + 1)], later);
  }
}

void DxfFile::WriteDxfHeader(const DxfExtents& extents, const DxfLayerNames* layers, bool colors,
                             bool extentsLater) {
  extentsRoom_.clear();
  const std::array<double, kExtentsNumbers> n = ExtentsNumbers(extents);
  Pair("  0", "SECTION");
  Pair("  2", "HEADER");
  // Readers take the code page only from a header that names the version
  // first (LibreCAD, ezdxf's recover).
  Pair("  9", "$ACADVER");
  Pair("  1", "AC1009");
  Pair("  9", "$DWGCODEPAGE");
  Pair("  3", entities_.CodePageName());
  WriteExtentsNumbers(extents, extentsLater);
  Pair("  9", "$LUPREC");
  Pair(" 70", "    14");
  // Points as a circle with a cross, 1 % of the view's height, so that they
  // show where a dot would be lost.
  Pair("  9", "$PDMODE");
  Pair(" 70", "35");
  Pair("  9", "$PDSIZE");
  Pair(" 40", "-1.0");
  Pair("  0", "ENDSEC");
  Pair("  0", "SECTION");
  Pair("  2", "TABLES");
  // The view the drawing opens in: the whole of the extents.
  Pair("  0", "TABLE");
  Pair("  2", "VPORT");
  Pair(" 70", "1");
  Pair("  0", "VPORT");
  Pair("  2", "*ACTIVE");
  Pair(" 70", "0");
  Pair(" 10", "0.0");
  Pair(" 20", "0.0");
  Pair(" 11", "1.0");
  Pair(" 21", "1.0");
  ExtentsPair(" 12", n[8], extentsLater);
  ExtentsPair(" 22", n[9], extentsLater);
  Pair(" 13", "0.0");
  Pair(" 23", "0.0");
  Pair(" 14", "1.0");
  Pair(" 24", "1.0");
  Pair(" 15", "0.0");
  Pair(" 25", "0.0");
  Pair(" 16", "0.0");
  Pair(" 26", "0.0");
  Pair(" 36", "1.0");
  ExtentsPair(" 17", n[10], extentsLater);
  ExtentsPair(" 27", n[11], extentsLater);
  Pair(" 37", "0.0");
  ExtentsPair(" 40", n[12], extentsLater);
  Pair(" 41", "1.5");
  Pair(" 42", "50.0");
  Pair(" 43", "0.0");
  Pair(" 44", "0.0");
  Pair(" 50", "0.0");
  Pair(" 51", "0.0");
  Pair(" 71", "0");
  Pair(" 72", "100");
  Pair(" 73", "1");
  Pair(" 74", "3");
  Pair(" 75", "0");
  Pair(" 76", "0");
  Pair(" 77", "0");
  Pair(" 78", "0");
  Pair("  0", "ENDTAB");
  Pair("  0", "TABLE");
  Pair("  2", "LTYPE");
  Pair(" 70", "2");
  Pair("  0", "LTYPE");
  Pair("  2", "CONTINUOUS");
  Pair(" 70", "64");
  Pair("  3", "Solid line");
  Pair(" 72", "65");
  Pair(" 73", "0");
  Pair(" 40", "0.0");
  Pair("  0", "ENDTAB");
  LayerTable(layers, colors);
  spellings_ = layers != nullptr ? layers->Spellings() : nullptr;
  entities_ = NewEntityText();
  if (!labelStyle_.layer.empty() || labelStyleAlone_) StyleTable();
  if (extendedData_) AppIdTable();
  Pair("  0", "ENDSEC");
  Pair("  0", "SECTION");
  Pair("  2", "BLOCKS");
  Pair("  0", "ENDSEC");
  Pair("  0", "SECTION");
  Pair("  2", "ENTITIES");
}

// Layer 0, the layers of the records, and the labels' layer where it is
// none of those, in colour 7.
void DxfFile::LayerTable(const DxfLayerNames* layers, bool colors) {
  Pair("  0", "TABLE");
  Pair("  2", "LAYER");
  const std::size_t count = layers != nullptr ? layers->Count() : 0;
  const int codePage = encoding_.drawingCodePage;
  const std::size_t zeros = count > 0 && layers->Find(kDefaultLayerName, codePage) ? 1 : 0;
  bool labelLayerDeclared = labelStyle_.layer.empty() || labelStyle_.layer == kDefaultLayerName;
  if (!labelLayerDeclared && count > 0) {
    if (const std::optional<std::string_view> declared =
            layers->Find(labelStyle_.layer, codePage)) {
      labelStyle_.layer.assign(*declared);  // one layer: its one spelling
      labelLayerDeclared = true;
    }
  }
  Pair(" 70", FormatInt(static_cast<std::int64_t>(count - zeros) + (labelLayerDeclared ? 1 : 2)));
  LayerEntry(kDefaultLayerName, kPlainLayerColor);
  std::size_t order = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view name = layers->Name(i);
    if (name == kDefaultLayerName) continue;
    LayerEntry(name, colors && !layers->Plain(i) ? LayerColor(order++) : kPlainLayerColor);
  }
  if (!labelLayerDeclared) LayerEntry(labelStyle_.layer, kPlainLayerColor);
  Pair("  0", "ENDTAB");
}

// The labels' style (kDxfLabelStyle). Its font is AutoCAD's txt with the
// Japanese big font bigfont.shx for the double-byte characters; readers
// without these fonts take one of their own.
void DxfFile::StyleTable() {
  Pair("  0", "TABLE");
  Pair("  2", "STYLE");
  Pair(" 70", "1");
  Pair("  0", "STYLE");
  Pair("  2", kDxfLabelStyle);
  Pair(" 70", "0");
  Pair(" 40", "0.0");
  Pair(" 41", "1.0");
  Pair(" 50", "0.0");
  Pair(" 71", "0");
  NumberPair(" 42", labelStyle_.height);
  Pair("  3", kLabelFont);
  Pair("  4", kLabelBigFont);
  Pair("  0", "ENDTAB");
}

void DxfFile::AppIdTable() {
  Pair("  0", "TABLE");
  Pair("  2", "APPID");
  Pair(" 70", "1");
  Pair("  0", "APPID");
  Pair("  2", kDxfApplicationName);
  Pair(" 70", "0");
  Pair("  0", "ENDTAB");
}

// Built straight in the output buffer: a drawing may declare a hundred
// thousand layers.
void DxfFile::LayerEntry(std::string_view name, int color) {
  constexpr std::string_view kHead = "  0\r\nLAYER\r\n  2\r\n";
  constexpr std::string_view kFlags = "\r\n 70\r\n0\r\n 62\r\n";
  constexpr std::string_view kLineType = "\r\n  6\r\nCONTINUOUS\r\n";
  const std::size_t size =
      kHead.size() + name.size() + kFlags.size() + kMaxIntText + kLineType.size();
  if (size > TextFileWriter::kBufferSize) {  // a name of a quarter megabyte, through a copy
    out_.WriteBlock(
        std::string(kHead).append(name).append(kFlags).append(FormatInt(color)).append(kLineType));
    return;
  }
  char* at = out_.BeginLines(size);
  at = std::copy(kHead.begin(), kHead.end(), at);
  at = std::copy(name.begin(), name.end(), at);
  at = std::copy(kFlags.begin(), kFlags.end(), at);
  at = AppendSmallInt(at, color);
  at = std::copy(kLineType.begin(), kLineType.end(), at);
  out_.EndLines(at);
}

void DxfFile::FillExtents(const DxfExtents& extents) {
  const std::array<double, kExtentsNumbers> n = ExtentsNumbers(extents);
  // The header's order: $EXTMAX to $LIMMAX, then the view's centre, target
  // and height.
  for (std::size_t i = 0; i < extentsRoom_.size() && i < n.size(); ++i) {
    char text[kMaxDxfNumberText];
    const std::size_t length = DxfNumberText(n[i], text);
    std::string room(kExtentsRoom, ' ');
    if (length > room.size()) throw std::length_error("number text beyond its room");
    room.replace(room.size() - length, length, text, length);
    out_.Overwrite(extentsRoom_[i], room);
  }
}

DxfExtents DxfFile::DrawingExtents(DxfExtents vertices, std::int32_t shapeType,
                                   const DxfExtents& labels) const {
  if (DrawsCircles(shapeType)) {
    const double r = pointCircleRadius_;
    vertices.Include(vertices.minX - r, vertices.minY - r, vertices.maxX + r, vertices.maxY + r);
  }
  vertices.Include(labels);
  return vertices;
}

void DxfFile::WriteDxfTrailer() {
  // A bare "0" where the rest of the file pads its group codes: kept as the
  // drawing has always been written; DXF readers take either.
  Pair("0", "ENDSEC");
  Pair("0", "EOF");
}

int DxfFile::CloseDxfFile() {
  return out_.Close();
}

}  // namespace dravik
