// The number text of a coordinate against what it is built from: to_chars
// with 18 significant digits, the reference path alone, and snprintf.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "dxf/DxfNumber.h"
#include "rtl/NumberFormat.h"
#include "tests/support/DeterministicRandom.h"

namespace {

// Coordinates as projected data holds them: both signs, two to twelve
// integer digits, half snapped to millimetres. Fixed seed, same every run.
std::vector<double> Coordinates() {
  std::vector<double> values(4096);
  dravik::test::DeterministicRandom random(12345);
  const double scales[] = {1e2, 1e5, 1e6, 1e7, 1e11};
  for (std::size_t i = 0; i < values.size(); ++i) {
    double v = random.Between(-1, 1) * scales[i % 5];
    values[i] = i % 2 == 0 ? std::round(v * 1000) / 1000 : v;
  }
  return values;
}

const std::vector<double>& Values() {
  static const std::vector<double> values = Coordinates();
  return values;
}

void BM_DxfNumberText(benchmark::State& state) {
  const auto& values = Values();
  char text[dravik::kMaxDxfNumberText];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(dravik::DxfNumberText(values[i++ & 4095], text));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DxfNumberText);

void BM_FormatDecimal(benchmark::State& state) {
  const auto& values = Values();
  char text[dravik::kMaxNumberText];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(dravik::FormatDecimal(values[i++ & 4095], 5, ".", text));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FormatDecimal);

void BM_ToChars18Digits(benchmark::State& state) {
  const auto& values = Values();
  char text[40];
  std::size_t i = 0;
  for (auto _ : state) {
    auto r = std::to_chars(text, text + sizeof text, values[i++ & 4095],
                           std::chars_format::scientific, 17);
    benchmark::DoNotOptimize(r.ptr);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ToChars18Digits);

void BM_Snprintf16_5f(benchmark::State& state) {
  const auto& values = Values();
  char text[400];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::snprintf(text, sizeof text, "%16.5f", values[i++ & 4095]));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Snprintf16_5f);

}  // namespace
