#include "convert/labels/PoleOfInaccessibility.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "convert/labels/PowerOfTwoFrame.h"
#include "convert/labels/SearchStop.h"

namespace dravik {
namespace {

constexpr double kSqrt2 = 1.4142135623730951;
// Limits that keep the grid's memory to a few times the edges: no side
// beyond this many cells, and cells no smaller than keep the lists to this
// many entries per edge, however long the edges.
constexpr std::int32_t kMaxGridSide = 4096;
constexpr double kEntriesPerEdge = 4;
// About this many edges to a cell: fewer cells to clear and to walk past,
// a few more edges in each look.
constexpr double kEdgesPerCell = 4;
// The quadtree starts from at most about this many cells, however long and
// thin the part's box.
constexpr double kMaxFirstCells = 4096;
constexpr std::int32_t kMaxFirstSide = 4096;
// The search looks at no more edges and cells than this, plus this many per
// edge, and then keeps the best place found: an ordinary part is searched
// through within a small share of it, while no part, however drawn, takes
// longer than a few times its edges' worth.
constexpr std::int64_t kWorkFloor = 1 << 17;
constexpr std::int64_t kWorkPerEdge = 12;
// How many cells the search makes between looks at the stop.
constexpr int kCellsBetweenStops = 1024;
// A search that finds no inside point at the precision asked tries again
// this many times, each time 16 times finer.
constexpr int kRefinements = 3;

using Cell = PoleOfInaccessibility::Cell;

// The best distance a point of the cell could have.
double BestOf(const Cell& cell) {
  return cell.distance + cell.half * kSqrt2;
}

// The order of the search's heap: the most promising cell first.
bool LessPromising(const Cell& a, const Cell& b) {
  return BestOf(a) < BestOf(b);
}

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
  const double slope = first != last ? (by - ay) / (bx - ax) : 0;
  // A little more either way against rounding at the cells' borders.
  const double margin = cell_ * 1e-6;
  for (std::int32_t c = first; c <= last; ++c) {
    double y0 = ay;
    double y1 = by;
    if (first != last) {
      const double x0 = std::max(ax, minX_ + c * cell_);
      const double x1 = std::min(bx, minX_ + (c + 1) * cell_);
      y0 = ay + (x0 - ax) * slope;
      y1 = ay + (x1 - ax) * slope;
    }
    const std::int32_t r0 = Row(std::min(y0, y1) - margin);
    const std::int32_t r1 = Row(std::max(y0, y1) + margin);
    for (std::int32_t r = r0; r <= r1; ++r) visit(r * columns_ + c);
  }
}

void PoleOfInaccessibility::BuildGrid(double minX, double minY, double maxX, double maxY) {
  const auto edges = static_cast<double>(ax_.size());
  const double width = maxX - minX;
  const double height = maxY - minY;
  double lengths = 0;  // of all the edges together, along the axes
  for (std::size_t e = 0; e < ax_.size(); ++e) {
    lengths += std::fabs(bx_[e] - ax_[e]) + std::fabs(by_[e] - ay_[e]);
  }
  // About kEdgesPerCell edges per cell, none of the sides beyond the limit.
  double cell = std::sqrt(kEdgesPerCell * width * height / edges);
  cell = std::max(
      {cell, width / kMaxGridSide, height / kMaxGridSide, lengths / (kEntriesPerEdge * edges)});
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
    StopEvery64K(e, stop_);
    ForEachCellOf(e, [this](std::int32_t c) { ++cellStart_[static_cast<std::size_t>(c) + 1]; });
  }
  for (std::size_t c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
  cellEdges_.resize(static_cast<std::size_t>(cellStart_[cells]));
  std::vector<std::int32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
  for (std::size_t e = 0; e < ax_.size(); ++e) {
    StopEvery64K(e, stop_);
    ForEachCellOf(e, [&](std::int32_t c) {
      cellEdges_[static_cast<std::size_t>(fill[static_cast<std::size_t>(c)]++)] =
          static_cast<std::int32_t>(e);
    });
  }

  FindEmptyRings();
  bands_.Build(ax_.data(), ay_.data(), bx_.data(), by_.data(), ax_.size(), minY, maxY, stop_);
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
    StopIfAsked(stop_);  // a row is up to 4096 cells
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
    StopIfAsked(stop_);  // a row is up to 4096 cells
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
    ++work_;
    const auto cell = static_cast<std::size_t>(r * columns_ + c);
    if (cellStart_[cell + 1] == cellStart_[cell]) return;
    // A cell no nearer than the nearest edge found holds no nearer one.
    const double x0 = minX_ + c * cell_, y0 = minY_ + r * cell_;
    const double dx = std::max({x0 - px, px - (x0 + cell_), 0.0});
    const double dy = std::max({y0 - py, py - (y0 + cell_), 0.0});
    if (dx * dx + dy * dy >= best) return;
    work_ += cellStart_[cell + 1] - cellStart_[cell];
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

double PoleOfInaccessibility::SignedDistance(double px, double py) const {
  const double distance = std::sqrt(SquaredDistanceToEdges(px, py));
  return bands_.Inside(px, py, work_) ? distance : -distance;
}

PoleOfInaccessibility::Pole PoleOfInaccessibility::Find(const double* x, const double* y,
                                                        const std::vector<Ring>& rings,
                                                        double precision) {
  ax_.clear();
  ay_.clear();
  bx_.clear();
  by_.clear();
  work_ = 0;
  // The search runs in the frame of the farthest coordinate: no square
  // overflows, and a part whose squares do not either gets the place it
  // would get without it.
  double extent = 0;
  Pole first;
  bool hasFirst = false;
  std::size_t vertices = 0;
  for (const Ring& ring : rings) {
    if (ring.end - ring.begin < 2) continue;
    vertices += static_cast<std::size_t>(ring.end - ring.begin);
    if (!hasFirst) {
      first = {x[ring.begin], y[ring.begin], 0};
      hasFirst = true;
    }
    for (std::int32_t i = ring.begin; i < ring.end; ++i) {
      extent = std::max({extent, std::fabs(x[i]), std::fabs(y[i])});
    }
  }
  const PowerOfTwoFrame frame(extent);
  ax_.reserve(vertices);
  ay_.reserve(vertices);
  bx_.reserve(vertices);
  by_.reserve(vertices);

  double minX = std::numeric_limits<double>::infinity(), minY = minX;
  double maxX = -minX, maxY = -minX;
  // The area's centroid, a good first guess.
  double area = 0, cx = 0, cy = 0;
  for (const Ring& ring : rings) {
    if (ring.end - ring.begin < 2) continue;
    const double firstX = frame.In(x[ring.begin]), firstY = frame.In(y[ring.begin]);
    for (std::int32_t i = ring.begin; i < ring.end; ++i) {
      StopEvery64K(static_cast<std::size_t>(i), stop_);
      const std::int32_t j = i + 1 < ring.end ? i + 1 : ring.begin;
      const double xi = frame.In(x[i]), yi = frame.In(y[i]);
      const double xj = frame.In(x[j]), yj = frame.In(y[j]);
      if (xi != xj || yi != yj) AddEdge(xi, yi, xj, yj);
      minX = std::min(minX, xi);
      minY = std::min(minY, yi);
      maxX = std::max(maxX, xi);
      maxY = std::max(maxY, yi);
      // About the ring's first vertex, so that far coordinates lose nothing.
      const double x0 = xi - firstX, y0 = yi - firstY;
      const double x1 = xj - firstX, y1 = yj - firstY;
      const double f = x0 * y1 - x1 * y0;
      area += f;
      cx += (x0 + x1) * f + 3 * firstX * f;
      cy += (y0 + y1) * f + 3 * firstY * f;
    }
  }
  if (ax_.empty()) return first;
  BuildGrid(minX, minY, maxX, maxY);
  const double width = maxX - minX;
  const double height = maxY - minY;
  const double side = std::max({std::min(width, height), std::sqrt(width * height / kMaxFirstCells),
                                std::max(width, height) / kMaxFirstSide});
  if (!(side > 0)) {
    return {first.x, first.y, frame.Out(SignedDistance(frame.In(first.x), frame.In(first.y)))};
  }
  precision = frame.In(precision);

  const std::int64_t budget = kWorkFloor + kWorkPerEdge * static_cast<std::int64_t>(ax_.size());
  std::int64_t cellsMade = 0;
  const auto makeCell = [&](double px, double py, double half) {
    if (++cellsMade % kCellsBetweenStops == 0) StopIfAsked(stop_);
    return Cell{px, py, half, SignedDistance(px, py)};
  };
  Cell best = makeCell(minX + width / 2, minY + height / 2, 0);
  if (area != 0) {
    const Cell centroid = makeCell(cx / (3 * area), cy / (3 * area), 0);
    if (centroid.distance > best.distance) best = centroid;
  }
  // Each try starts from the whole box again; only the precision differs.
  for (int attempt = 0; attempt <= kRefinements && work_ <= budget; ++attempt) {
    // A heap kept between searches: a long search needs no new memory.
    queue_.clear();
    const auto push = [this](const Cell& cell) {
      queue_.push_back(cell);
      std::push_heap(queue_.begin(), queue_.end(), LessPromising);
    };
    // Counted as well as summed: where the side is below the coordinates'
    // last digit, a sum would stand still.
    std::int32_t column = 0;
    for (double px = minX; (px < maxX || px == minX) && column <= kMaxFirstSide;
         px += side, ++column) {
      std::int32_t row = 0;
      for (double py = minY; (py < maxY || py == minY) && row <= kMaxFirstSide; py += side, ++row) {
        push(makeCell(px + side / 2, py + side / 2, side / 2));
      }
    }
    // Cells smaller than this split no more: the numbers hold no finer place.
    const double smallest =
        std::max({std::fabs(minX), std::fabs(maxX), std::fabs(minY), std::fabs(maxY)}) * 1e-12;
    while (!queue_.empty() && work_ <= budget) {
      std::pop_heap(queue_.begin(), queue_.end(), LessPromising);
      const Cell cell = queue_.back();
      queue_.pop_back();
      if (cell.distance > best.distance) best = cell;
      if (BestOf(cell) - best.distance <= precision || cell.half <= smallest) continue;
      const double half = cell.half / 2;
      push(makeCell(cell.x - half, cell.y - half, half));
      push(makeCell(cell.x + half, cell.y - half, half));
      push(makeCell(cell.x - half, cell.y + half, half));
      push(makeCell(cell.x + half, cell.y + half, half));
    }
    if (best.distance > 0) break;
    precision /= 16;
  }
  return {frame.Out(best.x), frame.Out(best.y), frame.Out(best.distance)};
}

}  // namespace dravik
