// The interior point of a polygon part of 10,000 vertices: a wavy ring
// (concave everywhere along its edge) with a hole, as a label is placed in
// it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "convert/labels/LabelPlace.h"

namespace {

void BM_PolygonLabelOf10000Vertices(benchmark::State& state) {
  constexpr int kOuter = 9000;
  constexpr int kHole = 1000;
  std::vector<double> x, y, z;
  const auto ring = [&](int n, double radius, double wave, int direction) {
    for (int i = 0; i <= n; ++i) {
      const double a = direction * 2 * std::numbers::pi * (i % n) / n;
      const double r = radius * (1 + wave * std::sin(40 * a));
      x.push_back(500000 + r * std::cos(a));
      y.push_back(4000000 + r * std::sin(a));
      z.push_back(0);
    }
  };
  ring(kOuter - 1, 1000, 0.1, -1);
  ring(kHole - 1, 200, 0.05, 1);
  const std::vector<int> starts = {0, kOuter};
  const dravik::ShapeRecord shape{
      static_cast<std::int32_t>(x.size()), 2, starts.data(), x.data(), y.data(), z.data()};
  dravik::LabelPlacer placer;
  for (auto _ : state) benchmark::DoNotOptimize(placer.InPolygon(shape));
  state.SetLabel(std::to_string(x.size()) + " vertices");
}
BENCHMARK(BM_PolygonLabelOf10000Vertices)->Unit(benchmark::kMillisecond);

}  // namespace
