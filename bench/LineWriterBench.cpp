// The line output: plain lines through the buffered writer, and whole
// VERTEX entities through the DXF file, both into /dev/null so that only
// the program's own work is measured.
#include <benchmark/benchmark.h>

#include "dxf/DxfFile.h"
#include "rtl/TextFileWriter.h"

namespace {

void BM_WriteLine(benchmark::State& state) {
  dravik::TextFileWriter out;
  out.Create("/dev/null");
  for (auto _ : state) out.WriteLine("    435123.45678");
  static_cast<void>(out.Close());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 18);
}
BENCHMARK(BM_WriteLine);

void BM_WriteVertex(benchmark::State& state) {
  dravik::DxfFile dxf;
  dxf.OpenDxfFile("/dev/null");
  double x = 435123.456789;
  double y = -3812345.123456;
  for (auto _ : state) {
    dxf.WriteVertex("lvl_Route 123", 3, x, y, 0.0);
    x += 0.37;
    y -= 1.13;
  }
  static_cast<void>(dxf.CloseDxfFile());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_WriteVertex);

void BM_WriteVertexBlankPaddedLayer(benchmark::State& state) {
  dravik::DxfFile dxf;
  dxf.OpenDxfFile("/dev/null");
  double x = -54321.987654;
  double y = 123456.5;
  for (auto _ : state) {
    dxf.WriteVertex("lvl_17                  ", 15, x, y, 12.5);
    x += 0.37;
    y -= 1.13;
  }
  static_cast<void>(dxf.CloseDxfFile());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_WriteVertexBlankPaddedLayer);

}  // namespace
