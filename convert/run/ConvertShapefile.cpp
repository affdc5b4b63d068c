#include "convert/run/ConvertShapefile.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "convert/ConversionCancelled.h"
#include "convert/ConversionError.h"
#include "convert/NumberOptions.h"
#include "convert/checks/OutputPathCheck.h"
#include "convert/coords/CoordinateTransform.h"
#include "convert/coords/CrsError.h"
#include "convert/coords/DegreesCheck.h"
#include "convert/coords/PrjFile.h"
#include "convert/labels/LabelPlace.h"
#include "convert/layers/AttributeFields.h"
#include "convert/layers/FieldMatcher.h"
#include "convert/layers/LayerCatalogue.h"
#include "convert/run/EncodingDoubt.h"
#include "convert/run/FormattingPipeline.h"
#include "convert/run/RecordValues.h"
#include "convert/run/TableEncodingChoice.h"
#include "convert/run/TraceFile.h"
#include "convert/shapefile/AttributeTable.h"
#include "convert/shapefile/ShapeFile.h"
#include "convert/shapefile/ShapefileCheck.h"
#include "convert/shapefile/ShapefileParts.h"
#include "dxf/DxfFile.h"
#include "dxf/DxfLayerText.h"
#include "dxf/ShapeTypeGroups.h"
#include "rtl/AtomicFileOutput.h"
#include "rtl/HalfWidthNumber.h"
#include "rtl/InOutError.h"
#include "rtl/NumberFormat.h"
#include "rtl/PathExt.h"
#include "rtl/StrToInt.h"
#include "rtl/TableText.h"
#include "rtl/TextEncoding.h"
#include "rtl/Trim.h"

namespace dravik {
namespace {

constexpr std::int32_t kNoLimit = std::numeric_limits<std::int32_t>::max();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The run reports its progress and looks at the cancel flag after this much
// work, counted as one per record and one per vertex (a batch of records ends
// there): a few milliseconds at the speed of a run, so a cancel takes effect
// at once while the checks cost nothing measurable. Within a long record the
// formatting checks every so many vertices too.
constexpr std::int64_t kWorkBetweenChecks = 16384;
// A batch holds at most this many vertices: a longer record is formatted in
// stretches, so that no batch's text grows with the records.
constexpr std::int64_t kBatchVertices = RecordBatch::kVertexLimit;
// A build for benchmarks leaves the layer table out, to time what it costs.
#ifdef DRAVIK_WITHOUT_LAYER_TABLE
constexpr bool kLayerTable = false;
#else
constexpr bool kLayerTable = true;
#endif

// What one run holds from its start to its end. Destroying it releases every
// file and handle, on success and failure alike.
class ConversionRun {
 public:
  ConversionRun(const ConversionOptions& options, ConversionLog& log)
      : options_(options),
        log_(log),
        dxf_(options.drawingCalls != nullptr ? *options.drawingCalls : SystemFdCalls()),
        placer_(options.cancelRequested) {}

  void Run();

  // Leaves no incomplete drawing behind a failure: the drawing's path keeps
  // what it held; the trace of the records so far takes the trace's place.
  void Abandon() noexcept {
    dxf_.DiscardDxfFile();
    trace_.CloseAfterFailure();
  }

 private:
  void LogSummary(std::int32_t recordCount, std::int32_t shapeType, const double* minBound,
                  const double* maxBound);
  void PrepareReprojection(const std::string& baseName);
  void WarnOfDegrees(const Box& box);
  Box HeaderBox(const double* minBound, const double* maxBound) const;
  DxfExtents VerticesBox(const Box& headerBox) const;
  double LabelHeight(const Box& headerBox);
  void CheckDrawingOptions() const;
  void FindLabelField(const TextEncoding& encoding);
  void UseLayerPrefix(const TextEncoding& encoding);
  void CollectLayers(const TextEncoding& encoding);
  void ScaleAndReproject(std::int32_t recordIndex, ShapeRecord& shape);
  void ConvertRecords(std::int32_t recordCount);
  ShapeRecord ReadRecord(ShapeFile& shapes, std::int32_t recordIndex, bool& layerFromTable,
                         double& elevation);
  std::unique_ptr<TableLayers> TableLayersOf() const;
  std::unique_ptr<RecordValues> RecordValuesOf() const;
  void PlaceLabel(std::int32_t recordIndex, const ShapeRecord& shape, RecordBatch& batch);
  void WriteBatch(const RecordBatch& batch);
  void BatchWritten(const RecordBatch& batch);
  // Reports progress and raises EConversionCancelled when the run is asked to stop.
  void Check(std::int32_t recordsDone);
  void StopIfAsked() const;

