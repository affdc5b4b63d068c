// The interior point of polygons as a label is placed in them: an ordinary
// part of 10,000 vertices (a wavy ring, concave everywhere along its edge,
// with a hole), and the parts that once had no bound: far coordinates whose
// squares overflow, slivers a thousand million times longer than high, a
// star of long edges, 1,000,000 vertices in 100,000 holes. Each case names
// its bound in its label. The last times how long a stop takes to end the
// label of a part of 2,000,000 vertices, from the moment it is asked for.
#include <benchmark/benchmark.h>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "convert/ConversionCancelled.h"
#include "convert/labels/LabelPlace.h"

namespace {

class Polygon {
 public:
  // A closed ring of `n` vertices about (cx, cy): radius r waving by `wave`
  // of itself `waves` times round, squeezed to `squeeze` of its height;
  // `direction` -1 is clockwise (an outer ring), 1 a hole.
  void AddRing(int n, double cx, double cy, double r, double wave, int direction,
               double squeeze = 1, int waves = 40) {
    starts_.push_back(static_cast<int>(x_.size()));
    for (int i = 0; i <= n; ++i) {
      const double a = direction * 2 * std::numbers::pi * (i % n) / n;
      const double radius = r * (1 + wave * std::sin(waves * a));
      x_.push_back(cx + radius * std::cos(a));
      y_.push_back(cy + squeeze * radius * std::sin(a));
      z_.push_back(0);
    }
  }
  void AddBox(double x0, double y0, double x1, double y1) {
    starts_.push_back(static_cast<int>(x_.size()));
    for (const auto& [x, y] : {std::pair{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}}) {
      x_.push_back(x);
      y_.push_back(y);
      z_.push_back(0);
    }
  }
  dravik::ShapeRecord Shape() const {
    return {static_cast<std::int32_t>(x_.size()),
            static_cast<std::int32_t>(starts_.size()),
            starts_.data(),
            x_.data(),
            y_.data(),
            z_.data()};
  }
  std::string Label(const std::string& bound) const {
    return std::to_string(x_.size()) + " vertices, at most " + bound;
  }

