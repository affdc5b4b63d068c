#include "convert/run/RecordBatch.h"

#include <algorithm>

#include "convert/layers/AttributeFields.h"
#include "convert/run/TraceFile.h"
#include "rtl/TextFileWriter.h"

namespace dravik {
namespace {

// Within one record, the checkpoints come after every this many vertices.
constexpr std::int32_t kVertexCheckMask = 0xFFFF;

// The batch is written in pieces of about the size of the output buffer.
constexpr std::size_t kPieceSize = TextFileWriter::kBufferSize;

// Whether the polyline of part `part` ends at vertex `i`, the last one of
// the record or not: the next part starts after it. Part starts are compared
// with vertex indexes as they stand, never repaired; the part counter stays
// below the part count.
template <typename PartStart>
bool EndsPart(const PartStart& partStart, std::int32_t partCount, std::int32_t part, std::int32_t i,
              bool last) {
  return (part + 1 < partCount && partStart(part + 1) == i + 1) || last;
}

// Marks where the batch's lines end so far as a piece once its entity lines
// fill the output buffer.
void EndPieceWhenFull(RecordBatch& batch, std::size_t& pieceStart) {
  if (batch.entities.Size() - pieceStart >= kPieceSize) {
    batch.pieces.push_back({batch.entities.Size(), batch.trace.Size()});
    pieceStart = batch.entities.Size();
  }
}

}  // namespace

RecordBatch::RecordBatch() {
  // A POINT takes about 85 bytes and its trace line about 45.
  constexpr std::size_t kEntityBytes = 96;
  constexpr std::size_t kTraceBytes = 48;
  stretches_.reserve(kVertexLimit);
  x_.reserve(kVertexLimit);
  y_.reserve(kVertexLimit);
  entities.Reserve(kVertexLimit * kEntityBytes);
  trace.Reserve(kVertexLimit * kTraceBytes);
}

void RecordBatch::StartRun(std::int32_t recordIndex, bool layerFromTable, double elevation) {
  stretches_.push_back(
      {recordIndex, 1, 0, {}, 1, x_.size(), partStarts_.size(), layerFromTable, elevation, 1});
}

RecordBatch::Position RecordBatch::Add(std::int32_t recordIndex, const ShapeRecord& shape,
                                       Position from, std::int32_t maxVertices, bool layerFromTable,
                                       double elevation, bool withZ) {
  const std::int32_t vertexCount = shape.vertexCount;
  const std::int32_t partCount = shape.partCount;
  if (IsRunRecord(shape) && from.vertex == 0 && maxVertices >= 1) {
    AddRunRecord(recordIndex, shape, layerFromTable, elevation, withZ);
    return {1, 0};
  }
  const std::int32_t count = std::max(0, std::min(vertexCount - from.vertex, maxVertices));
  stretches_.push_back({recordIndex, vertexCount, partCount, from, count, x_.size(),
                        partStarts_.size(), layerFromTable, elevation});
  // The part starts the stretch can look at: the part counter rises by one
  // vertex at most.
  const std::int64_t partEnd =
      std::min<std::int64_t>(partCount, std::int64_t{from.part} + count + 2);
  if (from.part < partEnd) {
    partStarts_.insert(partStarts_.end(), shape.partStarts + from.part, shape.partStarts + partEnd);
  }
  if (count == 1) {  // a point: no copy of a run of unknown length
    x_.push_back(shape.x[from.vertex]);
    y_.push_back(shape.y[from.vertex]);
    if (withZ) z_.push_back(shape.z[from.vertex]);
  } else if (count > 1) {
    const double* x = shape.x + from.vertex;
    const double* y = shape.y + from.vertex;
    x_.insert(x_.end(), x, x + count);
    y_.insert(y_.end(), y, y + count);
    if (withZ) z_.insert(z_.end(), shape.z + from.vertex, shape.z + from.vertex + count);
  }

  Position next{from.vertex + count, from.part};
  if (next.vertex < vertexCount && partCount > 0) {
    const auto partStart = [&shape](std::int32_t p) { return shape.partStarts[p]; };
    for (std::int32_t i = from.vertex; i < next.vertex; ++i) {
      if (EndsPart(partStart, partCount, next.part, i, false)) ++next.part;
    }
  }
  return next;
}

void RecordBatch::Clear() noexcept {
  checkAfter_ = -1;
  stretches_.clear();
  partStarts_.clear();
  x_.clear();
  y_.clear();
  z_.clear();
  labels_.clear();
  entities.Clear();
  trace.Clear();
  pieces.clear();
  labelBox = DxfExtents::None();
}

void BatchFormatter::Format(RecordBatch& batch, const Checkpoint& checkpoint) {
  batch.entities.Clear();
  batch.trace.Clear();
  batch.pieces.clear();
  batch.labelBox = DxfExtents::None();
  std::size_t pieceStart = 0;
  for (const RecordBatch::Stretch& stretch : batch.stretches_) {
    if (stretch.pointRun > 0) {
      FormatRun(batch, stretch, pieceStart);
      continue;
    }
    FormatStretch(batch, stretch, checkpoint);
    EndPieceWhenFull(batch, pieceStart);
  }
  if (batch.pieces.empty() || batch.pieces.back().entityEnd != batch.entities.Size() ||
      batch.pieces.back().traceEnd != batch.trace.Size()) {
    batch.pieces.push_back({batch.entities.Size(), batch.trace.Size()});
  }
}

// Each record of a run is formatted, and ends a piece, as a stretch of its
// own would be.
void BatchFormatter::FormatRun(RecordBatch& batch, const RecordBatch::Stretch& run,
                               std::size_t& pieceStart) {
  const double* x = batch.x_.data() + run.firstVertex;
  const double* y = batch.y_.data() + run.firstVertex;
  const double* z = vertexZ_ ? batch.z_.data() + run.firstVertex : nullptr;
  for (std::int32_t k = 0; k < run.pointRun; ++k) {
    FormatPoint(batch, run.recordIndex + k, run.layerFromTable, x[k], y[k],
                z != nullptr ? z[k] : run.elevation);
    EndPieceWhenFull(batch, pieceStart);
  }
}

// A whole record of one vertex without parts: the lines of one entity.
void BatchFormatter::FormatPoint(RecordBatch& batch, std::int32_t recordIndex, bool layerFromTable,
                                 double x, double y, double z) {
  UseRecordLayer(layerFromTable, recordIndex);
  const std::string_view label = UseRecordValues(recordIndex);
  traceLine_.Append(batch.trace, recordIndex, 1, 0, -1);
  text_.EntityStart(batch.entities, shapeType_);
  text_.Vertex(batch.entities, shapeType_, x, y, z);
  if (pointCircles_) text_.Circle(batch.entities, shapeType_, x, y, z);
  text_.SeqEnd(batch.entities, shapeType_);
  if (!label.empty()) text_.Label(batch.entities, shapeType_, {x, y, z}, label, batch.labelBox);
}

// The record's extended data for its entities; returns its label's text.
std::string_view BatchFormatter::UseRecordValues(std::int32_t recordIndex) {
  if (!values_) return {};
  text_.UseExtendedData(values_->Attributes(recordIndex));
  return text_.WritesLabels() ? values_->Label(recordIndex) : std::string_view();
}

void BatchFormatter::UseRecordLayer(bool layerFromTable, std::int32_t recordIndex) {
  UseLayerOf(layerFromTable ? layers_->fields.RecordLayerName(recordIndex) : RecordLayer{},
             recordIndex);
}

// Out of the way of the points of a drawing of one shapefile, which pass
// UseLayerOf once each.
[[gnu::noinline]] void BatchFormatter::UseWholeLayer() {
  text_.UseLayer(wholeLayer_);
}

void BatchFormatter::UseLayerOf(const RecordLayer& layer, std::int32_t recordIndex) {
  switch (layer.kind) {
    case RecordLayer::Kind::kRecordNumber:
      if (!wholeLayer_.empty()) [[unlikely]] {
        UseWholeLayer();
      } else if (numberedPlain_) {
        text_.UsePlainLayer(RecordNumberLayerName(recordIndex, numberedLayer_));
      } else {
        text_.UseLayer(RecordNumberLayerName(recordIndex, numberedLayer_));
      }
      break;
    case RecordLayer::Kind::kPlainName:
      text_.UsePlainLayer(layer.text);
      break;
    case RecordLayer::Kind::kName:
      text_.UseLayer(layer.text);
      break;
  }
}

void BatchFormatter::FormatStretch(RecordBatch& batch, const RecordBatch::Stretch& stretch,
                                   const Checkpoint& checkpoint) {
  const std::int32_t vertexCount = stretch.vertexCount;
  const std::int32_t partCount = stretch.partCount;
  const int* copiedParts = batch.partStarts_.data() + stretch.firstPart;
  const auto partStart = [copiedParts, &stretch](std::int32_t p) {
    return copiedParts[p - stretch.from.part];
  };
  const double* x = batch.x_.data() + stretch.firstVertex;
  const double* y = batch.y_.data() + stretch.firstVertex;
  const double* z = vertexZ_ ? batch.z_.data() + stretch.firstVertex : nullptr;
  UseRecordLayer(stretch.layerFromTable, stretch.recordIndex);
  const std::string_view label = UseRecordValues(stretch.recordIndex);
  // Each point is labelled; a polyline once, after the record.
  const bool pointLabels = !label.empty() && !IsPolylineType(shapeType_);
  TextBuffer& out = batch.entities;
  if (stretch.from.vertex == 0) {
    traceLine_.Append(batch.trace, stretch.recordIndex, vertexCount, partCount,
                      partCount >= 2 ? partStart(1) : -1);
  }
  std::int32_t part = stretch.from.part;
  for (std::int32_t k = 0; k < stretch.count; ++k) {
    const std::int32_t i = stretch.from.vertex + k;
    if (partCount == 0 ? i == 0 : part < partCount && partStart(part) == i) {
      text_.EntityStart(out, shapeType_);
    }
    text_.Vertex(out, shapeType_, x[k], y[k], z != nullptr ? z[k] : stretch.elevation);
    if (pointCircles_)
      text_.Circle(out, shapeType_, x[k], y[k], z != nullptr ? z[k] : stretch.elevation);
    if (pointLabels) {
      text_.Label(out, shapeType_, {x[k], y[k], z != nullptr ? z[k] : stretch.elevation}, label,
                  batch.labelBox);
    }
    const bool last = i == vertexCount - 1;
    if (partCount == 0) {
      if (last) text_.SeqEnd(out, shapeType_);
    } else if (EndsPart(partStart, partCount, part, i, last)) {
      text_.SeqEnd(out, shapeType_);
      ++part;
    }
    if ((i & kVertexCheckMask) == kVertexCheckMask) checkpoint(stretch.recordIndex);
  }
  if (stretch.label >= 0 && !label.empty()) {
    const LabelPlace& place = batch.labels_[static_cast<std::size_t>(stretch.label)];
    // With each vertex's Z the label takes the record's Z at its place.
    text_.Label(out, shapeType_,
                {place.x, place.y, vertexZ_ ? place.z : stretch.elevation, place.angle, true},
                label, batch.labelBox);
  }
}

}  // namespace dravik
