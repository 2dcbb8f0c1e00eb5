// The fill-front analysis of a long closed outline, with the message boxes
// replaced by a recorder: a comb of N teeth, each tooth two vertical edges
// of 500 pixels, so the walk has about 1000 N front pixels.  Reports the
// time at several lengths and the fitted growth.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchHost.h"
#include "analysis/FillFront.h"

namespace {

using namespace fillfront;

constexpr int kTop = 2;
constexpr int kToothHeight = 500;

// Teeth at columns 4i .. 4i+2 from row kTop down; valleys on row base - 2
// between them; the base on row base.  White inside, picture outside.
Bitmap Comb(int teeth) {
  const int w = 4 * teeth + 4, base = kTop + kToothHeight, h = base + 3;
  Bitmap b(w, h, RGB(90, 120, 60));
  auto red = [&](int x, int y) { b.SetPixel(x, y, kRed); };
  const int right = 4 * (teeth - 1) + 2;
  for (int i = 0; i < teeth; ++i) {
    const int l = 4 * i;
    for (int x = l; x <= l + 2; ++x) red(x, kTop);
    for (int y = kTop + 1; y < base - 1; ++y) b.SetPixel(l + 1, y, kWhite);
    const int leftBottom = i == 0 ? base : base - 2;
    const int rightBottom = i == teeth - 1 ? base : base - 2;
    for (int y = kTop; y <= leftBottom; ++y) red(l, y);
    for (int y = kTop; y <= rightBottom; ++y) red(l + 2, y);
    if (i + 1 < teeth) red(l + 3, base - 2);
  }
  for (int x = 1; x < right; ++x) b.SetPixel(x, base - 1, kWhite);
  for (int x = 0; x <= right; ++x) red(x, base);
  return b;
}

void Analysis(benchmark::State& state) {
  const int teeth = static_cast<int>(state.range(0));
  Bitmap b = Comb(teeth);
  Canvas result(b);
  auto grid = Grid::Build(b.Width(), b.Height());
  std::size_t steps = 0;
  std::string last;
  for (auto _ : state) {
    BenchHost host;
    std::vector<FrontStep> front;
    BuildConfidenceMap(result, *grid, b.Width(), b.Height());
    const auto start = FindStartPoint(result, b.Width(), b.Height());
    WalkState s;
    s.StartPoint = s.CurrentPoint = s.MaxPoint = *start;
    TraceFillFront(s, result, *grid, b.Width(), b.Height(), host, '.', front);
    steps = front.size();
    last = host.messages.back();
  }
  state.SetComplexityN(static_cast<std::int64_t>(steps));
  state.counters["front_pixels"] = static_cast<double>(steps);
  state.counters["ended_done"] = last == kDoneMessage ? 1 : 0;
}

BENCHMARK(Analysis)
    ->Unit(benchmark::kMillisecond)
    ->Arg(12)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