  const ConversionOptions options_;
  ConversionLog& log_;
  std::string baseName_;   // the shapefile's path without its extension
  std::string shapePath_;  // the main file, for messages
  std::string tablePath_;  // the attribute table, for messages
  std::unique_ptr<ShapeFile> shapes_;
  std::unique_ptr<AttributeTable> table_;
  DxfFile dxf_;
  TraceFile trace_;
  AttributeFields fields_;
  std::int32_t shapeType_ = 0;
  bool vertexZ_ = false;         // each vertex's own Z instead of the record's elevation
  bool readsElevation_ = false;  // whether the record's elevation is written at all
  std::unique_ptr<CoordinateTransform> transform_;  // only when reprojecting
  // A record's vertices, reprojected and scaled where asked.
  std::vector<double> projectedX_;
  std::vector<double> projectedY_;
  std::vector<double> scaledZ_;
  bool movesVertices_ = false;  // reprojects or scales
  // The box of the vertices written, where it is not the shapefile's.
  Box written_{kInfinity, kInfinity, -kInfinity, -kInfinity};
  DxfExtents labelBox_ = DxfExtents::None();  // of the labels written
  NumberedLayers numbered_;
  EncodingDoubt encodingDoubt_{false};
  std::unique_ptr<LayerCatalogue> catalogue_;  // the layer field's layers
  TextEncoding encoding_;                      // the attribute table's
  int labelField_ = -1;                        // none when below 0
  std::string labelLayer_;                     // in the table's encoding
  LabelPlacer placer_;                         // of lines' and polygons' labels
  std::int32_t recordsTotal_ = 0;
  // The drawing's bytes as far as the run's thread has been told: batches
  // may be written on other threads meanwhile.
  std::uint64_t bytesTold_ = 0;
};

std::string BoundsText(const double* bounds, int count, const std::string& separator) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ' ';
    text += FormatFixed(bounds[i], 5, 17, false, separator);
  }
  return text;
}

// True when no value is NaN or infinite. One pass without branches, which
// the compiler turns into vector code.
bool AllFinite(const double* values, std::int32_t count) {
  // A point's one value: the vector code's set-up would cost more than it.
  if (count == 1) return std::fabs(values[0]) <= std::numeric_limits<double>::max();
  bool finite = true;
  for (std::int32_t i = 0; i < count; ++i) {
    finite &= std::fabs(values[i]) <= std::numeric_limits<double>::max();
  }
  return finite;
}

// A record as a person counts it: from 1, as the layers named after record
// numbers count (the trace file keeps the index from 0).
std::string RecordText(std::int32_t recordIndex) {
  return "レコード " + FormatInt(std::int64_t{recordIndex} + 1);
}

[[noreturn]] void ThrowNotANumber(std::int32_t recordIndex, const std::string& path) {
  throw EConversionError(RecordText(recordIndex) + " の座標が数ではありません", path);
}

