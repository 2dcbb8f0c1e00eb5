#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "FillLevels.h"
#include "FillPictures.h"
#include "fill/LatticeStart.h"
#include "fill/PictureFill.h"

namespace fillfront {
namespace {

using testing::Disc;
using testing::LevelOf;
using testing::Mask;
using testing::Painted;

// A facade: dark windows 7 x 9 with a light mullion, every 14 pixels
// across and 18 down (times `scale`), on a wall with a grain of `grain`
// levels.
Bitmap Facade(int w, int h, int grain, unsigned seed = 1, int scale = 1) {
  std::mt19937 noise(seed);
  return Painted(w, h, [&](int x, int y) {
    const int g = grain > 0 ? static_cast<int>(noise() % (2 * grain + 1)) - grain : 0;
    const int cx = x / scale % 14, cy = y / scale % 18;
    if (cx >= 4 && cx < 11 && cy >= 5 && cy < 14) return cx == 7 ? RGB(220, 220, 210) : RGB(40 + g, 50 + g, 90 + g);
    return RGB(200 + g, 170 + g, 120 + g);
  });
}

bool OnTheFacadesLattice(Point d) { return d.x % 14 == 0 && d.y % 18 == 0 && (d.x != 0 || d.y != 0); }

// ------------------------------------------------------------ the period

struct PeriodCase {
  const char* name;
  std::function<TColor(int, int)> paint;
  std::vector<Point> repeats;
  bool lattice;
  // What a period found must be; the facade's lattice unless given.
  std::function<bool(Point)> isPeriod = OnTheFacadesLattice;
};

void PrintTo(const PeriodCase& c, std::ostream* os) { *os << c.name; }

class Period : public ::testing::TestWithParam<PeriodCase> {};

// A lattice is found from a repeat offset or a multiple of one, and is a
// period of the picture; noise, a ramp, a flat wall, an offset shorter
// than a patch or none at all give none.
TEST_P(Period, IsALatticeVectorOrNone) {
  const PeriodCase& c = GetParam();
  Mask hole(200, 160);
  hole.Add(Rect{60, 40, 140, 120});
  const std::optional<Point> period = LatticePeriod(LevelOf(Painted(200, 160, c.paint), hole), c.repeats, 3);
  if (!c.lattice) {
    EXPECT_FALSE(period.has_value()) << period->x << "," << period->y;
    return;
  }
  ASSERT_TRUE(period.has_value());
  EXPECT_TRUE(c.isPeriod(*period)) << period->x << "," << period->y;
}

const Bitmap kFacade = Facade(200, 160, 3);
TColor FacadeAt(int x, int y) { return kFacade.Pixel(x, y); }

// Planks 37 pixels wide, each of its own tone, with a dark joint of 2 and
// a grain along them; a little noise.  They repeat downwards at any
// offset, not across.
TColor PlankAt(int x, int y) {
  const int plank = x / 37;
  const auto h = static_cast<std::uint32_t>(plank + 1) * 2654435761u;
  const int noise = static_cast<int>((static_cast<std::uint32_t>(x * 73856093u ^ y * 19349663u) * 2654435761u) >> 29) - 4;
  if (x % 37 < 2) return RGB(50 + noise, 35 + noise, 25 + noise);
  const double tone = 0.75 + 0.4 * static_cast<double>(h >> 24) / 255.0;
  const int streak = static_cast<int>(18 * std::sin(0.9 * x + 0.01 * y));
  return RGB(static_cast<int>(tone * 170) + streak + noise, static_cast<int>(tone * 120) + streak + noise,
             static_cast<int>(tone * 80) + streak / 2 + noise);
}

bool Downwards(Point d) { return d.x == 0 && d.y != 0; }

INSTANTIATE_TEST_SUITE_P(
    Pictures, Period,
    ::testing::Values(
        PeriodCase{"Facade", FacadeAt, {{14, 0}}, true},
        PeriodCase{"FacadeFromAMultiple", FacadeAt, {{56, 0}, {5, 1}}, true},
        PeriodCase{"FacadeDownwards", FacadeAt, {{0, 36}}, true},
        PeriodCase{"FacadeShortOffset", FacadeAt, {{3, 0}}, false},
        PeriodCase{"FacadeNoOffsets", FacadeAt, {}, false},
        PeriodCase{"Noise",
                   [](int x, int y) {
                     const auto v = static_cast<int>((static_cast<std::uint32_t>(x * 73856093u ^ y * 19349663u) * 2654435761u) >> 24);
                     return RGB(v, v, v);
                   },
                   {{14, 0}, {0, 18}},
                   false},
        // A ramp matches itself at any short offset, and at half of it
        // better still: no lattice.
        PeriodCase{"Ramp", [](int x, int) { return RGB(x, x, x); }, {{8, 0}, {16, 0}}, false},
        // Nor is a ramp with a grain taken for lines along it: it is
        // alike across them too.
        PeriodCase{"GrainyRampAlong",
                   [](int x, int y) {
                     const int v = x / 2 + 20 + static_cast<int>((static_cast<std::uint32_t>(x * 73856093u ^ y * 19349663u) * 2654435761u) >> 29);
                     return RGB(v, v, v);
                   },
                   {{0, 12}},
                   false},
        // Planks repeat along them, and at half the offset as well: lines
        // along it, unlike across.
        PeriodCase{"PlanksAlong", PlankAt, {{0, 12}}, true, Downwards},
        PeriodCase{"PlanksAcross", PlankAt, {{37, 0}}, false},
        PeriodCase{"Flat", [](int, int) { return RGB(90, 90, 90); }, {{14, 0}}, false}),
    [](const auto& tp) { return std::string(tp.param.name); });

// ------------------------------------------------------------ a finer level's period

struct RefineCase {
  const char* name;
  std::function<TColor(int, int)> paint;
  Point guess;
  std::optional<Point> period;
  // Where any of several would do (lines repeat at any offset along
  // them): what the period found must be, in place of `period`.
  std::function<bool(Point)> isPeriod = nullptr;
};

void PrintTo(const RefineCase& c, std::ostream* os) { *os << c.name; }

class Refined : public ::testing::TestWithParam<RefineCase> {};

// The coarser level's period doubled, a pixel or two off, comes back as
// the facade's own; twice the period is kept (its half fits too); a
// guess with no period within reach, or noise, gives none.
TEST_P(Refined, FindsThePeriodNearTheGuess) {
  const RefineCase& c = GetParam();
  Mask hole(200, 160);
  hole.Add(Rect{60, 40, 140, 120});
  const std::optional<Point> period = RefinedPeriod(LevelOf(Painted(200, 160, c.paint), hole), c.guess);
  ASSERT_EQ(period.has_value(), c.period.has_value()) << (period ? period->x : 0) << "," << (period ? period->y : 0);
  if (period && c.isPeriod) {
    EXPECT_TRUE(c.isPeriod(*period)) << period->x << "," << period->y;
  } else if (period) {
    EXPECT_EQ(period->x, c.period->x);
    EXPECT_EQ(period->y, c.period->y);
  }
}

TColor NoiseAt(int x, int y) {
  const auto v = static_cast<int>((static_cast<std::uint32_t>(x * 73856093u ^ y * 19349663u) * 2654435761u) >> 24);
  return RGB(v, v, v);
}

// A pixel's own noise of up to 14 levels either way, the same in R, G, B.
int GrainAt(int x, int y) {
  return static_cast<int>((static_cast<std::uint32_t>(x * 83492791u ^ y * 2971215073u) * 2654435761u) % 29) - 14;
}

TColor Grainy(TColor c, int g) {
  return RGB(std::clamp(RedOf(c) + g, 0, 255), std::clamp(GreenOf(c) + g, 0, 255),
             std::clamp(BlueOf(c) + g, 0, 255));
}

// The planks with a finer level's grain: more noise than the fit allows
// between pixels a period apart, and as much between neighbours.
TColor GrainyPlankAt(int x, int y) { return Grainy(PlankAt(x, y), GrainAt(x, y)); }

// Courses of bricks 10 pixels high, each brick 24 long and its tone
// again two courses down, the next course half a brick along, with as
// much grain: a lattice two courses down whose half (the next course) is
// unlike it.
TColor GrainyBrickAt(int x, int y) {
  const int course = y / 10, along = x + (course % 2) * 12;
  if (y % 10 < 2 || along % 24 < 2) return Grainy(RGB(190, 185, 175), GrainAt(x, y));
  const auto h = static_cast<std::uint32_t>(along / 24 * 2 + course % 2 + 1) * 2654435761u;
  const int tone = static_cast<int>(h >> 26);
  return Grainy(RGB(120 + tone, 50 + tone / 2, 40 + tone / 3), GrainAt(x, y));
}

INSTANTIATE_TEST_SUITE_P(
    Guesses, Refined,
    ::testing::Values(RefineCase{"Exact", FacadeAt, {14, 0}, Point{14, 0}},
                      RefineCase{"TwoShort", FacadeAt, {12, 0}, Point{14, 0}},
                      RefineCase{"OffBothWays", FacadeAt, {15, -1}, Point{14, 0}},
                      RefineCase{"Downwards", FacadeAt, {1, 17}, Point{0, 18}},
                      RefineCase{"TwoPeriods", FacadeAt, {27, 1}, Point{28, 0}},
                      RefineCase{"HalfAPeriod", FacadeAt, {7, 0}, std::nullopt},
                      RefineCase{"Noise", NoiseAt, {14, 0}, std::nullopt},
                      // The grain along planks is what no copy matches: the
                      // planks still repeat downwards.
                      RefineCase{"GrainyPlanks", GrainyPlankAt, {0, 24}, Point{0, 24}, Downwards},
                      // Courses of bricks are fitted as they are, grain and
                      // all: theirs is too much.
                      RefineCase{"GrainyCourses", GrainyBrickAt, {0, 20}, std::nullopt}),
    [](const auto& tp) { return std::string(tp.param.name); });

// ------------------------------------------------------------ the fill

// On a facade without grain, every hole pixel becomes the pixel a whole
// number of periods away, which is its own colour; every hole patch
// points at a source patch along the period.  A row of the hole with
// nothing known along the period keeps what it had.
TEST(LatticeFill, CopiesAlongThePeriod) {
  const Bitmap facade = Facade(200, 160, 0);
  Mask hole(200, 160);
  hole.Add(Rect{60, 40, 140, 120});
  hole.Add(Rect{0, 130, 200, 134});  // a band across the whole level
  FillLevel level = LevelOf(facade, hole);
  for (std::size_t i = 0; i < level.hole.size(); ++i)
    if (level.hole[i]) level.colours[i] = RGB(0, 0, 0);
  OffsetField field(200, 160);
  const std::size_t filled = LatticeFill(level, Point{14, 0}, 3, field);
  EXPECT_EQ(filled, 80u * 80u);
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 200; ++x) {
      const std::size_t i = level.Index(x, y);
      if (!hole(x, y)) {
        ASSERT_EQ(level.colours[i], facade.Pixel(x, y)) << x << "," << y;
        continue;
      }
      ASSERT_EQ(level.colours[i], y >= 130 && y < 134 ? RGB(0, 0, 0) : facade.Pixel(x, y)) << x << "," << y;
    }
  for (int y = 40; y < 120; ++y)
    for (int x = 60; x < 140; ++x) {
      const Point o = field.At(x, y);
      ASSERT_TRUE(OnTheFacadesLattice(o) && o.y == 0) << x << "," << y;
      for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) ASSERT_FALSE(hole(x + o.x + dx, y + o.y + dy)) << x << "," << y;
    }
}

