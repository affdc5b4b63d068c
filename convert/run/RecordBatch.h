// Records read from the shapefile on the run's thread, with everything their
// formatting needs, and the text they give: the drawing's entity lines and
// the trace lines. A batch is filled on the run's thread and formatted and
// written on any; the bytes are the same wherever it is formatted.
//
// A long record goes into several batches, a stretch of its vertices in
// each, so that a batch and its text stay small whatever the records hold.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/labels/LabelPlace.h"
#include "convert/layers/AttributeFields.h"
#include "convert/run/RecordValues.h"
#include "convert/run/TraceFile.h"
#include "convert/shapefile/AttributeTable.h"
#include "convert/shapefile/ShapeRecord.h"
#include "dxf/DxfEntityText.h"
#include "dxf/DxfExtents.h"
#include "rtl/TextBuffer.h"

namespace dravik {

class RecordBatch {
 public:
  // A batch is filled up to this many vertices; a longer record goes on in
  // the next.
  static constexpr std::int32_t kVertexLimit = 4096;

  // Takes the room of a batch full of points at once: grown step by step,
  // each of its buffers would take fresh memory about twice over, and fresh
  // memory is what costs (a page fault per 4 KiB).
  RecordBatch();

  // Where the entity and trace lines of the records so far end: the batch is
  // written in such pieces, the trace lines of each piece before its entity
  // lines, as a run that formats nothing ahead would have written them.
  struct Piece {
    std::size_t entityEnd = 0;
    std::size_t traceEnd = 0;
  };

  // Where a record's stretch of vertices begins: the vertex and the part
  // counter of the polylines there.
  struct Position {
    std::int32_t vertex = 0;
    std::int32_t part = 0;
  };

  // Takes up to `maxVertices` vertices of record `recordIndex` from `from`
  // on, with its elevation, and with `withZ` each vertex's Z; returns where
  // the next stretch begins (the vertex count when the record is done). With
  // `layerFromTable` the record's layer is read from the attribute table
  // where it is formatted; without, it is the record number's. The trace
  // line goes with the record's first stretch.
  Position Add(std::int32_t recordIndex, const ShapeRecord& shape, Position from,
               std::int32_t maxVertices, bool layerFromTable, double elevation, bool withZ);

  // A record of one vertex and no parts, such as each of a point file's,
  // which Add takes whole (the batch has room for a vertex) onto a run of
  // such records. Inline, without Add's bookkeeping: it comes for every point.
  static bool IsRunRecord(const ShapeRecord& shape) { return shape.IsSingleVertex(); }
  void AddRunRecord(std::int32_t recordIndex, const ShapeRecord& shape, bool layerFromTable,
                    double elevation, bool withZ) {
    if (ExtendsRun(recordIndex, layerFromTable, elevation)) {
      ++stretches_.back().pointRun;
    } else {
      StartRun(recordIndex, layerFromTable, elevation);
    }
    x_.push_back(shape.x[0]);
    y_.push_back(shape.y[0]);
    if (withZ) z_.push_back(shape.z[0]);
  }

  // The label of the record added last, written after its last stretch: a
  // line's or a polygon's, placed where the whole record was at hand.
  void AttachLabel(const LabelPlace& place) {
    labels_.push_back(place);
    stretches_.back().label = static_cast<std::int32_t>(labels_.size() - 1);
  }

  bool Empty() const noexcept { return stretches_.empty(); }
  std::int64_t VertexCount() const noexcept { return static_cast<std::int64_t>(x_.size()); }

  // Marks the batch as ending the records before `recordIndex`, which the
  // run reports once the batch is written.
  void CheckAfter(std::int32_t recordIndex) noexcept { checkAfter_ = recordIndex; }
  // -1 when it is not so marked.
  std::int32_t CheckAfter() const noexcept { return checkAfter_; }

  // Empties the batch, keeping its room for the next records.
  void Clear() noexcept;

  // What formatting gives, and the box its labels cover.
  TextBuffer entities;
  TextBuffer trace;
  std::vector<Piece> pieces;
  DxfExtents labelBox = DxfExtents::None();

 private:
  friend class BatchFormatter;