void ConversionRun::Run() {
  baseName_ = RemoveFileExt(options_.shapefilePath);
  const std::string& baseName = baseName_;
  const std::string dxfFileName = DxfFileName(options_.dxfPath);
  const bool defaultTrace = options_.traceFilePath.empty();
  const std::string tracePath = defaultTrace ? DefaultTraceFilePath() : options_.traceFilePath;
  shapePath_ = FindPart(baseName, ".shp");
  tablePath_ = FindPart(baseName, ".dbf");

  CheckShapefileBeforeOpening(baseName, options_.restoreIndex);
  shapes_ = std::make_unique<ShapeFile>(baseName, options_.restoreIndex, options_.cancelRequested);
  table_ = std::make_unique<AttributeTable>(baseName);
  const TextEncoding encoding = ChooseTableEncoding(options_.encoding, *table_, tablePath_);
  encodingDoubt_ = EncodingDoubt(options_.encoding.empty() && DeclaresNoEncoding(*table_));
  for (const TableField& field : table_->Fields()) encodingDoubt_.Look(field.name);
  encoding_ = encoding;
  CheckDrawingOptions();
  FindLabelField(encoding);
  if (!options_.toCrs.empty()) PrepareReprojection(baseName);
  movesVertices_ = transform_ != nullptr || options_.scale != 1.0;
  if (dxfFileName.empty()) {
    throw EInOutError(kIoPathNotFound, IoOperation::kCreate, options_.dxfPath);
  }
  CheckOutputsAreNotInputs(baseName, dxfFileName, tracePath);
  dxf_.OpenDxfFile(dxfFileName, options_.cancelRequested);
  dxf_.WriteVertexZOfEveryZType(options_.zFromGeometry);
  dxf_.WritePointCircles(options_.pointCircleRadius);
  dxf_.UseTextEncoding(encoding);

  const ShapefileInfo info = shapes_->Info();
  const std::int32_t recordCount = info.recordCount;
  const std::int32_t shapeType = info.shapeType;
  const double* minBound = info.minBound.data();
  const double* maxBound = info.maxBound.data();
  shapeType_ = shapeType;
  vertexZ_ = options_.zFromGeometry && IsVertexZType(shapeType);
  readsElevation_ = !vertexZ_ && dxf_.WritesZ(shapeType);
  LogSummary(recordCount, shapeType, minBound, maxBound);
  if (!encoding.IsCodePage932()) log_.AppendLine("文字コード：" + encoding.name);
  if (transform_) {
    log_.AppendLine("座標系：" + transform_->SourceName() + " → " + transform_->TargetName());
  }
  WarnOfDegrees({minBound[0], minBound[1], maxBound[0], maxBound[1]});

  const Box box = HeaderBox(minBound, maxBound);
  dxf_.WriteExtendedData(options_.attributes);
  if (defaultTrace) MakeDefaultTraceFolder();
  trace_.Create(tracePath);
  const std::int32_t maxElements = MaxElementCount(options_.maxElementCountText);
  UseLayerPrefix(encoding);
  fields_.SelectAttributeFields(*table_, options_.layerFieldText, options_.elevationField, encoding,
                                log_);

  recordsTotal_ = std::max(0, std::min(recordCount, maxElements));
  CollectLayers(encoding);
  if (const std::string warning = encodingDoubt_.TakeWarning(); !warning.empty()) {
    log_.Warn(warning);
  }
  if (labelField_ >= 0) dxf_.WriteLabels(labelLayer_, LabelHeight(box));
  // Extents that are not the shapefile's own are put in at the end.
  const bool extentsLater = movesVertices_ || dxf_.DrawsBeyondVertices(shapeType);
  dxf_.WriteDxfHeader({box.minX, box.minY, box.maxX, box.maxY}, catalogue_.get(),
                      options_.layerColors, extentsLater);
  bytesTold_ = dxf_.BytesWritten();
  Check(0);
  ConvertRecords(recordsTotal_);
  bytesTold_ = dxf_.BytesWritten();
  Check(recordsTotal_);

  dxf_.WriteDxfTrailer();
  // The box of what was written, where it is not the shapefile's own.
  if (extentsLater) {
    const DxfExtents e = dxf_.DrawingExtents(VerticesBox(box), shapeType, labelBox_);
    dxf_.FillExtents(e);
    // The box above is the shapefile's; this is the drawing's.
    const std::string separator = log_.DecimalSeparator();
    const double min[] = {e.minX, e.minY};
    const double max[] = {e.maxX, e.maxY};
    log_.AppendLine("図面の最小：" + BoundsText(min, 2, separator));
    log_.AppendLine("図面の最大：" + BoundsText(max, 2, separator));
  }
  trace_.Close();
  if (const int err = dxf_.CloseDxfFile(); err != 0) {
    log_.Warn(MessageNamingFile(
        "警告：図面は書き込みましたが、そのフォルダをディスクに書き出せませんでした（" +
            InOutErrorMessage(kIoSystemError, err) + "）",
        dxfFileName));
  }
  shapes_.reset();
  table_.reset();
}

