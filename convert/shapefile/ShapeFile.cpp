#include "convert/shapefile/ShapeFile.h"

#include <algorithm>

#include "convert/shapefile/RestoredIndex.h"
#include "convert/shapefile/ShapelibHandles.h"

namespace dravik {

struct ShapeFile::Handles {
  ShpHandlePtr shp;
  ShapePtr shape;  // the last one read
};

namespace {

ShpHandlePtr OpenShapes(const std::string& baseName, bool restoreIndex) {
  if (!restoreIndex) return OpenShapelibShapes(baseName);
  // shapelib keeps both files open: the rebuilt ones may go once it has them.
  const RestoredIndex restored(baseName);
  return OpenShapelibShapes(restored.BaseName(), baseName + ".shp");
}

}  // namespace

ShapeFile::ShapeFile(const std::string& baseName, bool restoreIndex)
    : handles_(std::make_unique<Handles>(Handles{OpenShapes(baseName, restoreIndex), nullptr})) {}

ShapeFile::~ShapeFile() = default;
ShapeFile::ShapeFile(ShapeFile&&) noexcept = default;
ShapeFile& ShapeFile::operator=(ShapeFile&&) noexcept = default;

ShapefileInfo ShapeFile::Info() const {
  ShapefileInfo info;
  int records = 0;
  int type = 0;
  SHPGetInfo(handles_->shp.get(), &records, &type, info.minBound.data(), info.maxBound.data());
  info.recordCount = records;
  info.shapeType = type;
  return info;
}

const ShapeRecord* ShapeFile::Read(std::int32_t recordIndex) {
  // The handle reuses one shape's memory for every record: the shape before
  // goes first.
  handles_->shape.reset();
  handles_->shape.reset(SHPReadObject(handles_->shp.get(), recordIndex));
  const SHPObject* shape = handles_->shape.get();
  if (shape == nullptr || shape->nVertices < 0 || shape->nParts < 0) return nullptr;
  record_ = {shape->nVertices, shape->nParts, shape->panPartStart,
             shape->padfX,     shape->padfY,  shape->padfZ};
  if (record_.z == nullptr && record_.vertexCount > 0) {
    if (zeros_.size() < static_cast<std::size_t>(record_.vertexCount)) {
      zeros_.assign(static_cast<std::size_t>(record_.vertexCount), 0.0);
    }
    record_.z = zeros_.data();
  }
  return &record_;
}

std::string ShapeFile::TypeName(std::int32_t shapeType) {
  return SHPTypeName(shapeType);
}

}  // namespace dravik
