#include "convert/labels/LabelPlace.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "convert/labels/PowerOfTwoFrame.h"
#include "convert/shapefile/RecordParts.h"

namespace dravik {
namespace {

using Part = VertexRange;

// The part's length, its vertices taken times `f` (a power of two).
double Length(const ShapeRecord& shape, const Part& part, double f) {
  double length = 0;
  for (std::int32_t i = part.from + 1; i < part.to; ++i) {
    length += std::hypot(shape.x[i] * f - shape.x[i - 1] * f, shape.y[i] * f - shape.y[i - 1] * f);
  }
  return length;
}

// Twice the ring's area in `frame`, about its first vertex.
double DoubleArea(const ShapeRecord& shape, const Part& part, const PowerOfTwoFrame& frame) {
  if (part.to - part.from < 3) return 0;
  const double x0 = frame.In(shape.x[part.from]);
  const double y0 = frame.In(shape.y[part.from]);
  double area = 0;
  for (std::int32_t i = part.from + 1; i + 1 < part.to; ++i) {
    const double xi = frame.In(shape.x[i]) - x0, yi = frame.In(shape.y[i]) - y0;
    const double xj = frame.In(shape.x[i + 1]) - x0, yj = frame.In(shape.y[i + 1]) - y0;
    area += xi * yj - xj * yi;
  }
  return area;
}

// The frame of all the record's vertices.
PowerOfTwoFrame FrameOf(const ShapeRecord& shape) {
  double extent = 0;
  for (std::int32_t i = 0; i < shape.vertexCount; ++i) {
    extent = std::max({extent, std::fabs(shape.x[i]), std::fabs(shape.y[i])});
  }
  return PowerOfTwoFrame(extent);
}

// The mean Z of the part's vertices (a level ring's own Z), each taken
// over the count first so that the sum stays a number.
double MeanZ(const ShapeRecord& shape, const Part& part) {
  if (shape.z == nullptr || part.to == part.from) return 0;
  const auto n = static_cast<double>(part.to - part.from);
  double mean = 0;
  for (std::int32_t i = part.from; i < part.to; ++i) mean += shape.z[i] / n;
  return mean;
}

// An angle in degrees turned by half a turn where that keeps text upright.
double Upright(double degrees) {
  if (degrees > 90) return degrees - 180;
  if (degrees <= -90) return degrees + 180;
  return degrees;
}

}  // namespace

namespace {

// The middle of the longest part in a frame where every vertex is taken
// times `f` (a power of two, so the vertices are as exact there), in the
// record's own frame. Nothing when a length there is beyond the largest
// double.
std::optional<LabelPlace> AlongLineIn(const ShapeRecord& shape, double f) {
  Part longest{0, 0};
  double longestLength = -1;
  for (std::int32_t p = 0; p < PartCountOf(shape); ++p) {
    const Part part = PartVertices(shape, p);
    if (part.to == part.from) continue;
    const double length = Length(shape, part, f);
    if (!std::isfinite(length)) return std::nullopt;
    if (length > longestLength) {
      longest = part;
      longestLength = length;
    }
  }
  const auto z = [&shape](std::int32_t i) { return shape.z != nullptr ? shape.z[i] : 0.0; };
  if (longestLength < 0) return LabelPlace{shape.x[0], shape.y[0], z(0), 0};
  double rest = longestLength / 2;
  for (std::int32_t i = longest.from + 1; i < longest.to; ++i) {
    const double dx = shape.x[i] * f - shape.x[i - 1] * f;
    const double dy = shape.y[i] * f - shape.y[i - 1] * f;
    const double segment = std::hypot(dx, dy);
    if (segment > 0 && (rest <= segment || i + 1 == longest.to)) {
      const double t = std::min(rest / segment, 1.0);
      return LabelPlace{(shape.x[i - 1] * f + dx * t) / f, (shape.y[i - 1] * f + dy * t) / f,
                        z(i - 1) * (1 - t) + z(i) * t,
                        Upright(std::atan2(dy, dx) * 180 / std::numbers::pi)};
    }
    rest -= segment;
  }
  // A part of one vertex, or all of its vertices in one place.
  return LabelPlace{shape.x[longest.from], shape.y[longest.from], z(longest.from), 0};
}

}  // namespace

LabelPlace LabelPlacer::AlongLine(const ShapeRecord& shape) const {
  if (const std::optional<LabelPlace> place = AlongLineIn(shape, 1)) return *place;
  // Vertices near the largest double, whose distances are beyond it: in a
  // frame where they are far smaller.
  return *AlongLineIn(shape, std::ldexp(1.0, -64));
}

void LabelPlacer::IndexLargest(const ShapeRecord& shape, std::int32_t begin, std::int32_t end,
                               double minY, double maxY) {
  const auto edges = static_cast<std::size_t>(end - begin);
  ax_.resize(edges);
  ay_.resize(edges);
  bx_.resize(edges);
  by_.resize(edges);
  for (std::int32_t i = begin; i < end; ++i) {
    const std::int32_t j = i + 1 < end ? i + 1 : begin;
    const auto e = static_cast<std::size_t>(i - begin);
    ax_[e] = shape.x[i];
    ay_[e] = shape.y[i];
    bx_[e] = shape.x[j];
    by_[e] = shape.y[j];
  }
  largestBands_.Build(ax_.data(), ay_.data(), bx_.data(), by_.data(), edges, minY, maxY, stop_);
}

// The largest ring by area, with the rings inside it (its holes, and
// islands in them), which the pole keeps clear of.
LabelPlace LabelPlacer::InPolygon(const ShapeRecord& shape) {
  // Areas are compared in the record's frame, where none overflows.
  const PowerOfTwoFrame frame = FrameOf(shape);
  Part largest{0, 0};
  double largestArea = -1;
  for (std::int32_t p = 0; p < PartCountOf(shape); ++p) {
    const Part part = PartVertices(shape, p);
    const double area = std::fabs(DoubleArea(shape, part, frame));
    if (part.to > part.from && area > largestArea) {
      largest = part;
      largestArea = area;
    }
  }
  if (largestArea <= 0) return AlongLine(shape);  // no area: as a line
  rings_.assign(1, {largest.from, largest.to});
  const Box box = BoxOfVertices(shape, largest);
  const double minX = box.minX, maxX = box.maxX, minY = box.minY, maxY = box.maxY;
  // Each other ring is told by its first vertex, against the largest's
  // edges by bands: a look costs a few edges, not all of them.
  bool indexed = false;
  std::int64_t work = 0;
  for (std::int32_t p = 0; p < PartCountOf(shape); ++p) {
    const Part part = PartVertices(shape, p);
    if (part.to - part.from < 3 || part.from == largest.from) continue;
    const double px = shape.x[part.from];
    const double py = shape.y[part.from];
    if (px < minX || px > maxX || py < minY || py > maxY) continue;
    if (!indexed) {
      IndexLargest(shape, largest.from, largest.to, minY, maxY);
      indexed = true;
    }
    if (largestBands_.Inside(px, py, work)) rings_.push_back({part.from, part.to});
  }
  const double precision = frame.Out(
      kPolePrecision * std::max(frame.In(maxX) - frame.In(minX), frame.In(maxY) - frame.In(minY)));
  const PoleOfInaccessibility::Pole pole = pole_.Find(shape.x, shape.y, rings_, precision);
  return {pole.x, pole.y, MeanZ(shape, largest), 0};
}

}  // namespace dravik
