#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "FillLevels.h"
#include "FillPictures.h"
#include "fill/ArcBand.h"
#include "fill/EdgeGuide.h"
#include "fill/PictureFill.h"

namespace fillfront {
namespace {

using testing::Disc;
using testing::Grain;
using testing::LevelOf;
using testing::Mask;
using testing::Painted;
using testing::WithNoiseInHole;

int GreyOf(TColor c) { return (RedOf(c) + GreenOf(c) + BlueOf(c)) / 3; }

// A circle's rim, dark inside, whose top passes (cx, top): its signed
// distance, positive outside (bright).
struct Rim {
  double radius;
  double blur;  // the edge blurred over about this many pixels (0: a step)
  double cx, top;
  double From(double x, double y) const { return std::hypot(x - cx, y - (top + radius)) - radius; }
  int Level(double x, double y) const {
    const double d = From(x, y);
    const double bright = blur > 0 ? 0.5 + 0.5 * std::tanh(d / blur) : (d < 0 ? 0 : 1);
    return static_cast<int>(60 + 120 * bright);
  }
  Bitmap Picture(int w, int h) const {
    return Painted(w, h, [&](int x, int y) { return Grain(x, y, Level(x, y)); });
  }
};

// ------------------------------------------------------------ the bands

struct BandCase {
  const char* name;
  Rim rim;
  // How far from the rim a painted pixel may take the other side's
  // colour.
  double soft;
};

void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

class PaintsBands : public ::testing::TestWithParam<BandCase> {};

// The rim's band is painted through the hole along the arc the guide
// joins: each pixel of it dark inside the rim and bright outside, as the
// edge is where it runs in and out; nothing away from the rim, nothing
// outside the hole.
TEST_P(PaintsBands, AlongTheBentEdgeThroughTheHole) {
  const BandCase& c = GetParam();
  const Bitmap picture = c.rim.Picture(200, 160);
  const Mask hole = Disc(200, 160, 100, 90, 30);
  FillLevel level = LevelOf(picture, hole);
  std::vector<GuideArc> arcs;
  FindGuideLines(level, {}, &arcs);
  ASSERT_FALSE(arcs.empty());
  const FillLevel before = level;
  constexpr double kHalfWidth = 4;
  const std::vector<std::uint8_t> painted = PaintArcBands(level, arcs, 0, kHalfWidth);

  int nearRim = 0, nearRimPainted = 0, wrongSide = 0, stray = 0;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 200; ++x) {
      const std::size_t i = level.Index(x, y);
      if (!hole(x, y)) {
        EXPECT_EQ(painted[i], 0);
        EXPECT_EQ(level.colours[i], before.colours[i]);
        continue;
      }
      const double d = c.rim.From(x, y);
      if (std::fabs(d) < 1) {
        ++nearRim;
        nearRimPainted += painted[i];
      }
      if (!painted[i]) continue;
      stray += std::fabs(d) > kHalfWidth + kShiftReach + 1 ? 1 : 0;
      if (std::fabs(d) > c.soft) wrongSide += (GreyOf(level.colours[i]) > 120) != (d > 0) ? 1 : 0;
    }
  ASSERT_GT(nearRim, 40);
  EXPECT_GE(nearRimPainted, nearRim * 9 / 10) << nearRimPainted << " of " << nearRim;
  EXPECT_EQ(wrongSide, 0);
  EXPECT_EQ(stray, 0);
}

INSTANTIATE_TEST_SUITE_P(Rims, PaintsBands,
                         ::testing::Values(BandCase{"GentleBend", {250, 0, 100, 90}, 1.5},
                                           BandCase{"LeafRim", {150, 0, 100, 90}, 1.5},
                                           BandCase{"BlurredLeafRim", {150, 2, 100, 90}, 2.5}),
                         [](const auto& tp) { return std::string(tp.param.name); });

// A soft edge's arcs may meet its two sides at different depths of the
// blur: here the arc runs 2 pixels above the edge where it runs in and 2
// below where it comes out.  The band is one edge where the rim is, not
// two half-edges blended across the arc.
TEST(PaintArcBands, FollowsTheEdgeWhereTheArcMeetsItsSidesApart) {
  const Rim rim{150, 0, 100, 90};
  const Bitmap picture = rim.Picture(200, 160);
  const Mask hole = Disc(200, 160, 100, 90, 30);
  FillLevel level = LevelOf(picture, hole);
  std::vector<GuideArc> arcs;
  FindGuideLines(level, {}, &arcs);
  ASSERT_FALSE(arcs.empty());
  GuideArc off = arcs.front();
  off.ay -= 2;
  off.by += 2;
  const std::vector<std::uint8_t> painted = PaintArcBands(level, {off}, 0, 4);
  for (int x = 85; x <= 115; x += 5) {
    // Down the column: where the band's grey crosses the middle, and how
    // many of its pixels lie between the two sides.
    int crossing = -1, between = 0;
    for (int y = 60; y < 120; ++y) {
      const std::size_t i = level.Index(x, y), below = level.Index(x, y + 1);
      if (!painted[i]) continue;
      const int g = GreyOf(level.colours[i]);
      between += g > 90 && g < 150 ? 1 : 0;
      if (crossing < 0 && painted[below] && g >= 120 && GreyOf(level.colours[below]) < 120) crossing = y;
    }
    ASSERT_GE(crossing, 0) << "column " << x;
    // (The arc so moved is itself up to a pixel off the circle.)
    EXPECT_LE(std::fabs(rim.From(x, crossing + 0.5)), 1.5) << "column " << x;
    EXPECT_LE(between, 2) << "column " << x;
  }
}

// The band reads only known pixels: whatever lies in the hole, it is
// painted the same.
TEST(PaintArcBands, ReadsNoHolePixel) {
  const Rim rim{150, 0, 100, 90};
  const Mask hole = Disc(200, 160, 100, 90, 30);
  const Bitmap picture = rim.Picture(200, 160);
  FillLevel plain = LevelOf(picture, hole);
  FillLevel noisy = LevelOf(WithNoiseInHole(picture, hole, 7), hole);
  std::vector<GuideArc> arcs;
  FindGuideLines(plain, {}, &arcs);
  ASSERT_FALSE(arcs.empty());
  const std::vector<std::uint8_t> a = PaintArcBands(plain, arcs, 0, 4);
  const std::vector<std::uint8_t> b = PaintArcBands(noisy, arcs, 0, 4);
  ASSERT_EQ(a, b);
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i]) {
      ASSERT_EQ(plain.colours[i], noisy.colours[i]) << i;
    }
}