 private:
  std::vector<double> x_, y_, z_;
  std::vector<int> starts_;
};

void Place(benchmark::State& state, const Polygon& polygon, const std::string& bound) {
  dravik::LabelPlacer placer;
  const dravik::ShapeRecord shape = polygon.Shape();
  for (auto _ : state) benchmark::DoNotOptimize(placer.InPolygon(shape));
  state.SetLabel(polygon.Label(bound));
}

void BM_PolygonLabelOf10000Vertices(benchmark::State& state) {
  Polygon polygon;
  polygon.AddRing(8999, 500000, 4000000, 1000, 0.1, -1);
  polygon.AddRing(999, 500000, 4000000, 200, 0.05, 1);
  Place(state, polygon, "2 ms");
}
BENCHMARK(BM_PolygonLabelOf10000Vertices)->Unit(benchmark::kMillisecond);

// Squares of 1e200 overflow a double.
void BM_PolygonLabelFarOut(benchmark::State& state) {
  Polygon polygon;
  polygon.AddRing(8999, 0, 0, 1e200, 0.1, -1);
  polygon.AddRing(999, 0, 0, 2e199, 0.05, 1);
  Place(state, polygon, "2 ms");
}
BENCHMARK(BM_PolygonLabelFarOut)->Unit(benchmark::kMillisecond);

void BM_PolygonLabelSliver1000By1e8(benchmark::State& state) {
  Polygon polygon;
  polygon.AddBox(0, 0, 1000, 1e-8);
  Place(state, polygon, "2 ms");
}
BENCHMARK(BM_PolygonLabelSliver1000By1e8)->Unit(benchmark::kMillisecond);

void BM_PolygonLabelSliver1000By1e9(benchmark::State& state) {
  Polygon polygon;
  polygon.AddBox(500000, 4000000, 501000, 4000000 + 1e-9);
  Place(state, polygon, "2 ms");
}
BENCHMARK(BM_PolygonLabelSliver1000By1e9)->Unit(benchmark::kMillisecond);

// A wavy ring of 10,000 vertices, 2000 long and 2e-9 high: concave all along.
void BM_PolygonLabelWavySliver(benchmark::State& state) {
  Polygon polygon;
  polygon.AddRing(9999, 0, 0, 1000, 0.1, -1, 1e-12);
  Place(state, polygon, "2 ms");
}
BENCHMARK(BM_PolygonLabelWavySliver)->Unit(benchmark::kMillisecond);

// 10,000 vertices, every other one at the centre: each edge crosses the
// whole part.
void BM_PolygonLabelStar(benchmark::State& state) {
  Polygon polygon;
  polygon.AddRing(9999, 0, 0, 1000, 0.999, -1, 1, 5000);
  Place(state, polygon, "2 ms");
}
BENCHMARK(BM_PolygonLabelStar)->Unit(benchmark::kMillisecond);

// A ring of 100,000 vertices holding 100,000 holes of 9 vertices each.
void BM_PolygonLabelOf100000Holes(benchmark::State& state) {
  Polygon polygon;
  polygon.AddRing(99999, 0, 0, 1000, 0.01, -1);
  for (int i = 0; i < 100000; ++i) {
    const double x = -600 + 1200.0 * (i % 316) / 316;
    const double y = -600 + 1200.0 * (i / 316) / 316;
    polygon.AddRing(8, x, y, 1, 0, 1);
  }
  Place(state, polygon, "1000 ms");
}
BENCHMARK(BM_PolygonLabelOf100000Holes)->Unit(benchmark::kMillisecond);

// A wavy ring of 2,000,000 vertices.
Polygon TwoMillionVertices() {
  Polygon polygon;
  polygon.AddRing(1999999, 0, 0, 1000, 0.1, -1);
  return polygon;
}

void BM_PolygonLabelOf2MVertices(benchmark::State& state) {
  Place(state, TwoMillionVertices(), "400 ms");
}
BENCHMARK(BM_PolygonLabelOf2MVertices)->Unit(benchmark::kMillisecond);

double Milliseconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The time from a stop to the end of the label of the ring of 2,000,000
// vertices, the stop coming at another moment of the search each time (a
// tenth of the whole further on): wall time, and the CPU time of the
// searching thread, which a loaded machine does not stretch.
void BM_PolygonLabelStopOf2MVertices(benchmark::State& state) {
  const Polygon polygon = TwoMillionVertices();
  const dravik::ShapeRecord shape = polygon.Shape();
  const double wholeStart = Milliseconds(CLOCK_MONOTONIC);
  dravik::LabelPlacer().InPolygon(shape);
  const double whole = Milliseconds(CLOCK_MONOTONIC) - wholeStart;
  clockid_t searching{};
  pthread_getcpuclockid(pthread_self(), &searching);
  std::vector<double> wall, cpu;
  for (auto _ : state) {
    std::atomic<bool> stop{false};
    dravik::LabelPlacer placer(&stop);
    double askedWall = 0, askedCpu = 0;
    const double wait = whole * static_cast<double>(wall.size() % 10) / 10;
    std::thread stopper([&] {
      std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(wait));
      askedCpu = Milliseconds(searching);
      askedWall = Milliseconds(CLOCK_MONOTONIC);
      stop = true;
    });
    try {
      for (;;) placer.InPolygon(shape);
    } catch (const dravik::EConversionCancelled&) {
    }
    const double endedWall = Milliseconds(CLOCK_MONOTONIC);
    const double endedCpu = Milliseconds(CLOCK_THREAD_CPUTIME_ID);
    stopper.join();
    wall.push_back(endedWall - askedWall);
    cpu.push_back(endedCpu - askedCpu);
    state.SetIterationTime(wall.back() / 1e3);
  }
  state.counters["wall_median_ms"] = Median(wall);
  state.counters["wall_longest_ms"] = *std::max_element(wall.begin(), wall.end());
  state.counters["cpu_median_ms"] = Median(cpu);
  state.counters["cpu_longest_ms"] = *std::max_element(cpu.begin(), cpu.end());
  state.SetLabel(polygon.Label("100 ms from the stop"));
}
BENCHMARK(BM_PolygonLabelStopOf2MVertices)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

}  // namespace
