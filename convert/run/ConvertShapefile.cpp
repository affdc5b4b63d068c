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
#include "convert/clip/AreaShapefile.h"
#include "convert/clip/ClipArea.h"
#include "convert/clip/RecordCut.h"
#include "convert/coords/CoordinateTransform.h"
#include "convert/coords/CrsError.h"
#include "convert/coords/DegreesCheck.h"
#include "convert/coords/PrjFile.h"
#include "convert/labels/LabelPlace.h"
#include "convert/layers/AttributeFields.h"
#include "convert/layers/FieldMatcher.h"
#include "convert/layers/LayerCatalogue.h"
#include "convert/layers/SiteLayerNames.h"
#include "convert/run/EncodingDoubt.h"
#include "convert/run/FormattingPipeline.h"
#include "convert/run/RecordValues.h"
#include "convert/run/RecordsInArea.h"
#include "convert/run/TableEncodingChoice.h"
#include "convert/run/TraceFile.h"
#include "convert/shapefile/AttributeTable.h"
#include "convert/shapefile/QixIndex.h"
#include "convert/shapefile/RecordParts.h"
#include "convert/shapefile/ShapeFile.h"
#include "convert/shapefile/ShapefileCheck.h"
#include "convert/shapefile/ShapefileParts.h"
#include "convert/sources/ZipShapefiles.h"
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

// What the sources of one drawing share: the drawing, the trace, the log
// and the run's progress over all of them.
struct SharedDrawing {
  SharedDrawing(const ConversionOptions& runOptions, ConversionLog& runLog)
      : options(runOptions),
        log(runLog),
        dxf(runOptions.drawingCalls != nullptr ? *runOptions.drawingCalls : SystemFdCalls()) {}

  // Reports progress and raises EConversionCancelled when the run is asked to stop.
  void Check(std::int32_t recordsDone) {
    if (options.progress) options.progress({recordsDone, recordsTotal, bytesTold});
    StopIfAsked();
  }
  void StopIfAsked() const {
    if (options.cancelRequested != nullptr &&
        options.cancelRequested->load(std::memory_order_relaxed)) {
      throw EConversionCancelled();
    }
  }

  const ConversionOptions& options;
  ConversionLog& log;
  DxfFile dxf;
  TraceFile trace;
  DxfExtents labelBox = DxfExtents::None();  // of the labels written
  std::int32_t recordsTotal = 0;             // of every source
  // The drawing's bytes as far as the run's thread has been told: batches
  // may be written on other threads meanwhile.
  std::uint64_t bytesTold = 0;
};

// One shapefile of the drawing, from its opening to its last record
// written. Destroying it releases its files and handles.
class SourceRun {
 public:
  // `options`: the run's, with this source's shapefile and settings.
  // `siteLayer`: in a drawing of several sources, the name its layers start
  // with (UTF-8); empty in a drawing of one shapefile.
  // `area`: what the drawing is cut to; null for no cut.
  // `shown`: the source as the log names it, where that is not its path.
  SourceRun(ConversionOptions options, SharedDrawing& drawing, const ClipArea* area,
            std::string siteLayer = {}, std::string shown = {})
      : options_(std::move(options)),
        shown_(std::move(shown)),
        drawing_(drawing),
        area_(area),
        log_(drawing.log),
        dxf_(drawing.dxf),
        trace_(drawing.trace),
        siteLayer_(std::move(siteLayer)),
        placer_(options_.cancelRequested) {}

  // Opens the shapefile and checks what the drawing needs of it before any
  // file is created.
  void Open();
  void CheckOutputs(const std::string& dxfFileName, const std::string& tracePath) const;
  // The names come over in the drawing's code page, which may be another
  // source's.
  void UseDrawingCodePage(int codePage);
  // The summary in the log, and the box the header would give.
  void Describe();
  // The layers of the records to be converted, at most `maxElements`.
  void PrepareLayers(std::int32_t maxElements);
  // In a drawing of several sources, declares the source's layers.
  void DeclareLayers(SiteLayerNames& names);
  // Reads and moves every record once, for the box of those written.
  void MeasureWrittenBox();
  // Converts the records, counted for progress after `recordsBefore`.
  void ConvertRecords(std::int32_t recordsBefore);