// Light and dark bands 6 pixels wide, edges smoothed over a pixel, that
// fall by one pixel every `run` pixels to the right, with a faint grain.
TColor AslantBandAt(int x, int y, double run) {
  const double across = std::fmod(y - x / run + 1200, 12.0);
  const double light = std::clamp(std::min(across, 12 - across) - 2.5, -0.5, 0.5) + 0.5;
  const int g = static_cast<int>((static_cast<std::uint32_t>(x * 73856093u ^ y * 19349663u) * 2654435761u) >> 29);
  const int v = static_cast<int>(60 + 120 * light) + g;
  return RGB(v, v, v);
}

// Bands a little aslant, copied from both sides of a hole by their
// horizontal period: by the whole-pixel period the two copies meet out of
// line in the hole's middle (two pixels apart); with the drift measured
// across the hole, in line.
TEST(LatticeFill, CarriesBandsALittleAslantThroughTheHoleInLine) {
  const int W = 320, H = 160;
  const double run = 60;
  const Bitmap bands = Painted(W, H, [&](int x, int y) { return AslantBandAt(x, y, run); });
  Mask hole(W, H);
  hole.Add(Rect{100, 40, 220, 120});
  const LatticeStep step = PeriodWithDrift(LevelOf(bands, hole), Point{14, 0});
  EXPECT_NEAR(step.x, 14, 1e-9);
  EXPECT_NEAR(step.y, 14 / run, 0.03);
  const auto offShare = [&](LatticeStep period) {
    FillLevel level = LevelOf(bands, hole);
    OffsetField field(W, H);
    EXPECT_EQ(LatticeFill(level, period, 3, field), 120u * 80u);
    int off = 0;
    for (int y = 40; y < 120; ++y)
      for (int x = 100; x < 220; ++x)
        off += std::abs(RedOf(level.colours[level.Index(x, y)]) - RedOf(bands.Pixel(x, y))) > 40 ? 1 : 0;
    return static_cast<double>(off) / (120 * 80);
  };
  // Whole-pixel copies of a drift of a fraction of a pixel are up to half
  // a pixel off at the bands' edges (about 4 % of the pixels here).
  EXPECT_LT(offShare(step), 0.06);
  EXPECT_GT(offShare(LatticeStep{14, 0}), 0.12);
}

