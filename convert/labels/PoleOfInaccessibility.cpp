#include "convert/labels/PoleOfInaccessibility.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

namespace dravik {
namespace {

constexpr double kSqrt2 = 1.4142135623730951;
// Limits that keep the grids' memory to a few times the edges.
constexpr std::int32_t kMaxGridSide = 4096;
constexpr std::int32_t kMaxRayBands = 4096;
// The quadtree starts from at most about this many cells, however long and
// thin the part's box.
constexpr double kMaxFirstCells = 4096;
// A search that finds no inside point at the precision asked tries again
// this many times, each time 16 times finer.
constexpr int kRefinements = 3;

struct Cell {
  double x;
  double y;
  double half;      // half the cell's side
  double distance;  // of its centre
  double best() const { return distance + half * kSqrt2; }
  bool operator<(const Cell& other) const { return best() < other.best(); }
};

double SquaredSegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  double dx = bx - ax;
  double dy = by - ay;
  double x = ax;
  double y = ay;
  if (dx != 0 || dy != 0) {
    const double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
    if (t > 1) {
      x = bx;
      y = by;
    } else if (t > 0) {
      x += dx * t;
      y += dy * t;
    }
  }
  dx = px - x;
  dy = py - y;
  return dx * dx + dy * dy;
}

// The whole part of `value` within 0 to count - 1: truncation is the floor
// of the positive values left, and costs no call.
std::int32_t Clamp(double value, std::int32_t count) {
  if (!(value > 0)) return 0;
  if (value >= count - 1) return count - 1;
  return static_cast<std::int32_t>(value);
}

}  // namespace

std::int32_t PoleOfInaccessibility::Column(double x) const {
  return Clamp((x - minX_) * perCell_, columns_);
}

std::int32_t PoleOfInaccessibility::Row(double y) const {
  return Clamp((y - minY_) * perCell_, rows_);
}

void PoleOfInaccessibility::AddEdge(double ax, double ay, double bx, double by) {
  ax_.push_back(ax);
  ay_.push_back(ay);
  bx_.push_back(bx);
  by_.push_back(by);
}

// Calls visit(cell) for each cell the edge passes through: column by
// column, the rows of the stretch of the edge within the column.
template <typename Visit>
void PoleOfInaccessibility::ForEachCellOf(std::size_t edge, Visit&& visit) const {
  double ax = ax_[edge], ay = ay_[edge], bx = bx_[edge], by = by_[edge];
  if (bx < ax) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  const std::int32_t first = Column(ax);
  const std::int32_t last = Column(bx);
  for (std::int32_t c = first; c <= last; ++c) {
    double y0 = ay;
    double y1 = by;
    if (first != last) {
      const double x0 = std::max(ax, minX_ + c * cell_);
      const double x1 = std::min(bx, minX_ + (c + 1) * cell_);
      const double slope = (by - ay) / (bx - ax);
      y0 = ay + (x0 - ax) * slope;
      y1 = ay + (x1 - ax) * slope;
    }
    // A little more either way against rounding at the cells' borders.
    const double margin = cell_ * 1e-6;
    const std::int32_t r0 = Row(std::min(y0, y1) - margin);
    const std::int32_t r1 = Row(std::max(y0, y1) + margin);
    for (std::int32_t r = r0; r <= r1; ++r) visit(r * columns_ + c);
  }
}