// The source system is the user's or the .prj's; every failure comes before
// any file is created.
void ConversionRun::PrepareReprojection(const std::string& baseName) {
  std::optional<CrsText> source;
  if (!options_.fromCrs.empty()) {
    source = CrsText{options_.fromCrs, ""};
  } else {
    source = ReadPrjFile(baseName);
  }
  const CrsText target{options_.toCrs, ""};
  if (!source) {
    CoordinateTransform::CheckTarget(target);  // the user's own mistake comes first
    throw ENoSourceCrs(baseName + ".prj");
  }
  transform_ = std::make_unique<CoordinateTransform>(*source, target);
}

// Degrees make a poor drawing; a run that reprojects has chosen its system.
void ConversionRun::WarnOfDegrees(const Box& box) {
  if (!options_.toCrs.empty()) return;
  const DegreesEvidence evidence = FindDegrees(baseName_, box);
  if (evidence != DegreesEvidence::kNone) log_.Warn(DegreesWarning(evidence, box));
}

// The extents recorded in the shapefile's header; reprojected, a box that
// still encloses every reprojected vertex inside them; scaled.
Box ConversionRun::HeaderBox(const double* minBound, const double* maxBound) const {
  Box box{minBound[0], minBound[1], maxBound[0], maxBound[1]};
  if (transform_) {
    const std::optional<Box> transformed = transform_->TransformBox(box);
    if (!transformed) throw EConversionError("図面範囲の座標を変換できません", shapePath_);
    box = *transformed;
  }
  const double f = options_.scale;
  return {box.minX * f, box.minY * f, box.maxX * f, box.maxY * f};
}

// The box of the vertices as the drawing holds them: the shapefile's header
// box (`headerBox`, as HeaderBox gives it), or for a reprojected or scaled
// drawing the box of the vertices written, if any.
DxfExtents ConversionRun::VerticesBox(const Box& headerBox) const {
  const Box& b = movesVertices_ && written_.minX <= written_.maxX ? written_ : headerBox;
  return {b.minX, b.minY, b.maxX, b.maxY};
}

// The labels' height: the user's, or a fortieth of the view of the vertices
// (the view of the extents before the labels widen them). Where the
// vertices' box is the box of those written, every record is read and moved
// once before the drawing is begun to find it.
double ConversionRun::LabelHeight(const Box& headerBox) {
  if (options_.labelHeight > 0) return options_.labelHeight;
  if (movesVertices_) {
    // A reader of its own, which has read nothing yet (ShapeFile::Read).
    ShapeFile shapes(baseName_, options_.restoreIndex);
    std::int64_t workSinceCheck = 0;
    for (std::int32_t i = 0; i < recordsTotal_; ++i) {
      bool layerFromTable = false;
      double elevation = 0.0;
      const ShapeRecord shape = ReadRecord(shapes, i, layerFromTable, elevation);
      workSinceCheck += 1 + static_cast<std::int64_t>(shape.vertexCount);
      if (workSinceCheck >= kWorkBetweenChecks) {
        workSinceCheck = 0;
        Check(0);
      }
    }
  }
  return DxfDefaultLabelHeight(VerticesBox(headerBox));
}

void ConversionRun::CheckDrawingOptions() const {
  for (const NumberOption& option : kNumberOptions) {
    const double value = options_.*option.member;
    if (!option.Accepts(value)) {
      throw EConversionError(option.Refusal(FormatFixed(value, 5, 0, false)),
                             options_.shapefilePath);
    }
  }
}

// The label field, found like the layer field; a name that is no field of
// the table stops the run before anything is written. The labels' layer is
// the field's name unless the user names another.
void ConversionRun::FindLabelField(const TextEncoding& encoding) {
  if (options_.labelField.empty()) return;
  TableText text(encoding);
  const std::vector<TableField>& fields = table_->Fields();
  labelField_ = SelectNamedField(fields, options_.labelField, NamedFieldRole::kLabel, text);
  if (labelField_ < 0) {
    throw EConversionError("ラベルのフィールドがありません: " + options_.labelField, tablePath_);
  }
  labelLayer_ = fields[static_cast<std::size_t>(labelField_)].name;
  if (!options_.labelLayer.empty()) {
    labelLayer_ = DxfLayerText(encoding).TypedNamePart(options_.labelLayer);
  }
}

