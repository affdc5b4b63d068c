// The one DXF file of a conversion run and every rule of its format: an ASCII
// drawing with a HEADER holding the extents, a TABLES section with the
// CONTINUOUS line type, an empty BLOCKS section and the ENTITIES.
//
// The caller decides when an entity begins and ends; these operations decide
// which lines each shape type gives. Besides the open file they keep the
// settings made before writing and the last layer name and Z text, reused
// while they repeat.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dxf/DxfLayerText.h"
#include "dxf/DxfNumber.h"
#include "rtl/TextEncoding.h"
#include "rtl/TextFileWriter.h"

namespace dravik {

class DxfFile {
 public:
  // Starts the drawing as a new file; the file at `path` stays as it was
  // until CloseDxfFile puts the whole drawing in its place.
  void OpenDxfFile(const std::string& path);

  // When the caller hands each vertex its own Z: the multipatch, which
  // otherwise gets "0.0", writes it too. Off unless asked for.
  void WriteVertexZOfEveryZType(bool on) { vertexZ_ = on; }

  // The encoding of the layer names handed over from now on; code page 932
  // until this is called. It chooses the drawing's code page: call it before
  // WriteDxfHeader, which declares that code page.
  void UseTextEncoding(const TextEncoding& encoding);

  // The 68 header lines: the DXF version and the code page, then the extents.
  // Takes the minimum corner first; the file holds the maximum corner first.
  void WriteDxfHeader(double minX, double minY, double maxX, double maxY);

  // The head of a POLYLINE for line and polygon types. For point types each
  // vertex is a POINT entity of its own, written whole by WriteVertex.
  void WriteEntityStart(std::int32_t shapeType, std::string_view layerName);

  // A VERTEX (line and polygon types) or a POINT (every other type).
  void WriteVertex(std::string_view layerName, std::int32_t shapeType, double x, double y,
                   double z);

  // The SEQEND after a polyline's vertices, on the polyline's layer (readers
  // such as LibreCAD give the polyline the layer of its SEQEND); nothing for
  // point types.
  void WriteSeqEnd(std::int32_t shapeType, std::string_view layerName);

  // Ends the ENTITIES section and the file.
  void WriteDxfTrailer();

  // Closes the drawing and puts it in place; raises, leaving the path as it
  // was, when that fails.
  void CloseDxfFile();

  // Drops the drawing of a failed or cancelled run: the path keeps what it
  // held before. Never raises.
  void DiscardDxfFile() noexcept { out_.Discard(); }

  // Whether the vertices of `shapeType` carry the Z handed to WriteVertex;
  // the others are written with Z 0.
  bool WritesZ(std::int32_t shapeType) const;

  // Bytes of the drawing written so far.
  std::uint64_t BytesWritten() const noexcept { return out_.BytesWritten(); }

 private:
  void Pair(std::string_view groupCode, std::string_view value);
  void LayerPair(std::string_view layerName);
  void NumberPair(std::string_view groupCode, double value);
  std::string_view LayerText(std::string_view layerName);
  void WriteVertexLines(std::string_view layer, std::int32_t shapeType, double x, double y,
                        double z);

  TextFileWriter out_;
  bool vertexZ_ = false;
  DxfLayerText text_;
  // The last layer name handed over and the text it gives: a run hands the
  // same name for every vertex of a record.
  std::string layerName_;
  std::string layerText_;
  // Likewise the last Z and its number text: a run hands one elevation for
  // every vertex of a record. Compared by its bits, so -0.0 and NaNs too.
  std::uint64_t zBits_ = 0;
  std::size_t zLength_ = 0;  // 0: nothing kept yet
  char zText_[kMaxDxfNumberText] = {};
};

}  // namespace dravik