// Where nothing changes across the period (pickets that run across it),
// there is no drift to measure, and the period stays as it was.
TEST(LatticeFill, FindsNoDriftAlongPickets) {
  const Bitmap pickets = Painted(320, 160, [](int x, int y) {
    const int g = static_cast<int>((static_cast<std::uint32_t>(x * 73856093u ^ y * 19349663u) * 2654435761u) >> 29);
    return x % 14 < 6 ? RGB(200 + g, 200 + g, 190 + g) : RGB(50 + g, 90 + g, 40 + g);
  });
  Mask hole(320, 160);
  hole.Add(Rect{100, 40, 220, 120});
  const LatticeStep step = PeriodWithDrift(LevelOf(pickets, hole), Point{14, 0});
  EXPECT_EQ(step.x, 14);
  EXPECT_EQ(step.y, 0);
}

// The share of the hole pixels that `counted` picks whose fill `wrong`
// finds wrong against the truth.
double ShareWrong(const Bitmap& truth, const Mask& hole, const FillOptions& options,
                  const std::function<bool(TColor filled, TColor truth)>& wrong,
                  const std::function<bool(int, int)>& counted = [](int, int) { return true; }) {
  Bitmap filled;
  FillRecord record;
  EXPECT_EQ(FillPicture(truth, hole.bits, filled, record, options), FillOutcome::Filled);
  int off = 0, all = 0;
  for (int y = 0; y < hole.height; ++y)
    for (int x = 0; x < hole.width; ++x)
      if (hole(x, y) && counted(x, y)) {
        ++all;
        off += wrong(filled.Pixel(x, y), truth.Pixel(x, y));
      }
  return all == 0 ? 0.0 : static_cast<double>(off) / all;
}