void PoleOfInaccessibility::BuildGrid(double minX, double minY, double maxX, double maxY) {
  const auto edges = static_cast<double>(ax_.size());
  const double width = maxX - minX;
  const double height = maxY - minY;
  // About one cell per edge, none of the sides beyond the limit.
  double cell = std::sqrt(width * height / edges);
  cell = std::max({cell, width / kMaxGridSide, height / kMaxGridSide});
  if (!(cell > 0)) cell = std::max(width, height);
  if (!(cell > 0)) cell = 1;
  minX_ = minX;
  minY_ = minY;
  cell_ = cell;
  perCell_ = 1 / cell;
  columns_ = std::clamp(static_cast<std::int32_t>(width / cell) + 1, 1, kMaxGridSide);
  rows_ = std::clamp(static_cast<std::int32_t>(height / cell) + 1, 1, kMaxGridSide);
  const std::size_t cells = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);

  // Counted, then filled: one block for all the cells' lists.
  cellStart_.assign(cells + 1, 0);
  for (std::size_t e = 0; e < ax_.size(); ++e) {
    ForEachCellOf(e, [this](std::int32_t c) { ++cellStart_[static_cast<std::size_t>(c) + 1]; });
  }
  for (std::size_t c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
  cellEdges_.resize(static_cast<std::size_t>(cellStart_[cells]));
  std::vector<std::int32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
  for (std::size_t e = 0; e < ax_.size(); ++e) {
    ForEachCellOf(e, [&](std::int32_t c) {
      cellEdges_[static_cast<std::size_t>(fill[static_cast<std::size_t>(c)]++)] =
          static_cast<std::int32_t>(e);
    });
  }

  FindEmptyRings();

  // The bands of the ray: an edge is listed in each band its height meets.
  const std::int32_t bands = std::clamp(static_cast<std::int32_t>(edges / 2), 1, kMaxRayBands);
  const double band = height > 0 ? height / bands : 1;
  const auto bandOf = [&](double y) { return Clamp((y - minY) / band, bands); };
  rowStart_.assign(static_cast<std::size_t>(bands) + 1, 0);
  for (std::size_t e = 0; e < ax_.size(); ++e) {
    const std::int32_t b0 = bandOf(std::min(ay_[e], by_[e]));
    const std::int32_t b1 = bandOf(std::max(ay_[e], by_[e]));
    for (std::int32_t b = b0; b <= b1; ++b) ++rowStart_[static_cast<std::size_t>(b) + 1];
  }
  for (std::size_t b = 0; b < static_cast<std::size_t>(bands); ++b)
    rowStart_[b + 1] += rowStart_[b];
  rowEdges_.resize(static_cast<std::size_t>(rowStart_.back()));
  fill.assign(rowStart_.begin(), rowStart_.end() - 1);
  for (std::size_t e = 0; e < ax_.size(); ++e) {
    const std::int32_t b0 = bandOf(std::min(ay_[e], by_[e]));
    const std::int32_t b1 = bandOf(std::max(ay_[e], by_[e]));
    for (std::int32_t b = b0; b <= b1; ++b) {
      rowEdges_[static_cast<std::size_t>(fill[static_cast<std::size_t>(b)]++)] =
          static_cast<std::int32_t>(e);
    }
  }
  perBand_ = 1 / band;
  bands_ = bands;
}

// Two passes over the grid, forwards and backwards, each taking the least
// distance of the neighbours already passed plus one.
void PoleOfInaccessibility::FindEmptyRings() {
  const std::int32_t far = columns_ + rows_;
  emptyRings_.assign(cellStart_.size() - 1, far);
  const auto at = [this](std::int32_t c, std::int32_t r) -> std::int32_t& {
    return emptyRings_[static_cast<std::size_t>(r * columns_ + c)];
  };
  const auto hasEdges = [this](std::int32_t c, std::int32_t r) {
    const auto cell = static_cast<std::size_t>(r * columns_ + c);
    return cellStart_[cell + 1] > cellStart_[cell];
  };
  const auto takeFrom = [&](std::int32_t c, std::int32_t r, std::int32_t nc, std::int32_t nr) {
    if (nc >= 0 && nc < columns_ && nr >= 0 && nr < rows_)
      at(c, r) = std::min(at(c, r), at(nc, nr) + 1);
  };
  for (std::int32_t r = 0; r < rows_; ++r) {
    for (std::int32_t c = 0; c < columns_; ++c) {
      if (hasEdges(c, r)) {
        at(c, r) = 0;
        continue;
      }
      takeFrom(c, r, c - 1, r);
      takeFrom(c, r, c - 1, r - 1);
      takeFrom(c, r, c, r - 1);
      takeFrom(c, r, c + 1, r - 1);
    }
  }
  for (std::int32_t r = rows_ - 1; r >= 0; --r) {
    for (std::int32_t c = columns_ - 1; c >= 0; --c) {
      takeFrom(c, r, c + 1, r);
      takeFrom(c, r, c + 1, r + 1);
      takeFrom(c, r, c, r + 1);
      takeFrom(c, r, c - 1, r + 1);
    }
  }
}