  const std::string& BaseName() const { return baseName_; }
  // The source as the log names it.
  std::string Shown() const { return shown_.empty() ? baseName_ + ".shp" : shown_; }
  const TextEncoding& Encoding() const { return encoding_; }
  std::int32_t RecordsTotal() const { return RecordsToRead(); }
  // The records up to the limit, before an area leaves any out.
  std::int32_t PlannedRecords(std::int32_t maxElements) const {
    return std::max(0, std::min(recordCount_, maxElements));
  }
  std::int32_t ShapeType() const { return shapeType_; }
  bool HasLabels() const { return labelField_ >= 0; }
  bool MovesVertices() const { return movesVertices_; }
  const std::string& LabelLayer() const { return labelLayer_; }
  const Box& HeaderBoxOfSource() const { return headerBox_; }
  const LayerCatalogue* Catalogue() const { return catalogue_.get(); }
  // Whether the source's data are in degrees, by its .prj or its box.
  bool InDegrees() const;
  // The box of the vertices as the drawing holds them: the shapefile's
  // header box, or for a reprojected or scaled drawing the box of the
  // vertices written, if any.
  DxfExtents VerticesBox() const;

 private:
  void LogSummary(std::int32_t recordCount, std::int32_t shapeType, const double* minBound,
                  const double* maxBound);
  void PrepareReprojection(const std::string& baseName);
  void WarnOfDegrees(const Box& box);
  Box HeaderBox(const double* minBound, const double* maxBound) const;
  void CheckDrawingOptions() const;
  void FindLabelField(const TextEncoding& encoding);
  void UseLayerPrefix(const TextEncoding& encoding);
  void CollectLayers(const TextEncoding& encoding);
  void ScaleAndReproject(std::int32_t recordIndex, ShapeRecord& shape);
  // Reads record `recordIndex` from `shapes` into `shape`, whether its layer
  // comes from the table, and its elevation, moved where asked, and checks
  // that every number to be written is one. False when nothing of it lies
  // in the area the drawing is cut to.
  bool ReadRecord(ShapeFile& shapes, std::int32_t recordIndex, ShapeRecord& shape,
                  bool& layerFromTable, double& elevation);
  bool MoveVertices(std::int32_t recordIndex, ShapeRecord& shape);
  void FindRecordsInArea();
  // The records to be read: all up to the limit, or with an area those
  // that may touch it.
  std::int32_t RecordsToRead() const {
    return cut_ ? static_cast<std::int32_t>(inArea_.size()) : recordsTotal_;
  }
  std::int32_t RecordAt(std::int32_t k) const { return cut_ ? inArea_[k] : k; }
  // How many of the records to be read come before record `recordIndex`.
  std::int32_t RecordsBefore(std::int32_t recordIndex) const;
  std::unique_ptr<TableLayers> TableLayersOf() const;
  std::unique_ptr<RecordValues> RecordValuesOf() const;
  DxfEntityText EntityText() const;
  void PlaceLabel(std::int32_t recordIndex, const ShapeRecord& shape, RecordBatch& batch);
  void WriteBatch(const RecordBatch& batch);
  void BatchWritten(const RecordBatch& batch);
  void Check(std::int32_t recordsDone) { drawing_.Check(recordsBefore_ + recordsDone); }
  void StopIfAsked() const { drawing_.StopIfAsked(); }

  const ConversionOptions options_;
  std::string shown_;
  SharedDrawing& drawing_;
  const ClipArea* area_;
  std::unique_ptr<RecordCut> cut_;    // only with an area
  std::vector<std::int32_t> inArea_;  // with an area, the records that may touch it
  ConversionLog& log_;
  DxfFile& dxf_;
  TraceFile& trace_;
  const std::string siteLayer_;
  std::string baseName_;   // the shapefile's path without its extension
  std::string shapePath_;  // the main file, for messages
  std::string tablePath_;  // the attribute table, for messages
  std::unique_ptr<ShapeFile> shapes_;
  std::unique_ptr<AttributeTable> table_;
  AttributeFields fields_;
  std::int32_t shapeType_ = 0;
  std::int32_t recordCount_ = 0;
  bool vertexZ_ = false;         // each vertex's own Z instead of the record's elevation
  bool readsElevation_ = false;  // whether the record's elevation is written at all
  std::unique_ptr<CoordinateTransform> transform_;  // only when reprojecting
  // A record's vertices, reprojected and scaled where asked.
  std::vector<double> projectedX_;
  std::vector<double> projectedY_;
  std::vector<double> scaledZ_;
  bool movesVertices_ = false;  // reprojects or scales
  Box headerBox_{};             // as HeaderBox gives it
  // The box of the vertices written, where it is not the shapefile's.
  Box written_{kInfinity, kInfinity, -kInfinity, -kInfinity};
  NumberedLayers numbered_;
  bool usesOwnLayer_ = false;  // some record lies on the source's own layer
  EncodingDoubt encodingDoubt_{false};
  std::unique_ptr<LayerCatalogue> catalogue_;  // the layer field's layers
  TextEncoding encoding_;                      // the attribute table's
  int labelField_ = -1;                        // none when below 0
  std::string labelLayer_;  // in the table's encoding; the drawing's text in a drawing of several
  LabelPlacer placer_;      // of lines' and polygons' labels
  std::int32_t recordsTotal_ = 0;
  std::int32_t recordsBefore_ = 0;  // of the sources before this one
};