// The prefix goes before names in the table's encoding, in which the layer
// names are handed over; a character it lacks goes in as a layer name
// writes one the drawing lacks.
void ConversionRun::UseLayerPrefix(const TextEncoding& encoding) {
  std::string prefix = DxfLayerText(encoding).TypedNamePart(options_.layerPrefix);
  numbered_ = {prefix, IsPlainLayerPrefix(prefix)};
  fields_.SetLayerPrefix(std::move(prefix));
}

// The layers that the layer field gives the records to be converted, read
// in a pass of their own before the drawing's tables are written, a column
// of rows read ahead at a time, each column reporting progress and asking
// whether to stop. (Split between two threads it went no faster: the pass is
// bound by memory, not by the processor.)
void ConversionRun::CollectLayers(const TextEncoding& encoding) {
  if (!fields_.HasLayerField() || !kLayerTable) return;
  catalogue_ = std::make_unique<LayerCatalogue>(encoding, fields_.HasNumericLayerField());
  std::int32_t i = 0;
  while (i < recordsTotal_ && fields_.HasRow(i)) {
    Check(0);
    const AttributeTable::FieldColumn column = fields_.LayerFieldColumnFrom(i);
    if (column.rows == 0) {
      const RecordLayer layer = fields_.RecordLayerName(i++);
      encodingDoubt_.Look(layer.text);
      catalogue_->AddLayer(layer);
      continue;
    }
    const std::int32_t rows = std::min(recordsTotal_ - i, column.rows);
    // Each distinct value is looked at once, when it first comes.
    catalogue_->AddColumn(column.bytes, column.stride, column.size, rows,
                          [&](std::string_view field) {
                            encodingDoubt_.Look(field);
                            return fields_.LayerOfFieldBytes(field);
                          });
    i += rows;
  }
  catalogue_->Finish();
}

void ConversionRun::LogSummary(std::int32_t recordCount, std::int32_t shapeType,
                               const double* minBound, const double* maxBound) {
  const std::string separator = log_.DecimalSeparator();
  log_.AppendLine("最小：" + BoundsText(minBound, 4, separator));
  log_.AppendLine("最大：" + BoundsText(maxBound, 4, separator));
  log_.AppendLine("オブジェクト数： " + FormatInt(recordCount));
  log_.AppendLine(std::string("タイプ：") + ShapeFile::TypeName(shapeType));
}

void ConversionRun::Check(std::int32_t recordsDone) {
  if (options_.progress) options_.progress({recordsDone, recordsTotal_, bytesTold_});
  StopIfAsked();
}

void ConversionRun::StopIfAsked() const {
  if (options_.cancelRequested != nullptr &&
      options_.cancelRequested->load(std::memory_order_relaxed)) {
    throw EConversionCancelled();
  }
}

// The records are read here and formatted and written by the pipeline, in
// their order. A record that cannot be converted stops the run after the
// records before it are written.
void ConversionRun::ConvertRecords(std::int32_t recordCount) {
  FormattingPipeline pipeline(
      options_.formatThreads,
      [this] {
        return BatchFormatter(dxf_.NewEntityText(), shapeType_, vertexZ_, TableLayersOf(),
                              numbered_, RecordValuesOf());
      },
      [this](std::int32_t recordIndex) { Check(recordIndex); },
      [this](const RecordBatch& batch) { WriteBatch(batch); },
      [this](const RecordBatch& batch) { BatchWritten(batch); });
  std::int64_t workSinceCheck = 0;
  for (std::int32_t i = 0; i < recordCount; ++i) {
    bool layerFromTable = false;
    double elevation = 0.0;
    ShapeRecord shape;
    try {
      shape = ReadRecord(*shapes_, i, layerFromTable, elevation);
    } catch (...) {
      pipeline.Finish();
      throw;
    }
    const std::int32_t vertexCount = shape.vertexCount;
    if (RecordBatch::IsRunRecord(shape)) {
      if (pipeline.Filling().VertexCount() >= kBatchVertices) pipeline.Submit();
      pipeline.Filling().AddRunRecord(i, shape, layerFromTable, elevation, vertexZ_);
    } else {
      // A stretch of the record in each batch until it is all in.
      RecordBatch::Position at;
      for (;;) {
        RecordBatch& batch = pipeline.Filling();
        if (batch.VertexCount() >= kBatchVertices) {
          pipeline.Submit();
          // A record of millions of vertices is handed over in many
          // batches: a stop need not wait for all of them.
          StopIfAsked();
          continue;
        }
        at =
            batch.Add(i, shape, at, static_cast<std::int32_t>(kBatchVertices - batch.VertexCount()),
                      layerFromTable, elevation, vertexZ_);
        if (at.vertex >= vertexCount) break;
      }
      PlaceLabel(i, shape, pipeline.Filling());
    }
    workSinceCheck += 1 + static_cast<std::int64_t>(vertexCount);
    if (workSinceCheck >= kWorkBetweenChecks) {
      workSinceCheck = 0;
      pipeline.Filling().CheckAfter(i + 1);
      pipeline.Submit();
    }
  }
  pipeline.Finish();
}