// A hole six windows wide in a facade with grain (windows 14 x 18 every
// 28 x 36 pixels), filled from a level at half the size: the windows go
// on in their grid, where the front-driven start alone left a jumble.
TEST(LatticeFill, KeepsAFacadesWindowsInTheirGrid) {
  const int W = 400, H = 320, R = 80;
  const Bitmap facade = Facade(W, H, 3, 7, 2);
  const Mask hole = Disc(W, H, W / 2, H / 2, R);
  const auto wrong = [&](const FillOptions& options) {
    return ShareWrong(facade, hole, options, [](TColor f, TColor t) { return std::abs(BlueOf(f) - BlueOf(t)) > 24; });
  };
  FillOptions options;
  EXPECT_LT(wrong(options), 0.02);
  options.latticeStart = false;
  EXPECT_GT(wrong(options), 0.1);
}

// A fence: light pickets 14 wide every 30 pixels with darker edges, two
// rails across, over grass in blades.  A hole 338 pixels across is filled
// from a level at a quarter of the size: the share of hole pixels far
// from the truth, with the lattice copied again at every level and
// without.
TEST(LatticeFill, KeepsAFencesPicketsInStepThroughEveryLevel) {
  const int W = 760, H = 640, R = 169;
  std::mt19937 noise(5);
  const Bitmap fence = Painted(W, H, [&](int x, int y) {
    const int g = static_cast<int>(noise() % 13) - 6;
    const bool rail = std::abs(y - 200) < 6 || std::abs(y - 420) < 6;
    if (x % 30 < 14 || rail) {
      const int edge = x % 30 == 0 || x % 30 == 13 ? -40 : 0;
      return RGB(225 + edge + g, 222 + edge + g, 210 + edge + g);
    }
    const int blade = static_cast<int>((static_cast<std::uint32_t>(x * 73856093u ^ (y / 3) * 19349663u) * 2654435761u) >> 27);
    return RGB(50 + blade + g, 110 + blade + g, 40 + g);
  });
  const Mask hole = Disc(W, H, 400, 420, R);
  const auto wrong = [&](const FillOptions& options) {
    return ShareWrong(fence, hole, options, [](TColor f, TColor t) { return std::abs(RedOf(f) - RedOf(t)) > 60; });
  };
  FillOptions options;
  EXPECT_LT(wrong(options), 0.005);
  options.latticeEveryLevel = false;
  EXPECT_GT(wrong(options), 0.015);
}

// Planks across a hole 5 joints wide: every joint runs on through it, dark
// at every pixel of its column, where without the lattice start some
// stop short or bend.
TEST(LatticeFill, CarriesThePlanksJointsThroughAHole) {
  const int W = 480, H = 360;
  const Bitmap planks = Painted(W, H, PlankAt);
  Mask hole(W, H);
  hole.Add(Rect{150, 90, 340, 270});
  // The joints' pixels in the hole that are not dark.
  const auto broken = [&](const FillOptions& options) {
    return ShareWrong(
        planks, hole, options, [](TColor f, TColor) { return RedOf(f) > 90; },
        [](int x, int) { return x % 37 < 2; });
  };
  FillOptions options;
  EXPECT_LT(broken(options), 0.02);
  options.latticeStart = false;
  EXPECT_GT(broken(options), 0.1);
}

}  // namespace
}  // namespace fillfront
