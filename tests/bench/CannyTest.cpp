#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "Canny.h"

namespace fillfront {
namespace {

GreyPicture Grey(int w, int h, const std::function<double(int, int)>& value) {
  GreyPicture g{w, h, std::vector<double>(static_cast<std::size_t>(w) * h)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) g.value[static_cast<std::size_t>(y) * w + x] = value(x, y);
  return g;
}

int EdgeAt(const std::vector<std::uint8_t>& e, int w, int x, int y) {
  return e[static_cast<std::size_t>(y) * w + x];
}

// A step between two grey values: one line of edge pixels along it when
// the step is strong enough, none otherwise.
struct StepCase {
  const char* name;
  double low, high;  // the grey on either side
  bool vertical;     // the step runs down the picture
  bool found;
};

class CannyStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(CannyStep, GivesOneThinLineOrNone) {
  const StepCase c = GetParam();
  constexpr int kW = 30, kH = 24, kAt = 15;
  const GreyPicture g = Grey(kW, kH, [&](int x, int y) { return (c.vertical ? x : y) < kAt ? c.low : c.high; });
  const std::vector<std::uint8_t> e = CannyEdges(g);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const int across = c.vertical ? x : y;
      // The line stands on one of the two pixels beside the step, the same
      // one all along it.
      const bool onLine = across == kAt - 1 || across == kAt;
      if (!onLine || !c.found) {
        EXPECT_EQ(EdgeAt(e, kW, x, y), 0) << x << "," << y;
      }
    }
  if (!c.found) return;
  int line = -1;
  for (int a : {kAt - 1, kAt}) {
    const bool all = [&] {
      for (int along = 0; along < (c.vertical ? kH : kW); ++along)
        if (!EdgeAt(e, kW, c.vertical ? a : along, c.vertical ? along : a)) return false;
      return true;
    }();
    if (all) line = a;
  }
  EXPECT_NE(line, -1) << "no whole line beside the step";
  for (int along = 0; along < (c.vertical ? kH : kW); ++along) {
    const int other = line == kAt ? kAt - 1 : kAt;
    EXPECT_EQ(EdgeAt(e, kW, c.vertical ? other : along, c.vertical ? along : other), 0);
  }
}

// A step of d grey values, smoothed with sigma 1.2, peaks near 2.2 d on
// the Sobel magnitude: a step of 100 passes the high threshold; one of 20
// passes the low one only, and so does one of 30: neither is an edge.
INSTANTIATE_TEST_SUITE_P(Steps, CannyStep,
                         ::testing::Values(StepCase{"StrongDown", 20, 220, true, true},
                                           StepCase{"StrongAcross", 200, 40, false, true},
                                           StepCase{"Hundred", 100, 200, true, true},
                                           StepCase{"Faint", 100, 120, true, false},
                                           StepCase{"Between", 100, 130, false, false},
                                           StepCase{"Flat", 90, 90, false, false}),
                         [](const auto& tp) { return std::string(tp.param.name); });

// Hysteresis: a step that fades along its length is an edge from where it
// passes the high threshold down to its end, where it lies between the
// thresholds, as the step of the same height alone is not ("Between").
TEST(Canny, WeakPixelsJoinedToAStrongOneAreEdges) {
  constexpr int kW = 30, kH = 60, kAt = 15;
  const auto step = [](int y) { return std::max(30.0, 150.0 - 4.0 * y); };
  const GreyPicture g = Grey(kW, kH, [&](int x, int y) { return x < kAt ? 50.0 : 50.0 + step(y); });
  const std::vector<std::uint8_t> e = CannyEdges(g);
  for (int y = 0; y < kH; ++y) {
    int count = 0;
    for (int x = 0; x < kW; ++x) count += EdgeAt(e, kW, x, y);
    EXPECT_EQ(count, 1) << "row " << y;
    EXPECT_TRUE(EdgeAt(e, kW, kAt - 1, y) || EdgeAt(e, kW, kAt, y)) << "row " << y;
  }
}

}  // namespace
}  // namespace fillfront