// Nothing is painted without an arc or a width, nor along an arc whose
// edge cannot be read across the band where it runs in: a second hole
// lies over it there.
TEST(PaintArcBands, NothingWhereThereIsNoBandToRead) {
  const Rim rim{150, 0, 100, 90};
  const Mask hole = Disc(200, 160, 100, 90, 30);
  FillLevel level = LevelOf(rim.Picture(200, 160), hole);
  std::vector<GuideArc> arcs;
  FindGuideLines(level, {}, &arcs);
  ASSERT_FALSE(arcs.empty());
  const auto none = [](const std::vector<std::uint8_t>& painted) {
    return std::count(painted.begin(), painted.end(), std::uint8_t{1}) == 0;
  };
  FillLevel copy = level;
  EXPECT_TRUE(none(PaintArcBands(copy, {}, 0, 4)));
  EXPECT_TRUE(none(PaintArcBands(copy, arcs, 0, 0)));
  ASSERT_FALSE(none(PaintArcBands(copy, arcs, 0, 4)));
  // A hole of 2 pixels' radius where one end's profile is read: behind
  // the arc's start, against the way it runs into the hole.
  const GuideArc& arc = arcs.front();
  double nx = 0, ny = 0;
  ArcPoint(arc, 0.01, nx, ny);
  const double length = std::hypot(nx - arc.ax, ny - arc.ay);
  const double rx = arc.ax - kProfileBack * (nx - arc.ax) / length;
  const double ry = arc.ay - kProfileBack * (ny - arc.ay) / length;
  FillLevel blocked = level;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 200; ++x)
      if (std::hypot(x - rx, y - ry) <= 2) blocked.hole[blocked.Index(x, y)] = 1;
  EXPECT_TRUE(none(PaintArcBands(blocked, {arc}, 0, 4)));
}

// ------------------------------------------------------------ the fill

struct RimFillCase {
  const char* name;
  Rim rim;
  int wrongAtMost;  // hole pixels more than 40 grey levels off the truth
};

void PrintTo(const RimFillCase& c, std::ostream* os) { *os << c.name; }

class FillsAcrossRims : public ::testing::TestWithParam<RimFillCase> {};

// A rim bent across a hole 80 pixels wide comes out of the whole fill
// where the truth has it.  Without the band, the coarsest level's
// front-driven fill pieced it from the known rim's slanting patches into
// steps (over a thousand pixels wrong at radius 160 and 190, some 700 on
// the blurred rims); with the band but the lattice start, which takes
// these two flat greys and one edge for a lattice along the edge, the
// band was copied over from a period away, at another height (some 600
// to 700 wrong on the blurred rims).
TEST_P(FillsAcrossRims, TheRimRunsOnThroughTheHole) {
  const RimFillCase& c = GetParam();
  const Bitmap picture = c.rim.Picture(320, 240);
  const Mask hole = Disc(320, 240, 160, 110, 40);
  Bitmap filled;
  FillRecord record;
  ASSERT_EQ(FillPicture(picture, hole.bits, filled, record, FillOptions{}), FillOutcome::Filled);
  int wrong = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x)
      if (hole(x, y)) wrong += std::abs(GreyOf(filled.Pixel(x, y)) - GreyOf(picture.Pixel(x, y))) > 40 ? 1 : 0;
  EXPECT_LE(wrong, c.wrongAtMost);
}

INSTANTIATE_TEST_SUITE_P(Rims, FillsAcrossRims,
                         ::testing::Values(// Meets the chord across the hole at some 17
                                           // degrees: joined only since arcs may turn
                                           // by 20 (1361 and 472 wrong at 15).
                                           RimFillCase{"Radius140", {140, 0, 160, 110}, 100},
                                           RimFillCase{"Radius140Blurred", {140, 2, 160, 110}, 80},
                                           RimFillCase{"Radius160", {160, 0, 160, 110}, 100},
                                           RimFillCase{"Radius190", {190, 0, 160, 110}, 60},
                                           RimFillCase{"Radius220Blurred", {220, 2, 160, 110}, 10},
                                           RimFillCase{"Radius260Blurred", {260, 2, 160, 110}, 10},
                                           RimFillCase{"Radius300Blurred", {300, 3, 160, 110}, 10}),
                         [](const auto& tp) { return std::string(tp.param.name); });

}  // namespace
}  // namespace fillfront
