// Converting and formatting the trace lines of a 2000 x 1500 picture of
// random colours, into a file: the program's conversion and formatter
// against a plain port that calls fprintf for every pixel.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "grid/OpenCommand.h"
#include "grid/RgbToLab.h"
#include "grid/TraceFile.h"
#include "platform/Bitmap.h"

namespace {

using namespace fillfront;

constexpr int kW = 2000;
constexpr int kH = 1500;

// Built on the first call and then shared, so both benchmarks convert the same colours and neither
// makes the picture inside its timed loop.
const Bitmap& RandomPicture() {
  static const Bitmap picture = [] {
    Bitmap b(kW, kH);
    std::mt19937 rng(7);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) b.SetPixel(x, y, rng() & 0xFFFFFF);
    return b;
  }();
  return picture;
}

// Both benchmarks write here, each pass replacing the last one's file, so two runs at once would
// disturb each other.
std::string OutPath() { return "/tmp/fillfront-trace-bench.txt"; }

void PlainPort(benchmark::State& state) {
  const Bitmap& picture = RandomPicture();
  // Allocated before the timed loop; each pass overwrites the same cells.
  auto grid = Grid::Build(kW, kH);
  for (auto _ : state) {
    FILE* f = std::fopen(OutPath().c_str(), "w");
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const TColor c = picture.Pixel(x, y);
        Inpaint& cell = (*grid)(x, y);
        RgbToLab(cell, RedOf(c), GreenOf(c), BlueOf(c));
        std::fprintf(f, " (%d , %d)_b = %f  ,  %f  ,  %f  \r\n", x, y, cell.L, cell.A, cell.B);
      }
    // Inside the loop, so writing out what stdio still buffers is timed too.
    std::fclose(f);
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}

void Program(benchmark::State& state) {
  Workspace ws;
  Picture p;
  p.kind = PictureKind::Bitmap;
  p.pixels = RandomPicture();
  // The picture and the grid are set up before timing starts, as in PlainPort.
  ws.Image1.SetPicture(std::move(p));
  ws.grid = Grid::Build(kW, kH);
  for (auto _ : state) {
    TraceFile trace;
    trace.Open(OutPath());
    ConvertPixels(ws, &trace);
    trace.Close();
  }
  // Counts pixels: 2 passes of 3,000,000 make 6,000,000 items.
  state.SetItemsProcessed(state.iterations() * kW * kH);
}

BENCHMARK(PlainPort)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Program)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