// Ring by ring of cells about the point's, from the first that may hold an
// edge, until no edge farther out can
// be nearer than the nearest found.
double PoleOfInaccessibility::SquaredDistanceToEdges(double px, double py) const {
  const std::int32_t cx = Column(px);
  const std::int32_t cy = Row(py);
  double best = std::numeric_limits<double>::infinity();
  const auto look = [&](std::int32_t c, std::int32_t r) {
    const auto cell = static_cast<std::size_t>(r * columns_ + c);
    if (cellStart_[cell + 1] == cellStart_[cell]) return;
    // A cell no nearer than the nearest edge found holds no nearer one.
    const double x0 = minX_ + c * cell_, y0 = minY_ + r * cell_;
    const double dx = std::max({x0 - px, px - (x0 + cell_), 0.0});
    const double dy = std::max({y0 - py, py - (y0 + cell_), 0.0});
    if (dx * dx + dy * dy >= best) return;
    for (std::int32_t i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i) {
      const auto e = static_cast<std::size_t>(cellEdges_[static_cast<std::size_t>(i)]);
      best = std::min(best, SquaredSegmentDistance(px, py, ax_[e], ay_[e], bx_[e], by_[e]));
    }
  };
  const std::int32_t maxRing = std::max(columns_, rows_);
  const std::int32_t firstRing = emptyRings_[static_cast<std::size_t>(cy * columns_ + cx)];
  for (std::int32_t ring = firstRing; ring <= maxRing; ++ring) {
    // Any edge in a farther ring is at least this far (a ring's margin kept
    // for the cells' borders).
    const double reach = (ring - 1) * cell_;
    if (ring > 1 && best <= reach * reach) break;
    const std::int32_t c0 = cx - ring, c1 = cx + ring, r0 = cy - ring, r1 = cy + ring;
    for (std::int32_t c = std::max(c0, 0); c <= std::min(c1, columns_ - 1); ++c) {
      if (r0 >= 0) look(c, r0);
      if (r1 < rows_ && r1 != r0) look(c, r1);
    }
    for (std::int32_t r = std::max(r0 + 1, 0); r <= std::min(r1 - 1, rows_ - 1); ++r) {
      if (c0 >= 0) look(c0, r);
      if (c1 < columns_ && c1 != c0) look(c1, r);
    }
  }
  return best;
}

// Even-odd: the edges that a ray from the point to the right crosses.
bool PoleOfInaccessibility::Inside(double px, double py) const {
  const auto band = static_cast<std::size_t>(Clamp((py - minY_) * perBand_, bands_));
  bool inside = false;
  for (std::int32_t i = rowStart_[band]; i < rowStart_[band + 1]; ++i) {
    const auto e = static_cast<std::size_t>(rowEdges_[static_cast<std::size_t>(i)]);
    const double ay = ay_[e], by = by_[e];
    if ((ay > py) != (by > py) && px < (bx_[e] - ax_[e]) * (py - ay) / (by - ay) + ax_[e]) {
      inside = !inside;
    }
  }
  return inside;
}

