/*
 * Flattens shapes into shared arrays and turns them into entity and trace lines. Add copies a
 * shape's values to the ends of those arrays and keeps only positions in a Record, so growing
 * arrays invalidate nothing. Format walks the records in order, numbering them from the first
 * record's index, and marks where the output may be cut into pieces. Clear must come before a
 * batch is refilled, since Add only appends.
 */
#include "convert/RecordBatch.h"

#include "convert/TraceFile.h"
#include "rtl/TextFileWriter.h"

namespace dravik {
namespace {

// Within one record, the checkpoints come after every this many vertices.
constexpr std::int32_t kVertexCheckMask = 0xFFFF;

// The batch is written in pieces of about the size of the output buffer.
constexpr std::size_t kPieceSize = TextFileWriter::kBufferSize;

}  // namespace

void RecordBatch::Add(std::int32_t recordIndex, const SHPObject& shape, std::string_view layerName,
                      double elevation, bool withZ) {
  if (records_.empty()) firstRecord_ = recordIndex;
  const std::int32_t vertexCount = shape.nVertices;
  const std::int32_t partCount = shape.nParts;
  // The sizes before the appends below are this record's start positions, so this must come first.
  Record record{vertexCount,        partCount,        x_.size(), partStarts_.size(),
                layerNames_.size(), layerName.size(), elevation};
  if (partCount > 0) {
    partStarts_.insert(partStarts_.end(), shape.panPartStart, shape.panPartStart + partCount);
  }
  if (vertexCount > 0) {
    x_.insert(x_.end(), shape.padfX, shape.padfX + vertexCount);
    y_.insert(y_.end(), shape.padfY, shape.padfY + vertexCount);
    // Z shares firstVertex with X and Y, so withZ must be the same for every record of a batch and
    // match the formatter's vertexZ_.
    if (withZ) z_.insert(z_.end(), shape.padfZ, shape.padfZ + vertexCount);
  }
  layerNames_.append(layerName);
  records_.push_back(record);
  // The extra 1 makes a record without vertices count too: 5 vertices add 6, none add 1.
  work_ += 1 + static_cast<std::int64_t>(vertexCount);
}

void RecordBatch::Clear() noexcept {
  firstRecord_ = 0;
  work_ = 0;
  records_.clear();
  partStarts_.clear();
  x_.clear();
  y_.clear();
  z_.clear();
  layerNames_.clear();
  entities.Clear();
  trace.Clear();
  pieces.clear();
}

void BatchFormatter::Format(RecordBatch& batch, const Checkpoint& checkpoint) {
  batch.entities.Clear();
  batch.trace.Clear();
  batch.pieces.clear();
  std::size_t pieceStart = 0;
  std::int32_t recordIndex = batch.firstRecord_;
  for (const RecordBatch::Record& record : batch.records_) {
    FormatRecord(batch, recordIndex++, record, checkpoint);
    if (batch.entities.Size() - pieceStart >= kPieceSize) {
      batch.pieces.push_back({batch.entities.Size(), batch.trace.Size()});
      pieceStart = batch.entities.Size();
    }
  }
  // Closes the remainder. Trace ends are compared as well, because trailing records without
  // vertices add trace lines but no entity text. An empty batch still gets one piece, ending at 0
  // and 0.
  if (batch.pieces.empty() || batch.pieces.back().entityEnd != batch.entities.Size() ||
      batch.pieces.back().traceEnd != batch.trace.Size()) {
    batch.pieces.push_back({batch.entities.Size(), batch.trace.Size()});
  }
}

void BatchFormatter::FormatRecord(RecordBatch& batch, std::int32_t recordIndex,
                                  const RecordBatch::Record& record, const Checkpoint& checkpoint) {
  const std::int32_t vertexCount = record.vertexCount;
  const std::int32_t partCount = record.partCount;
  const int* partStart = batch.partStarts_.data() + record.firstPart;
  const double* x = batch.x_.data() + record.firstVertex;
  const double* y = batch.y_.data() + record.firstVertex;
  const double* z = vertexZ_ ? batch.z_.data() + record.firstVertex : nullptr;
  text_.UseLayer(std::string_view(batch.layerNames_).substr(record.layerOffset, record.layerSize));
  TextBuffer& out = batch.entities;
  AppendTraceLine(batch.trace, recordIndex, vertexCount, partCount,
                  partCount >= 2 ? partStart[1] : -1);

  // Part starts are compared with vertex indexes as they stand, never
  // repaired; the part counter stays below the part count.
  std::int32_t part = 0;
  for (std::int32_t i = 0; i < vertexCount; ++i) {
    // Without parts, all vertices form one entity. With starts 0 and 3 and 5 vertices, entities
    // open at 0 and 3 and close after 2 and 4.
    if (partCount == 0 ? i == 0 : part < partCount && partStart[part] == i) {
      text_.EntityStart(out, shapeType_);
    }
    text_.Vertex(out, shapeType_, x[i], y[i], z != nullptr ? z[i] : record.elevation);
    const bool last = i == vertexCount - 1;
    if (partCount == 0) {
      if (last) text_.SeqEnd(out, shapeType_);
    } else if ((part + 1 < partCount && partStart[part + 1] == i + 1) || last) {
      text_.SeqEnd(out, shapeType_);
      ++part;
    }
    // First true at index 65535, so shorter records never reach a checkpoint.
    if ((i & kVertexCheckMask) == kVertexCheckMask) checkpoint(recordIndex);
  }
}

}  // namespace dravik
