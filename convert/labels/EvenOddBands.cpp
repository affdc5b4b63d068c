#include "convert/labels/EvenOddBands.h"

#include <algorithm>
#include <cmath>

#include "convert/labels/SearchStop.h"

namespace dravik {
namespace {

// About two edges per band for short edges, never more bands than this.
constexpr std::int32_t kMaxBands = 4096;
// Tall edges are listed in many bands: the bands are made no thinner than
// keeps the lists to this many entries per edge, however the edges run.
constexpr double kEntriesPerEdge = 8;

}  // namespace

std::int32_t EvenOddBands::BandOf(double y) const {
  const double band = (y - minY_) * perBand_;
  if (!(band > 0)) return 0;
  if (band >= bands_ - 1) return bands_ - 1;
  return static_cast<std::int32_t>(band);
}

void EvenOddBands::Build(const double* ax, const double* ay, const double* bx, const double* by,
                         std::size_t count, double minY, double maxY,
                         const std::atomic<bool>* stop) {
  ax_ = ax;
  ay_ = ay;
  bx_ = bx;
  by_ = by;
  const auto edges = static_cast<double>(count);
  const double height = maxY - minY;
  double heights = 0;  // of all the edges together
  for (std::size_t e = 0; e < count; ++e) heights += std::fabs(by[e] - ay[e]);
  double bands = std::clamp(edges / 2, 1.0, double{kMaxBands});
  if (heights > 0)
    bands = std::min(bands, std::max(1.0, kEntriesPerEdge * edges * height / heights));
  bands_ = static_cast<std::int32_t>(bands);
  const double band = height > 0 ? height / bands_ : 1;
  minY_ = minY;
  perBand_ = 1 / band;

  // Counted, then filled: one block for all the bands' lists.
  start_.assign(static_cast<std::size_t>(bands_) + 1, 0);
  for (std::size_t e = 0; e < count; ++e) {
    StopEvery64K(e, stop);
    const std::int32_t b0 = BandOf(std::min(ay[e], by[e]));
    const std::int32_t b1 = BandOf(std::max(ay[e], by[e]));
    for (std::int32_t b = b0; b <= b1; ++b) ++start_[static_cast<std::size_t>(b) + 1];
  }
  for (std::size_t b = 0; b < static_cast<std::size_t>(bands_); ++b) start_[b + 1] += start_[b];
  edges_.resize(static_cast<std::size_t>(start_.back()));
  std::vector<std::int32_t> fill(start_.begin(), start_.end() - 1);
  for (std::size_t e = 0; e < count; ++e) {
    StopEvery64K(e, stop);
    const std::int32_t b0 = BandOf(std::min(ay[e], by[e]));
    const std::int32_t b1 = BandOf(std::max(ay[e], by[e]));
    for (std::int32_t b = b0; b <= b1; ++b) {
      edges_[static_cast<std::size_t>(fill[static_cast<std::size_t>(b)]++)] =
          static_cast<std::int32_t>(e);
    }
  }
}

bool EvenOddBands::Inside(double px, double py, std::int64_t& work) const {
  const auto band = static_cast<std::size_t>(BandOf(py));
  bool inside = false;
  work += start_[band + 1] - start_[band];
  for (std::int32_t i = start_[band]; i < start_[band + 1]; ++i) {
    const auto e = static_cast<std::size_t>(edges_[static_cast<std::size_t>(i)]);
    const double ay = ay_[e], by = by_[e];
    if ((ay > py) != (by > py) && px < (bx_[e] - ax_[e]) * (py - ay) / (by - ay) + ax_[e]) {
      inside = !inside;
    }
  }
  return inside;
}

}  // namespace dravik
