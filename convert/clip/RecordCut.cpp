/*
 * Cuts one record at a time to the area, doing as little as the record's box allows: a box outside
 * drops it, a box inside keeps it whole. Only what remains is cut, by points, lines or polygons,
 * into arrays that this object owns and fills anew. A whole result points to the caller's record
 * and a cut one to those arrays, so the next cut overwrites it.
 */
#include "convert/clip/RecordCut.h"

#include <algorithm>
#include <utility>

#include "convert/ConversionError.h"
#include "convert/clip/RingArea.h"
#include "convert/shapefile/RecordParts.h"
#include "dxf/ShapeTypeGroups.h"

namespace dravik {
namespace {

double ZOf(const ShapeRecord& shape, std::int32_t i, bool withZ) {
  // A record without Z gives 0 even when Z is asked for.
  return withZ && shape.z != nullptr ? shape.z[i] : 0.0;
}

void CopyPath(const ShapeRecord& shape, VertexRange range, bool withZ, ClipPath& path) {
  path.clear();
  for (std::int32_t i = range.from; i < range.to; ++i) {
    path.push_back({shape.x[i], shape.y[i], ZOf(shape, i, withZ)});
  }
}

bool SameVertices(const ClipPath& piece, const ShapeRecord& shape, VertexRange range) {
  // Exact and in order: a piece that came back turned round counts as changed. Z is not compared.
  if (piece.size() != static_cast<std::size_t>(range.to - range.from)) return false;
  for (std::int32_t i = range.from; i < range.to; ++i) {
    const ClipVertex& v = piece[static_cast<std::size_t>(i - range.from)];
    if (v.x != shape.x[i] || v.y != shape.y[i]) return false;
  }
  return true;
}

}  // namespace

RecordCut::RecordCut(const ClipArea& area, std::int32_t shapeType, std::string sourcePath)
    : area_(area),
      drawn_(IsArcType(shapeType)       ? Drawn::kLines
             : IsPolygonType(shapeType) ? Drawn::kPolygons
                                        : Drawn::kPoints),
      sourcePath_(std::move(sourcePath)) {}

RecordCut::Result RecordCut::Cut(const ShapeRecord& shape, bool withZ) {
  if (shape.vertexCount <= 0) return {Kept::kNothing, nullptr};
  const Box box = BoxOfVertices(shape, {0, shape.vertexCount});
  if (area_.Misses(box)) return {Kept::kNothing, nullptr};
  if (area_.Covers(box)) return {Kept::kWhole, &shape};
  try {
    switch (drawn_) {
      case Drawn::kLines:
        return CutLines(shape, withZ);
      case Drawn::kPolygons:
        return CutPolygons(shape, withZ);
      case Drawn::kPoints:
        break;
    }
    // Reached for points, whose case leaves the switch.
    return CutPoints(shape, withZ);
  } catch (const EConversionError& error) {
    // GEOS's failures know no file.
    if (!error.Path().empty()) throw;
    throw EConversionError(error.Message(), sourcePath_);
  }
}

RecordCut::Result RecordCut::CutPoints(const ShapeRecord& shape, bool withZ) {
  StartCut();
  for (std::int32_t i = 0; i < shape.vertexCount; ++i) {
    if (area_.Holds(shape.x[i], shape.y[i])) {
      AppendVertex({shape.x[i], shape.y[i], ZOf(shape, i, withZ)});
    }
  }
  // Nothing was dropped, so the record itself serves.
  if (x_.size() == static_cast<std::size_t>(shape.vertexCount)) return {Kept::kWhole, &shape};
  return Finished();
}

RecordCut::Result RecordCut::CutLines(const ShapeRecord& shape, bool withZ) {
  StartCut();
  // Stays true while each part comes through unchanged; then the copies are discarded and the
  // record itself is returned.
  bool whole = true;
  for (std::int32_t p = 0; p < PartCountOf(shape); ++p) {
    const VertexRange range = PartVertices(shape, p);
    if (range.from == range.to) continue;
    const Box box = BoxOfVertices(shape, range);
    if (area_.Misses(box)) {
      whole = false;
      continue;
    }
    CopyPath(shape, range, withZ, path_);
    if (path_.size() == 1 || area_.Covers(box)) {
      // A part of one vertex is no line to GEOS: it stays when its vertex does.
      if (path_.size() == 1 && !area_.Holds(path_[0].x, path_[0].y)) {
        whole = false;
        continue;
      }
      // Copied even though it is uncut, because another part may still be cut and the result then
      // needs all of them.
      AppendPart(path_);
      continue;
    }
    const std::vector<ClipPath> pieces = area_.CutLine(path_, withZ);
    // No piece at all, or more than one, also makes the record a cut one.
    whole = whole && pieces.size() == 1 && SameVertices(pieces.front(), shape, range);
    for (const ClipPath& piece : pieces) AppendPart(piece);
  }
  if (whole) return {Kept::kWhole, &shape};
  return Finished();
}

RecordCut::Result RecordCut::CutPolygons(const ShapeRecord& shape, bool withZ) {
  StartCut();
  // Parts without vertices are left out of the count, and likewise of the filling below, so that
  // `r` ends at `ringCount`.
  std::size_t ringCount = 0;
  for (std::int32_t p = 0; p < PartCountOf(shape); ++p) {
    const VertexRange range = PartVertices(shape, p);
    if (range.from != range.to) ++ringCount;
  }
  // Shrinking frees only the rings beyond this record's count.
  rings_.resize(ringCount);
  std::size_t r = 0;
  for (std::int32_t p = 0; p < PartCountOf(shape); ++p) {
    const VertexRange range = PartVertices(shape, p);
    if (range.from != range.to) CopyPath(shape, range, withZ, rings_[r++]);
  }
  for (ClipPolygon& polygon : area_.CutPolygon(rings_, withZ)) {
    for (std::size_t i = 0; i < polygon.rings.size(); ++i) {
      ClipPath& ring = polygon.rings[i];
      // The shapefile's rule, which readers go by: outer rings clockwise.
      const bool clockwise = SignedArea2(ring) < 0;
      // The ring at 0 must be clockwise, the others not: a hole that came back clockwise is
      // turned, an outer ring that did is left.
      if (clockwise != (i == 0)) std::reverse(ring.begin(), ring.end());
      AppendPart(ring);
    }
  }
  return Finished();
}

void RecordCut::StartCut() {
  // Clearing keeps the capacity, so later records can reuse the memory.
  x_.clear();
  y_.clear();
  z_.clear();
  partStarts_.clear();
}

void RecordCut::AppendPart(const ClipPath& path) {
  // Taken before the vertices go in: parts of 5 and 3 vertices start at 0 and 5.
  partStarts_.push_back(static_cast<int>(x_.size()));
  for (const ClipVertex& v : path) AppendVertex(v);
}

RecordCut::Result RecordCut::Finished() {
  if (x_.empty()) return {Kept::kNothing, nullptr};
  // The pointers are taken last, since appending may move the arrays. Cut points have no part
  // starts, so their part count is 0.
  cut_ = {static_cast<std::int32_t>(x_.size()),
          static_cast<std::int32_t>(partStarts_.size()),
          partStarts_.data(),
          x_.data(),
          y_.data(),
          z_.data()};
  return {Kept::kCut, &cut_};
}

}  // namespace dravik
