// Which points a set of edges encloses, by the even-odd rule: a ray from the
// point to the right crosses the edges an odd number of times. The edges are
// listed by bands of height, so that a ray looks at the edges of its own
// band only.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace dravik {

class EvenOddBands {
 public:
  // Lists edge i, from (ax[i], ay[i]) to (bx[i], by[i]), for each i below
  // `count`, in the bands of heights minY to maxY that it meets. The arrays
  // must outlive the lists. Raises EConversionCancelled once `stop` (when
  // not null) is set.
  void Build(const double* ax, const double* ay, const double* bx, const double* by,
             std::size_t count, double minY, double maxY, const std::atomic<bool>* stop);

  // Whether the edges enclose (px, py); `work` grows by the edges looked at.
  bool Inside(double px, double py, std::int64_t& work) const;

 private:
  std::int32_t BandOf(double y) const;

  const double *ax_ = nullptr, *ay_ = nullptr, *bx_ = nullptr, *by_ = nullptr;
  double minY_ = 0;
  double perBand_ = 1;  // bands per unit of height
  std::int32_t bands_ = 1;
  // Band b lists its edges in edges_ from start_[b] to start_[b + 1].
  std::vector<std::int32_t> start_;
  std::vector<std::int32_t> edges_;
};

}  // namespace dravik
