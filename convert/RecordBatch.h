// Records read from the shapefile on the run's thread, with everything their
// formatting needs, and the text they give: the drawing's entity lines and
// the trace lines. A batch is filled on one thread, formatted on another and
// written on the first; the bytes are the same wherever it is formatted.
#pragma once

#include <shapefil.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/DxfEntityText.h"
#include "rtl/TextBuffer.h"

namespace dravik {

class RecordBatch {
 public:
  struct Record {
    std::int32_t vertexCount = 0;
    std::int32_t partCount = 0;
    std::size_t firstVertex = 0;  // in x, y and z
    std::size_t firstPart = 0;    // in partStarts
    std::size_t layerOffset = 0;  // in layerNames
    std::size_t layerSize = 0;
    double elevation = 0.0;
  };

  // Where the entity and trace lines of the records so far end: the batch is
  // written in such pieces, the trace lines of each piece before its entity
  // lines, as a run that formats nothing ahead would have written them.
  struct Piece {
    std::size_t entityEnd = 0;
    std::size_t traceEnd = 0;
  };

  // Takes record `recordIndex`, the one after the last (or the first of the
  // batch), with its layer name and elevation; with `withZ` each vertex's Z.
  void Add(std::int32_t recordIndex, const SHPObject& shape, std::string_view layerName,
           double elevation, bool withZ);

  bool Empty() const noexcept { return records_.empty(); }
  std::int32_t FirstRecord() const noexcept { return firstRecord_; }
  std::int32_t EndRecord() const noexcept {
    return firstRecord_ + static_cast<std::int32_t>(records_.size());
  }
  // The records taken, counted one each, and their vertices.
  std::int64_t Work() const noexcept { return work_; }

  // Empties the batch, keeping its room for the next records.
  void Clear() noexcept;

  // What formatting gives.
  TextBuffer entities;
  TextBuffer trace;
  std::vector<Piece> pieces;

 private:
  friend class BatchFormatter;

  std::int32_t firstRecord_ = 0;
  std::int64_t work_ = 0;
  std::vector<Record> records_;
  std::vector<int> partStarts_;
  std::vector<double> x_;
  std::vector<double> y_;
  std::vector<double> z_;
  std::string layerNames_;
};

// Turns the records of a batch into their entity and trace lines.
class BatchFormatter {
 public:
  // Called every so many vertices within a record with the record's index:
  // a long record is never formatted without a word to the run.
  using Checkpoint = std::function<void(std::int32_t recordIndex)>;

  // `vertexZ`: the batches hold each vertex's Z, written instead of the
  // record's elevation.
  BatchFormatter(DxfEntityText text, std::int32_t shapeType, bool vertexZ)
      : text_(std::move(text)), shapeType_(shapeType), vertexZ_(vertexZ) {}

  void Format(RecordBatch& batch, const Checkpoint& checkpoint);

 private:
  void FormatRecord(RecordBatch& batch, std::int32_t recordIndex, const RecordBatch::Record& record,
                    const Checkpoint& checkpoint);

  DxfEntityText text_;
  std::int32_t shapeType_;
  bool vertexZ_;
};

}  // namespace dravik
