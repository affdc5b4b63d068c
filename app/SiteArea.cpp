/*
 * Converts the typed area between text and Box, and finds a source's box in the drawing's
 * coordinates. Bad typed text comes back as an empty optional, while a source box that cannot be
 * placed raises an exception.
 */
#include "app/SiteArea.h"

#include <QStringList>
#include <charconv>
#include <cmath>

#include "convert/ConversionError.h"
#include "convert/coords/PrjFile.h"
#include "rtl/NumberParse.h"
#include "rtl/PathExt.h"

namespace dravik {
namespace {

QString ShortestText(double value) {
  char text[32];
  // Without a precision, to_chars writes the shortest digits that read back as the same double, at
  // most 24 characters, so the buffer suffices. It adds no terminating zero, hence the explicit
  // length below.
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
  return QString::fromLatin1(text, end.ptr - text);
}

}  // namespace

std::optional<Box> ParseAreaBox(const QString& text) {
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() != 4) return std::nullopt;
  double values[4] = {};
  for (qsizetype i = 0; i < 4; ++i) {
    const std::optional<double> value = ParseDecimal(parts[i].trimmed().toStdString());
    if (!value || !std::isfinite(*value)) return std::nullopt;
    values[i] = *value;
  }
  const Box box{values[0], values[1], values[2], values[3]};
  // The strict comparisons also refuse a box without width or height, such as 0,0,0,5.
  if (!(box.minX < box.maxX && box.minY < box.maxY)) return std::nullopt;
  return box;
}

QString AreaBoxText(const Box& box) {
  return QStringList{ShortestText(box.minX), ShortestText(box.minY), ShortestText(box.maxX),
                     ShortestText(box.maxY)}
      .join(QLatin1Char(','));
}

QString AreaBoxRefusal(const QString& text) {
  return QStringLiteral(
             "範囲は XMIN,YMIN,XMAX,YMAX の 4 つの数で、XMIN < XMAX、YMIN < YMAX です: ") +
         text;
}

Box SourceBoxInDrawing(const std::string& path, const ShapefileSummary& summary,
                       const std::string& fromCrs, const std::string& toCrs) {
  // Without a target system the header's box is returned as it is, so no .prj is needed.
  if (toCrs.empty()) return summary.box;
  std::optional<CrsText> source;
  if (!fromCrs.empty()) {
    source = CrsText{fromCrs, ""};
  } else {
    source = ReadPrjFile(RemoveFileExt(path));
  }
  if (!source) {
    throw EConversionError("範囲にするファイルの座標系が分かりません（.prj がありません）", path);
  }
  CoordinateTransform transform(*source, CrsText{toCrs, ""});
  const std::optional<Box> box = transform.TransformBox(summary.box);
  if (!box)
    throw EConversionError("範囲にするファイルの範囲を変換先の座標系に変換できません", path);
  return *box;
}

}  // namespace dravik