// A formatter's own reading of the layer field, when there is one to read.
std::unique_ptr<TableLayers> ConversionRun::TableLayersOf() const {
  if (!fields_.HasLayerField()) return nullptr;
  auto table = std::make_unique<AttributeTable>(baseName_);
  AttributeFields fields = fields_.WithTable(*table);
  return std::make_unique<TableLayers>(TableLayers{std::move(table), std::move(fields)});
}

// A formatter's own reading of the labels and attributes, when the drawing
// has either.
std::unique_ptr<RecordValues> ConversionRun::RecordValuesOf() const {
  if (labelField_ < 0 && !options_.attributes) return nullptr;
  return std::make_unique<RecordValues>(
      RecordValues::Settings{baseName_, encoding_, labelField_, options_.attributes});
}

// A line's or a polygon's label needs the whole record, which only the
// reading thread has: its place goes with the record's last stretch.
void ConversionRun::PlaceLabel(std::int32_t recordIndex, const ShapeRecord& shape,
                               RecordBatch& batch) {
  if (labelField_ < 0 || !IsPolylineType(shapeType_) || !fields_.HasRow(recordIndex) ||
      !LabelPlacer::HasPlace(shape)) {
    return;
  }
  batch.AttachLabel(IsPolygonType(shapeType_) ? placer_.InPolygon(shape)
                                              : placer_.AlongLine(shape));
}

void ConversionRun::WriteBatch(const RecordBatch& batch) {
  const std::string_view entities = batch.entities.View();
  const std::string_view trace = batch.trace.View();
  RecordBatch::Piece done;
  for (const RecordBatch::Piece& piece : batch.pieces) {
    trace_.WriteLines(trace.substr(done.traceEnd, piece.traceEnd - done.traceEnd));
    dxf_.WriteEntities(entities.substr(done.entityEnd, piece.entityEnd - done.entityEnd));
    done = piece;
  }
}

void ConversionRun::BatchWritten(const RecordBatch& batch) {
  bytesTold_ += batch.entities.Size();
  labelBox_.Include(batch.labelBox);
  if (batch.CheckAfter() >= 0) Check(batch.CheckAfter());
}

