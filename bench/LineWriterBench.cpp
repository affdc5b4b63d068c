// The line output: plain lines through the buffered writer, and VERTEX
// entities built as a run builds them and handed to the DXF file a batch at
// a time, both into /dev/null so that only the program's own work is
// measured.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>

#include "dxf/DxfEntityText.h"
#include "dxf/DxfFile.h"
#include "rtl/TextBuffer.h"
#include "rtl/TextFileWriter.h"

namespace {

// Vertices in one hand-over, as many as a run's batch holds at most.
constexpr int kBatchVertices = 4096;

void BM_WriteLine(benchmark::State& state) {
  dravik::TextFileWriter out;
  out.Create("/dev/null");
  for (auto _ : state) out.WriteLine("    435123.45678");
  static_cast<void>(out.Close());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 18);
}
BENCHMARK(BM_WriteLine);

// One vertex a record on `layer`, type `shapeType`, from (x, y) on.
void WriteVertices(benchmark::State& state, std::string_view layer, int shapeType, double x,
                   double y, double z) {
  dravik::DxfFile dxf;
  dxf.OpenDxfFile("/dev/null");
  dravik::DxfEntityText text = dxf.NewEntityText();
  dravik::TextBuffer lines;
  int inBatch = 0;
  for (auto _ : state) {
    text.UseLayer(layer);
    text.Vertex(lines, shapeType, x, y, z);
    if (++inBatch == kBatchVertices) {
      dxf.WriteEntities(lines.View());
      lines.Clear();
      inBatch = 0;
    }
    x += 0.37;
    y -= 1.13;
  }
  dxf.WriteEntities(lines.View());
  static_cast<void>(dxf.CloseDxfFile());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_WriteVertex(benchmark::State& state) {
  WriteVertices(state, "lvl_Route 123", 3, 435123.456789, -3812345.123456, 0.0);
}
BENCHMARK(BM_WriteVertex);

void BM_WriteVertexBlankPaddedLayer(benchmark::State& state) {
  WriteVertices(state, "lvl_17                  ", 15, -54321.987654, 123456.5, 12.5);
}
BENCHMARK(BM_WriteVertexBlankPaddedLayer);

}  // namespace
