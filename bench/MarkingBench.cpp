// Region removal on a 4000 x 3000 picture whose outline crosses every row
// many times (vertical red lines every 20 columns: 200 crossings a row),
// against a plain port that reads pixel by pixel and counts the red pixels
// ahead by scanning the rest of the row at every crossing.
#include <benchmark/benchmark.h>

#include "marking/RegionRemoval.h"

namespace {

using namespace fillfront;

constexpr int kW = 4000;
constexpr int kH = 3000;

const Bitmap& Picture() {
  static const Bitmap picture = [] {
    Bitmap b(kW, kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) b.SetPixel(x, y, x % 20 == 0 ? kRed : RGB(x % 251, y % 241, 9));
    return b;
  }();
  return picture;
}

// The removal as a plain port writes it: pixel reads through the bitmap's
// checked accessors and a rescan of the row for red ahead.
void PlainRemoval(const Bitmap& src, Bitmap& dst, int w, int h) {
  bool onRun = false, inside = false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool p = src.Pixel(x, y) == kRed;
      const bool n = src.Pixel(x + 1, y) == kRed && x + 1 < w;
      auto redAhead = [&] {
        int count = 0;
        for (int k = x + 1; k < w; ++k) count += src.Pixel(k, y) == kRed;
        return count;
      };
      if (inside) {
        if (p) {
          inside = false;
          dst.SetPixel(x, y, src.Pixel(x, y));
        } else {
          dst.SetPixel(x, y, kWhite);
        }
        continue;
      }
      dst.SetPixel(x, y, src.Pixel(x, y));
      if (!p) continue;
      if (n) {
        onRun = true;
      } else {
        onRun = false;
        inside = redAhead() > 0;
      }
    }
  for (int x = 0; x < w; ++x) {
    bool seen = false;
    for (int y = 0; y < h; ++y) {
      const TColor c = dst.Pixel(x, y);
      if (c == kWhite && !seen)
        dst.SetPixel(x, y, src.Pixel(x, y));
      else if (c == kRed)
        seen = true;
    }
  }
  benchmark::DoNotOptimize(onRun);
}

// Seconds per thousand million pixels, which is milliseconds per million.
void PerMegapixel(benchmark::State& state) {
  state.counters["s_per_Gpixel"] = benchmark::Counter(
      static_cast<double>(kW) * kH / 1e9 * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Program(benchmark::State& state) {
  Bitmap src = Picture();
  Bitmap dst(kW, kH);
  Canvas s(src), d(dst);
  for (auto _ : state) RemoveRegion(s, d, kW, kH);
  PerMegapixel(state);
}

void PlainPort(benchmark::State& state) {
  const Bitmap& src = Picture();
  Bitmap dst(kW, kH);
  for (auto _ : state) PlainRemoval(src, dst, kW, kH);
  PerMegapixel(state);
}

BENCHMARK(Program)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainPort)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
