#include "convert/shapefile/ShapeFile.h"

#include <sys/stat.h>

#include <algorithm>

#include "convert/ConversionError.h"
#include "convert/shapefile/BufferedReadHooks.h"
#include "convert/shapefile/RestoredIndex.h"
#include "convert/shapefile/ShapefileParts.h"
#include "convert/shapefile/ShapelibHandles.h"

namespace dravik {
namespace {

constexpr std::uint64_t kHeaderBytes = 100;

// The main file's size, found as shapelib finds the file.
std::uint64_t MainFileBytes(const std::string& baseName) {
  for (const std::string& path : PartPaths(baseName, ".shp")) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return static_cast<std::uint64_t>(st.st_size);
  }
  return 0;
}

// The fewest bytes a record of this shape takes in the main file: its
// header (number, length) and shape type, the box, counts and part starts
// of the types that have them, and X and Y of each vertex. Z and M, which
// some types may leave out, are not counted.
std::uint64_t FewestRecordBytes(const SHPObject& shape) {
  const auto vertices = static_cast<std::uint64_t>(shape.nVertices);
  const auto parts = static_cast<std::uint64_t>(shape.nParts);
  switch (shape.nSHPType) {
    case SHPT_POINT:
    case SHPT_POINTZ:
    case SHPT_POINTM:
      return 28;
    case SHPT_MULTIPOINT:
    case SHPT_MULTIPOINTZ:
    case SHPT_MULTIPOINTM:
      return 48 + 16 * vertices;
    case SHPT_ARC:
    case SHPT_ARCZ:
    case SHPT_ARCM:
    case SHPT_POLYGON:
    case SHPT_POLYGONZ:
    case SHPT_POLYGONM:
    case SHPT_MULTIPATCH:
      return 52 + 4 * parts + 16 * vertices;
    default:  // a null shape, or a type read as one
      return 12;
  }
}

}  // namespace

struct ShapeFile::Handles {
  ShpHandlePtr shp;
  ShapePtr shape;  // the last one read
};

namespace {

ShpHandlePtr OpenShapes(const std::string& baseName, bool restoreIndex,
                        const std::atomic<bool>* stop) {
  if (!restoreIndex) return OpenShapelibShapes(baseName);
  return RestoredIndex(baseName, stop).Open(baseName + ".shp");
}

}  // namespace

ShapeFile::ShapeFile(const std::string& baseName, bool restoreIndex, const std::atomic<bool>* stop)
    : handles_(
          std::make_unique<Handles>(Handles{OpenShapes(baseName, restoreIndex, stop), nullptr})),
      indexPath_(FindPart(baseName, ".shx")),
      recordRoom_(std::max(MainFileBytes(baseName), kHeaderBytes) - kHeaderBytes) {}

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
  ForgetReadFailure();
  handles_->shape.reset(SHPReadObject(handles_->shp.get(), recordIndex));
  const SHPObject* shape = handles_->shape.get();
  if (shape == nullptr) RaiseReadFailure();
  if (shape == nullptr || shape->nVertices < 0 || shape->nParts < 0) return nullptr;
  // Writers store the records end to end, so records that take more bytes
  // together than the file holds share some: whatever their order, a run
  // never reads more than the main file's worth of records.
  recordBytes_ += FewestRecordBytes(*shape);
  if (recordBytes_ > recordRoom_)
    throw EConversionError("シェープファイルが壊れています", indexPath_);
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