  // A stretch of one record's vertices, or a run of whole records of one
  // vertex and no parts (such as a point file's), which takes nothing per
  // record but its vertex. A batch's records are written on one processor
  // and read on another, and every byte handed over costs: for points it
  // was half of the reading thread's time.
  struct Stretch {
    std::int32_t recordIndex = 0;  // the first of a run
    std::int32_t vertexCount = 0;  // of the whole record
    std::int32_t partCount = 0;
    Position from;
    std::int32_t count = 0;       // vertices in this stretch
    std::size_t firstVertex = 0;  // in x, y and z
    std::size_t firstPart = 0;    // in partStarts: the part counter's start `from.part`
    bool layerFromTable = false;
    double elevation = 0.0;
    std::int32_t pointRun = 0;  // records in the run; 0 when it is no run
    std::int32_t label = -1;    // in labels_, after the stretch; -1 for none
  };

  // Whether the record goes on the last stretch's run.
  bool ExtendsRun(std::int32_t recordIndex, bool layerFromTable, double elevation) const {
    if (stretches_.empty()) return false;
    const Stretch& last = stretches_.back();
    return last.pointRun > 0 && last.recordIndex + last.pointRun == recordIndex &&
           last.layerFromTable == layerFromTable &&
           std::bit_cast<std::uint64_t>(last.elevation) == std::bit_cast<std::uint64_t>(elevation);
  }
  void StartRun(std::int32_t recordIndex, bool layerFromTable, double elevation);

  std::int32_t checkAfter_ = -1;
  std::vector<Stretch> stretches_;
  std::vector<int> partStarts_;
  std::vector<double> x_;
  std::vector<double> y_;
  std::vector<double> z_;
  std::vector<LabelPlace> labels_;
};

// The layer field, read where the records are formatted through a handle of
// the attribute table of its own: shapelib's handles share nothing, so each
// thread may read through its own.
struct TableLayers {
  std::unique_ptr<AttributeTable> table;
  AttributeFields fields;
};

// The layers of records without a layer value, one per record: the prefix
// before the record number, as layer names are handed over, and whether the
// names need no cleaning (IsPlainLayerPrefix).
struct NumberedLayers {
  std::string prefix{kDefaultLayerPrefix};
  bool plain = true;
  // When not empty, the one layer (in the table's encoding) of every record
  // without a layer value instead of one per record: a source's own layer in
  // a drawing of several.
  std::string whole;
};

// Turns the records of a batch into their entity and trace lines.
class BatchFormatter {
 public:
  // Called every so many vertices within a record with the record's index:
  // a long record is never formatted without a word to the run.
  using Checkpoint = std::function<void(std::int32_t recordIndex)>;

  // `vertexZ`: the batches hold each vertex's Z, written instead of the
  // record's elevation.
  // `layers`: where the layers of records are read that take theirs from
  // the attribute table.
  // `values`: where the records' labels and extended data are read, when
  // the drawing has either.
  BatchFormatter(DxfEntityText text, std::int32_t shapeType, bool vertexZ,
                 std::unique_ptr<TableLayers> layers = nullptr, const NumberedLayers& numbered = {},
                 std::unique_ptr<RecordValues> values = nullptr)
      : text_(std::move(text)),
        shapeType_(shapeType),
        vertexZ_(vertexZ),
        layers_(std::move(layers)),
        values_(std::move(values)),
        pointCircles_(text_.DrawsCircles() && !IsPolylineType(shapeType)),
        numberedLayer_(numbered.prefix),
        numberedPlain_(numbered.plain),
        wholeLayer_(numbered.whole) {}

  void Format(RecordBatch& batch, const Checkpoint& checkpoint);

 private:
  void FormatStretch(RecordBatch& batch, const RecordBatch::Stretch& stretch,
                     const Checkpoint& checkpoint);
  void FormatRun(RecordBatch& batch, const RecordBatch::Stretch& run, std::size_t& pieceStart);
  void FormatPoint(RecordBatch& batch, std::int32_t recordIndex, bool layerFromTable, double x,
                   double y, double z);
  void UseRecordLayer(bool layerFromTable, std::int32_t recordIndex);
  std::string_view UseRecordValues(std::int32_t recordIndex);
  void UseLayerOf(const RecordLayer& layer, std::int32_t recordIndex);

  DxfEntityText text_;
  std::int32_t shapeType_;
  bool vertexZ_;
  std::unique_ptr<TableLayers> layers_;
  std::unique_ptr<RecordValues> values_;
  TraceLineText traceLine_;
  bool pointCircles_;                    // each point gets its circle
  RecordNumberLayerRoom numberedLayer_;  // for each record's own layer name
  bool numberedPlain_;
  std::string wholeLayer_;
};

}  // namespace dravik