// The run of one drawing: its sources, one after the other, into one file.
class DrawingRun {
 public:
  DrawingRun(const ConversionOptions& options, ConversionLog& log) : drawing_(options, log) {}

  void Run();

  // Leaves no incomplete drawing behind a failure: the drawing's path keeps
  // what it held; the trace of the records so far takes the trace's place.
  void Abandon() noexcept {
    drawing_.dxf.DiscardDxfFile();
    drawing_.trace.CloseAfterFailure();
  }

 private:
  void OpenSources();
  void CheckCoordinatesAgree() const;
  double LabelHeight();
  // Whether the drawing is of several sources, each with layers of its own.
  bool Site() const { return site_; }

  SharedDrawing drawing_;
  std::vector<std::unique_ptr<ZipShapefiles>> zips_;  // unpacked for the run
  std::vector<std::unique_ptr<SourceRun>> sources_;
  std::unique_ptr<SiteLayerNames> siteLayers_;
  bool site_ = false;
  std::unique_ptr<ClipArea> area_;  // what the drawing is cut to, if anything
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

// The sources, each with the run's settings where it has none of its own:
// a ZIP's shapefiles each a source of its own, named after its member.
void DrawingRun::OpenSources() {
  const ConversionOptions& options = drawing_.options;
  struct Found {
    std::string baseName;
    std::string name;   // the file's name without its extension
    std::string shown;  // for the log: a ZIP's member by the archive and its name
  };
  const auto add = [this](ConversionOptions own, const Found& found, const std::string& layer) {
    own.sources.clear();
    sources_.push_back(
        std::make_unique<SourceRun>(std::move(own), drawing_, area_.get(), layer, found.shown));
    sources_.back()->Open();
  };
  // The shapefiles of `path`: itself, or those a ZIP holds.
  const auto shapefiles = [this, &options](const std::string& path) {
    std::vector<Found> found;
    if (!IsZipPath(path)) {
      found.push_back({path, SplitFolderAndName(RemoveFileExt(path)).second, {}});
      return found;
    }
    zips_.push_back(std::make_unique<ZipShapefiles>(path, options.cancelRequested));
    for (const ZipShapefile& member : zips_.back()->Shapefiles()) {
      found.push_back({member.basePath, SplitFolderAndName(member.memberName).second,
                       path + ": " + member.memberName + ".shp"});
    }
    return found;
  };
  if (options.sources.empty()) {
    const std::vector<Found> found = shapefiles(options.shapefilePath);
    site_ = found.size() > 1;
    for (const Found& one : found) {
      ConversionOptions own = options;
      own.shapefilePath = one.baseName;
      add(std::move(own), one, site_ ? one.name : std::string());
    }
    return;
  }
  site_ = true;
  for (const SiteSource& source : options.sources) {
    for (const Found& one : shapefiles(source.path)) {
      add(SourceOptions(options, source, one.baseName), one,
          source.layer.empty() ? one.name : source.layer);
    }
  }
}

// Without a system to draw them in, sources in degrees and sources in
// metres would lie thousands of kilometres apart in one drawing.
void DrawingRun::CheckCoordinatesAgree() const {
  if (!drawing_.options.toCrs.empty() || sources_.size() < 2) return;
  std::string degrees;
  std::string others;
  for (const auto& source : sources_) {
    std::string& list = source->InDegrees() ? degrees : others;
    list += (list.empty() ? "" : "、") + source->Shown();
  }
  if (degrees.empty() || others.empty()) return;
  throw EConversionError("緯度経度のデータ（" + degrees + "）と平面座標のデータ（" + others +
                             "）は一つの図面にまとめられません。変換先の座標系を指定してください",
                         drawing_.options.dxfPath);
}

void DrawingRun::Run() {
  const ConversionOptions& options = drawing_.options;
  ConversionLog& log = drawing_.log;
  DxfFile& dxf = drawing_.dxf;
  const std::string dxfFileName = DxfFileName(options.dxfPath);
  const bool defaultTrace = options.traceFilePath.empty();
  const std::string tracePath = defaultTrace ? DefaultTraceFilePath() : options.traceFilePath;

  if (options.clip) {
    area_ = std::make_unique<ClipArea>(ClipArea::Rectangle(*options.clip, "--clip"));
  } else if (!options.clipTo.empty()) {
    area_ = std::make_unique<ClipArea>(
        ReadClipArea(options.clipTo, options.toCrs, options.cancelRequested));
  }
  OpenSources();
  SourceRun& first = *sources_.front();
  for (const auto& source : sources_) source->UseDrawingCodePage(first.Encoding().drawingCodePage);
  CheckCoordinatesAgree();
  if (dxfFileName.empty()) {
    throw EInOutError(kIoPathNotFound, IoOperation::kCreate, options.dxfPath);
  }
  for (const auto& source : sources_) source->CheckOutputs(dxfFileName, tracePath);
  dxf.OpenDxfFile(dxfFileName, options.cancelRequested);
  dxf.WriteVertexZOfEveryZType(options.zFromGeometry);
  dxf.WritePointCircles(options.pointCircleRadius);
  dxf.UseTextEncoding(first.Encoding());

  const std::int32_t maxElements = MaxElementCount(options.maxElementCountText);
  // Progress counts every source's records from the first report on.
  for (const auto& source : sources_) drawing_.recordsTotal += source->PlannedRecords(maxElements);
  dxf.WriteExtendedData(options.attributes);
  if (!Site()) {
    first.Describe();
    if (defaultTrace) MakeDefaultTraceFolder();
    drawing_.trace.Create(tracePath);
    first.PrepareLayers(maxElements);
  } else {
    // One block of the log for each source.
    if (defaultTrace) MakeDefaultTraceFolder();
    drawing_.trace.Create(tracePath);
    siteLayers_ = std::make_unique<SiteLayerNames>(first.Encoding().drawingCodePage);
    for (const auto& source : sources_) {
      log.AppendLine("ソース：" + source->Shown());
      source->Describe();
      source->PrepareLayers(maxElements);
      source->DeclareLayers(*siteLayers_);
    }
  }
  Box box = first.HeaderBoxOfSource();
  bool labels = false;
  for (const auto& source : sources_) {
    const Box& b = source->HeaderBoxOfSource();
    box = {std::min(box.minX, b.minX), std::min(box.minY, b.minY), std::max(box.maxX, b.maxX),
           std::max(box.maxY, b.maxY)};
    labels = labels || source->HasLabels();
  }
  if (labels) {
    const double height = LabelHeight();
    if (Site()) {
      dxf.WriteLabelStyle(height);
    } else {
      dxf.WriteLabels(first.LabelLayer(), height);
    }
  }
  // Extents that are not the shapefile's own are put in at the end.
  bool extentsLater = sources_.size() > 1;
  for (const auto& source : sources_) {
    extentsLater =
        extentsLater || source->MovesVertices() || dxf.DrawsBeyondVertices(source->ShapeType());
  }
  const DxfLayerNames* layers = first.Catalogue();
  if (Site()) layers = siteLayers_.get();
  dxf.WriteDxfHeader({box.minX, box.minY, box.maxX, box.maxY}, layers, options.layerColors,
                     extentsLater);
  drawing_.bytesTold = dxf.BytesWritten();
  drawing_.Check(0);
  std::int32_t recordsDone = 0;
  for (const auto& source : sources_) {
    source->ConvertRecords(recordsDone);
    recordsDone += source->RecordsTotal();
  }
  drawing_.bytesTold = dxf.BytesWritten();
  drawing_.Check(drawing_.recordsTotal);

  dxf.WriteDxfTrailer();
  // The box of what was written, where it is not the shapefile's own.
  if (extentsLater) {
    DxfExtents e = DxfExtents::None();
    for (const auto& source : sources_) {
      e.Include(dxf.DrawingExtents(source->VerticesBox(), source->ShapeType(), drawing_.labelBox));
    }
    if (e.IsNone() && area_) {
      // Nothing lies in the area: the drawing shows the area itself.
      const Box& b = area_->Bounds();
      const double f = options.scale;
      e.Include(b.minX * f, b.minY * f, b.maxX * f, b.maxY * f);
    }
    dxf.FillExtents(e);
    // The box above is the shapefile's; this is the drawing's.
    const std::string separator = log.DecimalSeparator();
    const double min[] = {e.minX, e.minY};
    const double max[] = {e.maxX, e.maxY};
    log.AppendLine("図面の最小：" + BoundsText(min, 2, separator));
    log.AppendLine("図面の最大：" + BoundsText(max, 2, separator));
  }
  drawing_.trace.Close();
  if (const int err = dxf.CloseDxfFile(); err != 0) {
    log.Warn(MessageNamingFile(
        "警告：図面は書き込みましたが、そのフォルダをディスクに書き出せませんでした（" +
            InOutErrorMessage(kIoSystemError, err) + "）",
        dxfFileName));
  }
  sources_.clear();
}

void SourceRun::Open() {
  baseName_ = RemoveFileExt(options_.shapefilePath);
  const std::string& baseName = baseName_;
  shapePath_ = FindPart(baseName, ".shp");
  tablePath_ = FindPart(baseName, ".dbf");
  if (!shown_.empty()) {
    // A ZIP's member by the archive and its name, not by where it was
    // unpacked for the run.
    shapePath_ = shown_;
    tablePath_ = RemoveFileExt(shown_) + ".dbf";
  }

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
  const ShapefileInfo info = shapes_->Info();
  recordCount_ = info.recordCount;
  shapeType_ = info.shapeType;
  if (area_ != nullptr) cut_ = std::make_unique<RecordCut>(*area_, shapeType_, shapePath_);
  movesVertices_ = transform_ != nullptr || options_.scale != 1.0 || cut_ != nullptr;
}

void SourceRun::CheckOutputs(const std::string& dxfFileName, const std::string& tracePath) const {
  CheckOutputsAreNotInputs(baseName_, dxfFileName, tracePath);
}

void SourceRun::UseDrawingCodePage(int codePage) {
  if (encoding_.drawingCodePage == codePage) return;
  encoding_.drawingCodePage = codePage;
  encoding_.copiedRaw = false;
}

bool SourceRun::InDegrees() const {
  const ShapefileInfo info = shapes_->Info();
  return FindDegrees(baseName_, {info.minBound[0], info.minBound[1], info.maxBound[0],
                                 info.maxBound[1]}) != DegreesEvidence::kNone;
}

void SourceRun::Describe() {
  const ShapefileInfo info = shapes_->Info();
  const double* minBound = info.minBound.data();
  const double* maxBound = info.maxBound.data();
  vertexZ_ = options_.zFromGeometry && IsVertexZType(shapeType_);
  readsElevation_ = !vertexZ_ && dxf_.WritesZ(shapeType_);
  LogSummary(recordCount_, shapeType_, minBound, maxBound);
  if (!encoding_.IsCodePage932()) log_.AppendLine("文字コード：" + encoding_.name);
  if (transform_) {
    log_.AppendLine("座標系：" + transform_->SourceName() + " → " + transform_->TargetName());
  }
  WarnOfDegrees({minBound[0], minBound[1], maxBound[0], maxBound[1]});
  headerBox_ = HeaderBox(minBound, maxBound);
}

void SourceRun::PrepareLayers(std::int32_t maxElements) {
  UseLayerPrefix(encoding_);
  fields_.SelectAttributeFields(*table_, options_.layerFieldText, options_.elevationField,
                                encoding_, log_);
  recordsTotal_ = PlannedRecords(maxElements);
  if (cut_) {
    FindRecordsInArea();
    drawing_.recordsTotal -= recordsTotal_ - RecordsToRead();
  }
  CollectLayers(encoding_);
  if (const std::string warning = encodingDoubt_.TakeWarning(); !warning.empty()) {
    log_.Warn(warning);
  }
}

// The source's own layer where a record lies on it, the layer field's, and
// the labels' in white.
void SourceRun::DeclareLayers(SiteLayerNames& names) {
  DxfLayerText text(encoding_);
  std::string cleaned;
  if (!fields_.HasLayerField() || usesOwnLayer_) {
    text.Clean(numbered_.whole, cleaned);
    names.Add(cleaned);
  }
  if (catalogue_) names.AddAll(*catalogue_);
  if (labelField_ >= 0) {
    text.Clean(labelLayer_, cleaned);
    labelLayer_ = names.Add(cleaned, true);
  }
}

// The labels' height: the user's, or a fortieth of the view of the vertices
// (the view of the extents before the labels widen them). Where the
// vertices' box is the box of those written, every record is read and moved
// once before the drawing is begun to find it.
double DrawingRun::LabelHeight() {
  if (drawing_.options.labelHeight > 0) return drawing_.options.labelHeight;
  DxfExtents box = DxfExtents::None();
  for (const auto& source : sources_) {
    if (source->MovesVertices()) source->MeasureWrittenBox();
    box.Include(source->VerticesBox());
  }
  return DxfDefaultLabelHeight(box);
}

void SourceRun::MeasureWrittenBox() {
  // A reader of its own, which has read nothing yet (ShapeFile::Read).
  ShapeFile shapes(baseName_, options_.restoreIndex);
  std::int64_t workSinceCheck = 0;
  for (std::int32_t k = 0; k < RecordsToRead(); ++k) {
    bool layerFromTable = false;
    double elevation = 0.0;
    ShapeRecord shape;
    ReadRecord(shapes, RecordAt(k), shape, layerFromTable, elevation);
    workSinceCheck += 1 + static_cast<std::int64_t>(shape.vertexCount);
    if (workSinceCheck >= kWorkBetweenChecks) {
      workSinceCheck = 0;
      Check(0);
    }
  }
}

// The source's part of the drawing's box: as the header gives it, or for a
// reprojected or scaled source the box of the vertices written, if any.
DxfExtents SourceRun::VerticesBox() const {
  // A source cut to an area adds only what it wrote, if anything.
  if (cut_ && written_.minX > written_.maxX) return DxfExtents::None();
  const Box& b = movesVertices_ && written_.minX <= written_.maxX ? written_ : headerBox_;
  return {b.minX, b.minY, b.maxX, b.maxY};
}

// The source system is the user's or the .prj's; every failure comes before
// any file is created.
void SourceRun::PrepareReprojection(const std::string& baseName) {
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
void SourceRun::WarnOfDegrees(const Box& box) {
  if (!options_.toCrs.empty()) return;
  const DegreesEvidence evidence = FindDegrees(baseName_, box);
  if (evidence != DegreesEvidence::kNone) log_.Warn(DegreesWarning(evidence, box));
}

// The extents recorded in the shapefile's header; reprojected, a box that
// still encloses every reprojected vertex inside them; scaled.
Box SourceRun::HeaderBox(const double* minBound, const double* maxBound) const {
  Box box{minBound[0], minBound[1], maxBound[0], maxBound[1]};
  if (transform_) {
    const std::optional<Box> transformed = transform_->TransformBox(box);
    if (!transformed) throw EConversionError("図面範囲の座標を変換できません", shapePath_);
    box = *transformed;
  }
  const double f = options_.scale;
  return {box.minX * f, box.minY * f, box.maxX * f, box.maxY * f};
}

void SourceRun::CheckDrawingOptions() const {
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
void SourceRun::FindLabelField(const TextEncoding& encoding) {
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
void SourceRun::UseLayerPrefix(const TextEncoding& encoding) {
  const DxfLayerText text(encoding);
  if (!siteLayer_.empty()) {
    // A source's layers start with its own name.
    std::string prefix = text.TypedNamePart(siteLayer_ + "_");
    numbered_ = {prefix, false, text.TypedNamePart(siteLayer_)};
    if (labelField_ >= 0) labelLayer_ = prefix + labelLayer_;
    fields_.SetLayerPrefix(std::move(prefix));
    return;
  }
  std::string prefix = text.TypedNamePart(options_.layerPrefix);
  numbered_ = {prefix, IsPlainLayerPrefix(prefix), {}};
  fields_.SetLayerPrefix(std::move(prefix));
}

// The layers that the layer field gives the records to be converted, read
// in a pass of their own before the drawing's tables are written, a column
// of rows read ahead at a time, each column reporting progress and asking
// whether to stop. (Split between two threads it went no faster: the pass is
// bound by memory, not by the processor.)
void SourceRun::CollectLayers(const TextEncoding& encoding) {
  if (!fields_.HasLayerField() || !kLayerTable) return;
  catalogue_ = std::make_unique<LayerCatalogue>(encoding, fields_.HasNumericLayerField());
  if (cut_) {
    // The layers of the records in the area alone, each read on its own.
    for (std::int32_t k = 0; k < RecordsToRead(); ++k) {
      if (k % 4096 == 0) Check(0);
      const std::int32_t i = RecordAt(k);
      if (!fields_.HasRow(i)) {
        usesOwnLayer_ = true;
        continue;
      }
      const RecordLayer layer = fields_.RecordLayerName(i);
      encodingDoubt_.Look(layer.text);
      usesOwnLayer_ = usesOwnLayer_ || layer.kind == RecordLayer::Kind::kRecordNumber;
      catalogue_->AddLayer(layer);
    }
    catalogue_->Finish();
    return;
  }
  std::int32_t i = 0;
  while (i < recordsTotal_ && fields_.HasRow(i)) {
    Check(0);
    const AttributeTable::FieldColumn column = fields_.LayerFieldColumnFrom(i);
    if (column.rows == 0) {
      const RecordLayer layer = fields_.RecordLayerName(i++);
      encodingDoubt_.Look(layer.text);
      usesOwnLayer_ = usesOwnLayer_ || layer.kind == RecordLayer::Kind::kRecordNumber;
      catalogue_->AddLayer(layer);
      continue;
    }
    const std::int32_t rows = std::min(recordsTotal_ - i, column.rows);
    // Each distinct value is looked at once, when it first comes.
    catalogue_->AddColumn(
        column.bytes, column.stride, column.size, rows, [&](std::string_view field) {
          encodingDoubt_.Look(field);
          const RecordLayer layer = fields_.LayerOfFieldBytes(field);
          usesOwnLayer_ = usesOwnLayer_ || layer.kind == RecordLayer::Kind::kRecordNumber;
          return layer;
        });
    i += rows;
  }
  // Records beyond the table's rows have no layer value.
  usesOwnLayer_ = usesOwnLayer_ || i < recordsTotal_;
  catalogue_->Finish();
}

void SourceRun::LogSummary(std::int32_t recordCount, std::int32_t shapeType, const double* minBound,
                           const double* maxBound) {
  const std::string separator = log_.DecimalSeparator();
  log_.AppendLine("最小：" + BoundsText(minBound, 4, separator));
  log_.AppendLine("最大：" + BoundsText(maxBound, 4, separator));
  log_.AppendLine("オブジェクト数： " + FormatInt(recordCount));
  log_.AppendLine(std::string("タイプ：") + ShapeFile::TypeName(shapeType));
}

// The records are read here and formatted and written by the pipeline, in
// their order. A record that cannot be converted stops the run after the
// records before it are written.
void SourceRun::ConvertRecords(std::int32_t recordsBefore) {
  recordsBefore_ = recordsBefore;
  const std::int32_t recordCount = RecordsToRead();
  FormattingPipeline pipeline(
      options_.formatThreads,
      [this] {
        return BatchFormatter(EntityText(), shapeType_, vertexZ_, TableLayersOf(), numbered_,
                              RecordValuesOf());
      },
      [this](std::int32_t recordIndex) { Check(RecordsBefore(recordIndex)); },
      [this](const RecordBatch& batch) { WriteBatch(batch); },
      [this](const RecordBatch& batch) { BatchWritten(batch); });
  std::int64_t workSinceCheck = 0;
  for (std::int32_t k = 0; k < recordCount; ++k) {
    const std::int32_t i = RecordAt(k);
    bool layerFromTable = false;
    double elevation = 0.0;
    ShapeRecord shape;
    bool kept = false;
    try {
      kept = ReadRecord(*shapes_, i, shape, layerFromTable, elevation);
    } catch (...) {
      pipeline.Finish();
      throw;
    }
    const std::int32_t vertexCount = kept ? shape.vertexCount : 0;
    if (!kept) {
      // Nothing of it is drawn.
    } else if (RecordBatch::IsRunRecord(shape)) {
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
      pipeline.Filling().CheckAfter(k + 1);
      pipeline.Submit();
    }
  }
  pipeline.Finish();
}

// The entities' text: in a drawing of several sources, with the source's
// names and labels.
DxfEntityText SourceRun::EntityText() const {
  if (siteLayer_.empty()) return dxf_.NewEntityText();
  return dxf_.NewEntityText(encoding_, labelField_ >= 0 ? labelLayer_ : std::string());
}

std::int32_t SourceRun::RecordsBefore(std::int32_t recordIndex) const {
  if (!cut_) return recordIndex;
  return static_cast<std::int32_t>(std::lower_bound(inArea_.begin(), inArea_.end(), recordIndex) -
                                   inArea_.begin());
}

// A formatter's own reading of the layer field, when there is one to read.
std::unique_ptr<TableLayers> SourceRun::TableLayersOf() const {
  if (!fields_.HasLayerField()) return nullptr;
  auto table = std::make_unique<AttributeTable>(baseName_);
  AttributeFields fields = fields_.WithTable(*table);
  return std::make_unique<TableLayers>(TableLayers{std::move(table), std::move(fields)});
}

// A formatter's own reading of the labels and attributes, when the drawing
// has either.
std::unique_ptr<RecordValues> SourceRun::RecordValuesOf() const {
  if (labelField_ < 0 && !options_.attributes) return nullptr;
  return std::make_unique<RecordValues>(
      RecordValues::Settings{baseName_, encoding_, labelField_, options_.attributes});
}

// A line's or a polygon's label needs the whole record, which only the
// reading thread has: its place goes with the record's last stretch.
void SourceRun::PlaceLabel(std::int32_t recordIndex, const ShapeRecord& shape, RecordBatch& batch) {
  if (labelField_ < 0 || !IsPolylineType(shapeType_) || !fields_.HasRow(recordIndex) ||
      !LabelPlacer::HasPlace(shape)) {
    return;
  }
  batch.AttachLabel(IsPolygonType(shapeType_) ? placer_.InPolygon(shape)
                                              : placer_.AlongLine(shape));
}

void SourceRun::WriteBatch(const RecordBatch& batch) {
  const std::string_view entities = batch.entities.View();
  const std::string_view trace = batch.trace.View();
  RecordBatch::Piece done;
  for (const RecordBatch::Piece& piece : batch.pieces) {
    trace_.WriteLines(trace.substr(done.traceEnd, piece.traceEnd - done.traceEnd));
    dxf_.WriteEntities(entities.substr(done.entityEnd, piece.entityEnd - done.entityEnd));
    done = piece;
  }
}

void SourceRun::BatchWritten(const RecordBatch& batch) {
  drawing_.bytesTold += batch.entities.Size();
  drawing_.labelBox.Include(batch.labelBox);
  if (batch.CheckAfter() >= 0) Check(batch.CheckAfter());
}

// Reads record `recordIndex` from `shapes`, whether its layer comes from the
// table, and its elevation, reprojected where asked, and checks that every
// number to be written is one.
bool SourceRun::ReadRecord(ShapeFile& shapes, std::int32_t recordIndex, ShapeRecord& shape,
                           bool& layerFromTable, double& elevation) {
  // The layer itself is read where the record is formatted.
  layerFromTable = fields_.HasLayerField() && fields_.HasRow(recordIndex);
  elevation = readsElevation_ ? fields_.RecordElevation(recordIndex) : 0.0;
  const ShapeRecord* read = shapes.Read(recordIndex);
  if (read == nullptr) {
    throw EConversionError(RecordText(recordIndex) + " を読み込めません", shapePath_);
  }
  shape = *read;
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
    if (!MoveVertices(recordIndex, shape)) return false;
    elevation *= options_.scale;
    if (!std::isfinite(elevation) && vertexZ == nullptr && vertexCount > 0 &&
        dxf_.WritesZ(shapeType_)) {
      ThrowNotANumber(recordIndex, tablePath_);
    }
  }
  return true;
}

// Reprojects, cuts and scales a record's vertices in memory of the run's own
// (the reader's stays as read), and takes them into the box of those
// written. False when nothing of the record lies in the area.
bool SourceRun::MoveVertices(std::int32_t recordIndex, ShapeRecord& shape) {
  if (transform_) {
    const std::int32_t n = shape.vertexCount;
    projectedX_.assign(shape.x, shape.x + n);
    projectedY_.assign(shape.y, shape.y + n);
    if (!transform_->Transform(projectedX_.data(), projectedY_.data(), n)) {
      throw EConversionError(RecordText(recordIndex) + " の座標を変換できません", shapePath_);
    }
    shape.x = projectedX_.data();
    shape.y = projectedY_.data();
  }
  if (cut_) {
    const RecordCut::Result kept = cut_->Cut(shape, vertexZ_);
    if (kept.kept == RecordCut::Kept::kNothing) return false;
    shape = *kept.shape;
  }
  const std::int32_t n = shape.vertexCount;
  const double f = options_.scale;
  if (f != 1.0) {
    if (shape.x != projectedX_.data()) {
      projectedX_.assign(shape.x, shape.x + n);
      projectedY_.assign(shape.y, shape.y + n);
    }
    double* x = projectedX_.data();
    double* y = projectedY_.data();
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
    shape.x = x;
    shape.y = y;
  }
  const Box box = BoxOfVertices(shape, {0, n});
  written_ = {std::min(written_.minX, box.minX), std::min(written_.minY, box.minY),
              std::max(written_.maxX, box.maxX), std::max(written_.maxY, box.maxY)};
  return true;
}

// With an area, the records that may touch it: those the shapefile's .qix
// names, or those whose box, reprojected, meets the area's, found by reading
// each once (on as many threads as the run formats on, and its own). The
// others are never formatted.
void SourceRun::FindRecordsInArea() {
  const Box& area = area_->Bounds();
  if (!transform_) {
    if (std::optional<std::vector<std::int32_t>> listed =
            RecordsInBox(baseName_, area, recordCount_)) {
      for (const std::int32_t i : *listed) {
        if (i < recordsTotal_) inArea_.push_back(i);
      }
      return;
    }
  }
  const AreaScan scan{.baseName = baseName_,
                      .restoreIndex = options_.restoreIndex,
                      .recordCount = recordsTotal_,
                      .area = area_,
                      .transform = transform_.get(),
                      .readers = 1 + options_.formatThreads,
                      .stop = options_.cancelRequested};
  inArea_ = RecordsMeetingArea(scan, [this] { Check(0); });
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

ConversionOptions SourceOptions(const ConversionOptions& drawing, const SiteSource& source,
                                const std::string& shapefile) {
  ConversionOptions own = drawing;
  own.sources.clear();
  own.shapefilePath = shapefile;
  const SourceSettings& settings = source.settings;
  if (!settings.layerField.empty()) own.layerFieldText = settings.layerField;
  if (!settings.labelField.empty()) own.labelField = settings.labelField;
  if (settings.elevationField) own.elevationField = *settings.elevationField;
  if (!settings.encoding.empty()) own.encoding = settings.encoding;
  if (!settings.fromCrs.empty()) own.fromCrs = settings.fromCrs;
  return own;
}

void ConvertShapefile(const ConversionOptions& options, ConversionLog& log) {
  DrawingRun run(options, log);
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