// Reads record `recordIndex` from `shapes`, whether its layer comes from the
// table, and its elevation, reprojected where asked, and checks that every
// number to be written is one.
ShapeRecord ConversionRun::ReadRecord(ShapeFile& shapes, std::int32_t recordIndex,
                                      bool& layerFromTable, double& elevation) {
  // The layer itself is read where the record is formatted.
  layerFromTable = fields_.HasLayerField() && fields_.HasRow(recordIndex);
  elevation = readsElevation_ ? fields_.RecordElevation(recordIndex) : 0.0;
  const ShapeRecord* read = shapes.Read(recordIndex);
  if (read == nullptr) {
    throw EConversionError(RecordText(recordIndex) + " を読み込めません", shapePath_);
  }
  ShapeRecord shape = *read;
  const std::int32_t vertexCount = shape.vertexCount;
  const double* vertexZ = vertexZ_ ? shape.z : nullptr;
  // A DXF number cannot be NaN or infinite: neither a coordinate nor a Z
  // that will be written.
  if (!AllFinite(shape.x, vertexCount) || !AllFinite(shape.y, vertexCount) ||
      (vertexZ != nullptr && !AllFinite(vertexZ, vertexCount))) {
    ThrowNotANumber(recordIndex, shapePath_);
  }
  if (vertexZ == nullptr && vertexCount > 0 && dxf_.WritesZ(shapeType_) &&
      !std::isfinite(elevation)) {
    ThrowNotANumber(recordIndex, tablePath_);
  }
  if (movesVertices_) {
    ScaleAndReproject(recordIndex, shape);
    elevation *= options_.scale;
    if (!std::isfinite(elevation) && vertexZ == nullptr && vertexCount > 0 &&
        dxf_.WritesZ(shapeType_)) {
      ThrowNotANumber(recordIndex, tablePath_);
    }
  }
  return shape;
}

// Reprojects and scales a record's vertices in memory of the run's own (the
// reader's stays as read), and takes them into the box of those written.
void ConversionRun::ScaleAndReproject(std::int32_t recordIndex, ShapeRecord& shape) {
  const std::int32_t n = shape.vertexCount;
  projectedX_.assign(shape.x, shape.x + n);
  projectedY_.assign(shape.y, shape.y + n);
  double* x = projectedX_.data();
  double* y = projectedY_.data();
  if (transform_ && !transform_->Transform(x, y, n)) {
    throw EConversionError(RecordText(recordIndex) + " の座標を変換できません", shapePath_);
  }
  const double f = options_.scale;
  if (f != 1.0) {
    for (std::int32_t i = 0; i < n; ++i) {
      x[i] *= f;
      y[i] *= f;
    }
    if (vertexZ_) {
      scaledZ_.assign(shape.z, shape.z + n);
      for (double& z : scaledZ_) z *= f;
      shape.z = scaledZ_.data();
    }
    // A large enough factor takes a number beyond what a double holds.
    if (!AllFinite(x, n) || !AllFinite(y, n) || (vertexZ_ && !AllFinite(shape.z, n))) {
      ThrowNotANumber(recordIndex, shapePath_);
    }
  }
  for (std::int32_t i = 0; i < n; ++i) {
    written_.minX = std::min(written_.minX, x[i]);
    written_.minY = std::min(written_.minY, y[i]);
    written_.maxX = std::max(written_.maxX, x[i]);
    written_.maxY = std::max(written_.maxY, y[i]);
  }
  shape.x = x;
  shape.y = y;
}

}  // namespace

// /dev/null, /dev/stdout and /dev/fd/3 are the process's own files whatever
// they lead to (a regular file too, when the output is redirected into one).
// Creating the DXF file needs a file name: ".dxf" alone would be a hidden
// file nobody asked for.
std::string DxfFileName(const std::string& dxfPath) {
  if (AtomicFileOutput::IsWrittenInPlace(dxfPath) || dxfPath.starts_with("/dev/")) return dxfPath;
  const std::string stem = RemoveFileExt(dxfPath);
  const std::string name = SplitFolderAndName(stem).second;
  if (name.empty() || name == "." || name == "..") return {};
  return stem + ".dxf";
}

std::optional<std::int32_t> ParseMaxElementCount(const std::string& maxElementCountText) {
  const std::string text = HalfWidthNumberText(maxElementCountText);
  if (Trim(text).empty()) return kNoLimit;
  // The text as given, not trimmed: a trailing blank makes it no number.
  return TryStrToInt(text);
}

std::int32_t MaxElementCount(const std::string& maxElementCountText) {
  return ParseMaxElementCount(maxElementCountText).value_or(-1);
}

void ConvertShapefile(const ConversionOptions& options, ConversionLog& log) {
  ConversionRun run(options, log);
  try {
    run.Run();
  } catch (const EInOutError& e) {
    run.Abandon();
    // A wait for the drawing's reader that a stop request ended.
    if (e.SystemError() == ECANCELED) throw EConversionCancelled();
    throw;
  } catch (...) {
    run.Abandon();
    throw;
  }
}

}  // namespace dravik
