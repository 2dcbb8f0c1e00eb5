#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "FillMetrics.h"

namespace fillfront {
namespace {

Bitmap Painted(int w, int h, const std::function<TColor(int, int)>& colour) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, colour(x, y));
  return b;
}

TColor Grey(int v) { return RGB(v, v, v); }

HoleMask Disc(int w, int h, int cx, int cy, int radius) {
  HoleMask hole{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h, 0)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      hole.in[static_cast<std::size_t>(y) * w + x] = (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
  return hole;
}

// ------------------------------------------------------------ edge F1

// Vertical bars in the truth; the fill redraws the hole's part of them
// some way, and the score follows from where its edges fall.
struct EdgeCase {
  const char* name;
  int shift;  // the fill's bars moved right by this many pixels
  bool flat;  // the fill is one grey over the hole
  double recall, precision;
};

class EdgeF1Case : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(EdgeF1Case, MatchesEdgesWithinTwoPixels) {
  const EdgeCase c = GetParam();
  constexpr int kW = 80, kH = 60;
  const auto bars = [](int x) { return (x / 10) % 2 ? 200 : 40; };
  const Bitmap truth = Painted(kW, kH, [&](int x, int) { return Grey(bars(x)); });
  const HoleMask hole = Disc(kW, kH, 40, 30, 16);
  const Bitmap filled = Painted(kW, kH, [&](int x, int y) {
    if (!hole.At(x, y)) return truth.Pixel(x, y);
    return Grey(c.flat ? 120 : bars(x - c.shift));
  });
  const EdgeScore s = EdgeF1(filled, truth, hole);
  EXPECT_GT(s.truthEdges, 0);
  EXPECT_NEAR(s.recall, c.recall, 0.1);
  EXPECT_NEAR(s.precision, c.precision, 0.1);
  const double f1 = s.recall + s.precision > 0 ? 2 * s.recall * s.precision / (s.recall + s.precision) : 0;
  EXPECT_DOUBLE_EQ(s.f1, f1);
}

// Moved by 1 or 2 pixels the bars' edges are still found; by 5 (half a
// bar) only near the hole's border, where the moved bars meet the
// picture's and make edges across them.
INSTANTIATE_TEST_SUITE_P(Fills, EdgeF1Case,
                         ::testing::Values(EdgeCase{"Same", 0, false, 1.0, 1.0},
                                           EdgeCase{"OnePixelOff", 1, false, 1.0, 1.0},
                                           EdgeCase{"TwoPixelsOff", 2, false, 1.0, 1.0},
                                           EdgeCase{"HalfABarOff", 5, false, 0.1, 0.1}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(EdgeF1, AFlatFillLosesTheEdges) {
  constexpr int kW = 80, kH = 60;
  const Bitmap truth = Painted(kW, kH, [&](int x, int) { return Grey((x / 10) % 2 ? 200 : 40); });
  const HoleMask hole = Disc(kW, kH, 40, 30, 16);
  const Bitmap filled = Painted(kW, kH, [&](int x, int y) { return hole.At(x, y) ? Grey(120) : truth.Pixel(x, y); });
  const EdgeScore s = EdgeF1(filled, truth, hole);
  // The few edges the fill has lie on the hole's border, across the bars.
  EXPECT_LT(s.recall, 0.35);
  EXPECT_LT(s.f1, 0.4);
}

TEST(EdgeF1, NoEdgesOnEitherSideScoresOne) {
  const Bitmap flat = Painted(40, 40, [](int, int) { return Grey(90); });
  const EdgeScore s = EdgeF1(flat, flat, Disc(40, 40, 20, 20, 8));
  EXPECT_EQ(s.truthEdges, 0);
  EXPECT_EQ(s.fillEdges, 0);
  EXPECT_EQ(s.f1, 1.0);
}

// Taken together, a hole counts as many edge pixels as it has: a large
// hole across bars, filled exactly, and a small one across a single step,
// filled flat.  Their mean F1 is dragged down by the small hole; pooled,
// the few edge pixels it loses hardly count.  One hole alone pools to its
// own F1.
TEST(PooledEdgeF1, WeighsEachHoleByItsEdgePixels) {
  const Bitmap bars = Painted(120, 90, [](int x, int) { return Grey((x / 10) % 2 ? 200 : 40); });
  const HoleMask large = Disc(120, 90, 60, 45, 30);
  const EdgeScore kept = EdgeF1(bars, bars, large);
  const Bitmap step = Painted(40, 40, [](int x, int) { return Grey(x < 20 ? 40 : 200); });
  const HoleMask small = Disc(40, 40, 20, 20, 5);
  const Bitmap flat = Painted(40, 40, [&](int x, int y) { return small.At(x, y) ? Grey(120) : step.Pixel(x, y); });
  const EdgeScore lost = EdgeF1(flat, step, small);
  ASSERT_EQ(kept.f1, 1.0);
  ASSERT_LT(lost.f1, 0.6);
  ASSERT_GT(kept.truthEdges, 10 * lost.truthEdges);
  EXPECT_LT((kept.f1 + lost.f1) / 2, 0.8);
  EXPECT_GT(PooledEdgeF1({kept, lost}), 0.95);
  EXPECT_DOUBLE_EQ(PooledEdgeF1({lost}), lost.f1);
}

TEST(PooledEdgeF1, HolesWithoutEdges) {
  const Bitmap grey = Painted(40, 40, [](int, int) { return Grey(90); });
  const HoleMask hole = Disc(40, 40, 20, 20, 8);
  const EdgeScore none = EdgeF1(grey, grey, hole);
  EXPECT_EQ(PooledEdgeF1({}), 1.0);
  EXPECT_EQ(PooledEdgeF1({none, none}), 1.0);
  // A fill that draws edges where the truth has none anywhere.
  const Bitmap drawn = Painted(40, 40, [&](int x, int y) { return hole.At(x, y) && x < 20 ? Grey(220) : Grey(90); });
  const EdgeScore invented = EdgeF1(drawn, grey, hole);
  ASSERT_GT(invented.fillEdges, 0);
  EXPECT_EQ(PooledEdgeF1({none, invented}), 0.0);
}

// ------------------------------------------------------------ centre texture

// Grain everywhere; the fill keeps it near the hole's border and smooths
// the middle (beyond a share of the depth) to its mean.  The centre
// texture sees the smudge where the whole hole's ratio only dips.
TEST(CentreTexture, SeesASmudgeInTheMiddle) {
  constexpr int kW = 120, kH = 120, kR = 40;
  std::mt19937 random(5);
  const Bitmap truth = Painted(kW, kH, [&](int, int) { return Grey(60 + static_cast<int>(random() % 120)); });
  const HoleMask hole = Disc(kW, kH, 60, 60, kR);
  for (double smudged : {0.3, 0.5}) {
    // Depth of a pixel of the disc: about kR minus its distance from the centre.
    const Bitmap filled = Painted(kW, kH, [&](int x, int y) {
      const double depth = kR - std::hypot(x - 60, y - 60);
      return hole.At(x, y) && depth > (1 - smudged) * kR ? Grey(120) : truth.Pixel(x, y);
    });
    const double whole = TextureRatio(filled, hole), centre = CentreTexture(filled, hole);
    EXPECT_LT(centre, whole) << smudged;
    // Where the smudge covers all of the middle (beyond 40 % of the
    // depth), the texture left is that of its rim: the steps from grain
    // to flat, a fraction of the grain's.
    if (smudged == 0.5) {
      EXPECT_LT(centre, 0.4);
    }
  }
  EXPECT_NEAR(CentreTexture(truth, hole), 1.0, 0.1);
}

}  // namespace
}  // namespace fillfront
