/*
 * Turns the records of a polygon shapefile into one list of rings each and has ClipArea unite
 * them. Each record is copied out of the reader, moved into the drawing's coordinate system when
 * one is asked for, checked to be finite and then split into rings by its parts. One bad record
 * stops the whole read, so a caller gets the complete area or an exception.
 */
#include "convert/clip/AreaShapefile.h"

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "convert/ConversionCancelled.h"
#include "convert/ConversionError.h"
#include "convert/coords/CrsError.h"
#include "convert/coords/PrjFile.h"
#include "convert/shapefile/RecordParts.h"
#include "convert/shapefile/ShapeFile.h"
#include "convert/shapefile/ShapefileParts.h"
#include "dxf/ShapeTypeGroups.h"
#include "rtl/NumberFormat.h"
#include "rtl/PathExt.h"

namespace dravik {
namespace {

std::unique_ptr<CoordinateTransform> TransformTo(const std::string& baseName,
                                                 const std::string& toCrs) {
  // Null means that the coordinates are taken as they stand, and no .prj is asked for.
  if (toCrs.empty()) return nullptr;
  const CrsText target{toCrs, ""};
  const std::optional<CrsText> source = ReadPrjFile(baseName);
  if (!source) {
    CoordinateTransform::CheckTarget(target);  // the user's own mistake comes first
    throw ENoSourceCrs(FindPart(baseName, ".prj"));
  }
  return std::make_unique<CoordinateTransform>(*source, target);
}

std::string RecordText(std::int32_t record) {
  // Records count from 0 in the code and from 1 in messages: record 0 is shown as 1.
  return "切り取る範囲のレコード " + FormatInt(std::int64_t{record} + 1);
}

}  // namespace

ClipArea ReadClipArea(const std::string& areaShapefile, const std::string& toCrs,
                      const std::atomic<bool>* stop) {
  const std::string baseName = RemoveFileExt(areaShapefile);
  const std::string shapePath = FindPart(baseName, ".shp");
  ShapeFile shapes(baseName);
  const ShapefileInfo info = shapes.Info();
  if (!IsPolygonType(info.shapeType)) {
    throw EConversionError("切り取る範囲のシェープファイルが多角形ではありません（" +
                               ShapeFile::TypeName(info.shapeType) + "）",
                           shapePath);
  }
  const std::unique_ptr<CoordinateTransform> transform = TransformTo(baseName, toCrs);
  std::vector<std::vector<ClipPath>> polygons;
  std::vector<double> x;
  std::vector<double> y;
  for (std::int32_t record = 0; record < info.recordCount; ++record) {
    // The flag carries no other data with it, so relaxed order is enough.
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) throw EConversionCancelled();
    const ShapeRecord* shape = shapes.Read(record);
    if (shape == nullptr) {
      throw EConversionError(RecordText(record) + " を読めません", shapePath);
    }
    if (shape->vertexCount == 0) continue;  // a null shape
    // Copied because the transform rewrites the arrays it is given.
    x.assign(shape->x, shape->x + shape->vertexCount);
    y.assign(shape->y, shape->y + shape->vertexCount);
    const bool moved =
        transform == nullptr || transform->Transform(x.data(), y.data(), shape->vertexCount);
    // Starts from the transform's result, so a failed one skips the scan and is reported with the
    // same message.
    bool finite = moved;
    for (std::int32_t i = 0; finite && i < shape->vertexCount; ++i) {
      finite = std::isfinite(x[i]) && std::isfinite(y[i]);
    }
    if (!finite) {
      throw EConversionError(RecordText(record) + " の座標が数ではないか、変換できません",
                             shapePath);
    }
    std::vector<ClipPath>& rings = polygons.emplace_back();
    for (std::int32_t p = 0; p < PartCountOf(*shape); ++p) {
      const VertexRange range = PartVertices(*shape, p);
      ClipPath& ring = rings.emplace_back();
      // The area is flat: its Z plays no part in a cut.
      for (std::int32_t i = range.from; i < range.to; ++i) ring.push_back({x[i], y[i], 0.0});
    }
  }
  return ClipArea::UnionOf(polygons, shapePath);
}

}  // namespace dravik
