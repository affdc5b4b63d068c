// The pole of inaccessibility of a polygon with holes: the interior point
// farthest from its edges, found to a given precision by the quadtree
// search of Mapbox's polylabel (a cell is split while the best distance a
// point in it could have beats the best found by more than the precision).
//
// Each distance is taken through a grid of the edges, so that a part of ten
// thousand vertices costs a few edges per look instead of all of them. The
// buffers are kept between calls: a run finds one pole per record.
//
// Time and memory are bounded for any part: the coordinates are scaled into
// a frame where no square overflows, the grid, the bands and the first cells
// of the search are capped, and the search looks at a number of edges and
// cells bounded by the edges' count, keeping the best place found when it
// reaches it.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "convert/labels/EvenOddBands.h"

namespace dravik {

class PoleOfInaccessibility {
 public:
  // A search that `stop` (when not null) ends with EConversionCancelled
  // once it is set.
  explicit PoleOfInaccessibility(const std::atomic<bool>* stop = nullptr) : stop_(stop) {}

  // A ring: vertices `begin` to `end` (excluded) of the arrays handed to
  // Find, closed from the last back to the first.
  struct Ring {
    std::int32_t begin = 0;
    std::int32_t end = 0;
  };

  struct Pole {
    double x = 0;
    double y = 0;
    double distance = 0;  // to the nearest edge; negative outside
  };

  // The point of the area that `rings` enclose (even-odd: a ring inside
  // another is a hole, one inside a hole an island) farthest from every
  // edge, within `precision` of the farthest. Rings without an edge are
  // left out; without any, the first vertex (or 0,0 without one).
  Pole Find(const double* x, const double* y, const std::vector<Ring>& rings, double precision);

  // A square of the search, in the scaled frame.
  struct Cell {
    double x;
    double y;
    double half;      // half the cell's side
    double distance;  // of its centre
  };

 private:
  // The signed distance of (px, py), in the scaled frame, to the rings of
  // the search: positive inside, negative outside.
  double SignedDistance(double px, double py) const;
  void BuildGrid(double minX, double minY, double maxX, double maxY);
  void FindEmptyRings();
  void AddEdge(double ax, double ay, double bx, double by);
  template <typename Visit>
  void ForEachCellOf(std::size_t edge, Visit&& visit) const;
  double SquaredDistanceToEdges(double px, double py) const;
  std::int32_t Column(double x) const;
  std::int32_t Row(double y) const;

  const std::atomic<bool>* stop_;
  // Edges and cells looked at in this search so far.
  mutable std::int64_t work_ = 0;
  // The edges, each from (ax, ay) to (bx, by), in the scaled frame.
  std::vector<double> ax_, ay_, bx_, by_;
  // The grid: cell (c, r) lists the edges that pass through it in
  // cellEdges_ from cellStart_[r * columns_ + c] on.
  double minX_ = 0, minY_ = 0, cell_ = 1, perCell_ = 1;
  std::int32_t columns_ = 1, rows_ = 1;
  std::vector<std::int32_t> cellStart_;
  std::vector<std::int32_t> cellEdges_;
  // For each cell, how many rings of cells about it hold no edge (the
  // chessboard distance to the nearest cell that holds one): a look from a
  // point deep inside starts there instead of at its own cell.
  std::vector<std::int32_t> emptyRings_;
  // The edges by bands of height, for the ray that tells inside from
  // outside.
  EvenOddBands bands_;
  // The cells still to look into, as a heap.
  std::vector<Cell> queue_;
};

}  // namespace dravik