double PoleOfInaccessibility::SignedDistance(double px, double py) const {
  if (ax_.empty()) return 0;
  const double distance = std::sqrt(SquaredDistanceToEdges(px, py));
  return Inside(px, py) ? distance : -distance;
}

PoleOfInaccessibility::Pole PoleOfInaccessibility::Find(const double* x, const double* y,
                                                        const std::vector<Ring>& rings,
                                                        double precision) {
  ax_.clear();
  ay_.clear();
  bx_.clear();
  by_.clear();
  double minX = std::numeric_limits<double>::infinity(), minY = minX;
  double maxX = -minX, maxY = -minX;
  // The area's centroid, a good first guess.
  double area = 0, cx = 0, cy = 0;
  Pole first;
  bool hasFirst = false;
  for (const Ring& ring : rings) {
    if (ring.end - ring.begin < 2) continue;
    if (!hasFirst) {
      first = {x[ring.begin], y[ring.begin], 0};
      hasFirst = true;
    }
    for (std::int32_t i = ring.begin; i < ring.end; ++i) {
      const std::int32_t j = i + 1 < ring.end ? i + 1 : ring.begin;
      if (x[i] != x[j] || y[i] != y[j]) AddEdge(x[i], y[i], x[j], y[j]);
      minX = std::min(minX, x[i]);
      minY = std::min(minY, y[i]);
      maxX = std::max(maxX, x[i]);
      maxY = std::max(maxY, y[i]);
      // About the ring's first vertex, so that far coordinates lose nothing.
      const double x0 = x[i] - x[ring.begin], y0 = y[i] - y[ring.begin];
      const double x1 = x[j] - x[ring.begin], y1 = y[j] - y[ring.begin];
      const double f = x0 * y1 - x1 * y0;
      area += f;
      cx += (x0 + x1) * f + 3 * x[ring.begin] * f;
      cy += (y0 + y1) * f + 3 * y[ring.begin] * f;
    }
  }
  if (ax_.empty()) return first;
  BuildGrid(minX, minY, maxX, maxY);
  const double width = maxX - minX;
  const double height = maxY - minY;
  const double side = std::max(std::min(width, height), std::sqrt(width * height / kMaxFirstCells));
  if (!(side > 0)) return {first.x, first.y, SignedDistance(first.x, first.y)};

  const auto makeCell = [this](double px, double py, double half) {
    return Cell{px, py, half, SignedDistance(px, py)};
  };
  Cell best = makeCell(minX + width / 2, minY + height / 2, 0);
  if (area != 0) {
    const Cell centroid = makeCell(cx / (3 * area), cy / (3 * area), 0);
    if (centroid.distance > best.distance) best = centroid;
  }
  // Each try starts from the whole box again; only the precision differs.
  for (int attempt = 0; attempt <= kRefinements; ++attempt) {
    std::priority_queue<Cell> queue;
    for (double px = minX; px < maxX || px == minX; px += side) {
      for (double py = minY; py < maxY || py == minY; py += side) {
        queue.push(makeCell(px + side / 2, py + side / 2, side / 2));
      }
    }
    // Cells smaller than this split no more: the numbers hold no finer place.
    const double smallest =
        std::max({std::fabs(minX), std::fabs(maxX), std::fabs(minY), std::fabs(maxY)}) * 1e-12;
    while (!queue.empty()) {
      const Cell cell = queue.top();
      queue.pop();
      if (cell.distance > best.distance) best = cell;
      if (cell.best() - best.distance <= precision || cell.half <= smallest) continue;
      const double half = cell.half / 2;
      queue.push(makeCell(cell.x - half, cell.y - half, half));
      queue.push(makeCell(cell.x + half, cell.y - half, half));
      queue.push(makeCell(cell.x - half, cell.y + half, half));
      queue.push(makeCell(cell.x + half, cell.y + half, half));
    }
    if (best.distance > 0) break;
    precision /= 16;
  }
  return {best.x, best.y, best.distance};
}

}  // namespace dravik
