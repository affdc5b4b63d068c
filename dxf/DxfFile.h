// The one DXF file of a conversion run and every rule of its format: an ASCII
// drawing with a HEADER holding the extents, a TABLES section with the
// CONTINUOUS line type, an empty BLOCKS section and the ENTITIES.
//
// The entities are built elsewhere, by a DxfEntityText that NewEntityText
// sets up for this drawing, and written in blocks of whole lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dxf/DxfEntityText.h"
#include "rtl/TextEncoding.h"
#include "rtl/TextFileWriter.h"

namespace dravik {

class DxfFile {
 public:
  // `calls` makes the system calls; tests hand in their own.
  explicit DxfFile(const FdCalls& calls = SystemFdCalls()) : out_(calls) {}

  // Starts the drawing as a new file; the file at `path` stays as it was
  // until CloseDxfFile puts the whole drawing in its place.
  void OpenDxfFile(const std::string& path);

  // When the caller hands each vertex its own Z: the multipatch, which
  // otherwise gets "0.0", writes it too. Off unless asked for.
  void WriteVertexZOfEveryZType(bool on);

  // The encoding of the layer names for the DxfEntityTexts that NewEntityText
  // makes from now on; code page 932 until this is called. It chooses the
  // drawing's code page: call it before WriteDxfHeader, which declares it.
  void UseTextEncoding(const TextEncoding& encoding);

  // The 68 header lines: the DXF version and the code page, then the extents.
  // Takes the minimum corner first; the file holds the maximum corner first.
  void WriteDxfHeader(double minX, double minY, double maxX, double maxY);

  // A DxfEntityText that builds the entities of this drawing as it is set
  // up now.
  DxfEntityText NewEntityText() const { return DxfEntityText(encoding_, vertexZ_); }

  // Entity lines built by such a DxfEntityText.
  void WriteEntities(std::string_view lines) { out_.WriteBlock(lines); }

  // Ends the ENTITIES section and the file.
  void WriteDxfTrailer();

  // Closes the drawing and puts it in place; raises, leaving the path as it
  // was, when that fails. Returns 0, or the errno of the folder's sync when
  // the drawing is in place but its folder could not be handed to the disk.
  [[nodiscard]] int CloseDxfFile();

  // Drops the drawing of a failed or cancelled run: the path keeps what it
  // held before. Never raises.
  void DiscardDxfFile() noexcept { out_.Discard(); }

  // Whether the vertices of `shapeType` carry the Z handed to
  // DxfEntityText::Vertex; the others are written with Z 0.
  bool WritesZ(std::int32_t shapeType) const { return entities_.WritesZ(shapeType); }

  // Bytes of the drawing written so far.
  std::uint64_t BytesWritten() const noexcept { return out_.BytesWritten(); }

 private:
  void Pair(std::string_view groupCode, std::string_view value);
  void NumberPair(std::string_view groupCode, double value);

  TextFileWriter out_;
  TextEncoding encoding_ = CodePage932Encoding();
  bool vertexZ_ = false;
  DxfEntityText entities_;  // as NewEntityText gives it, for its settings
};

}  // namespace dravik
