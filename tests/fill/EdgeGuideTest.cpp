#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "FillLevels.h"
#include "FillPictures.h"
#include "fill/EdgeGuide.h"
#include "fill/ExemplarFill.h"
#include "fill/FillPlan.h"
#include "fill/PatchDistance.h"
#include "fill/PictureFill.h"

namespace fillfront {
namespace {

using testing::BoxOf;
using testing::Disc;
using testing::Grain;
using testing::LevelOf;
using testing::Mask;
using testing::Painted;
using testing::PlainDistance;
using testing::FillRun;
using testing::StartFill;

constexpr double kPi = 3.14159265358979323846;

// The signed distance of (x, y) from the line through (0, y0) of slope
// `slope`, in pixels.
double Across(double x, double y, double y0, double slope) {
  return (y - y0 - slope * x) / std::sqrt(1 + slope * slope);
}

// ------------------------------------------------------------ finding lines

struct FindCase {
  const char* name;
  std::function<TColor(int, int)> paint;
  bool found;  // a line along y = 60 + 0.3 x, within a pixel and 2 degrees
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class FindsLines : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindsLines, OnlyWhereAnEdgeRunsOnBothSidesOfTheHole) {
  const FindCase& c = GetParam();
  const Bitmap picture = Painted(200, 160, c.paint);
  const Mask hole = Disc(200, 160, 100, 90, 30);
  const FillLevel level = LevelOf(picture, hole);
  const std::vector<GuideLine> lines = FindGuideLines(level);
  if (!c.found) {
    EXPECT_TRUE(lines.empty()) << lines.size() << " lines";
    return;
  }
  ASSERT_FALSE(lines.empty());
  bool along = false;
  for (const GuideLine& l : lines) {
    const double angle = std::atan2(l.dy, l.dx) * 180 / kPi;
    const double want = std::atan(0.3) * 180 / kPi;
    const double apart = std::fmod(std::fabs(angle - want) + 360, 180);
    const bool parallel = std::min(apart, 180 - apart) < 2;
    // At the hole's middle, and across it on both sides.
    const double s = (100 - l.px) * l.dx + (90 - l.py) * l.dy;
    const double x = l.px + s * l.dx, y = l.py + s * l.dy;
    const bool through = std::fabs(Across(x, y, 60, 0.3)) < 2.5 && l.s0 < s - 30 && l.s1 > s + 30;
    along = along || (parallel && through);
  }
  EXPECT_TRUE(along);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, FindsLines,
    ::testing::Values(
        FindCase{"DarkThinLine",
                 [](int x, int y) {
                   return std::fabs(Across(x, y, 60, 0.3)) < 1.2 ? RGB(30, 30, 30) : Grain(x, y, 190);
                 },
                 true},
        FindCase{"StepEdge",
                 [](int x, int y) { return Grain(x, y, Across(x, y, 60, 0.3) < 0 ? 60 : 180); },
                 true},
        // The edge stops at the hole: nothing on the far side to meet.
        FindCase{"EdgeOnOneSide",
                 [](int x, int y) {
                   return Grain(x, y, x < 100 && Across(x, y, 60, 0.3) < 0 ? 60 : 180);
                 },
                 false},
        // The far side's edge lies 12 pixels lower: no straight line
        // joins them.
        FindCase{"SidesOutOfLine",
                 [](int x, int y) {
                   return Grain(x, y, Across(x, y, x < 100 ? 60 : 72, 0.3) < 0 ? 60 : 180);
                 },
                 false},
        // The bright side swaps over: not one edge.
        FindCase{"SidesSwapped",
                 [](int x, int y) {
                   const bool above = Across(x, y, 60, 0.3) < 0;
                   return Grain(x, y, above == (x < 100) ? 60 : 180);
                 },
                 false},
        FindCase{"GrainOnly", [](int x, int y) { return Grain(x, y, 128); }, false},
        // Stripes 3 pixels wide: a pattern, whose many parallel edges are
        // left to the repeat offsets.
        FindCase{"Stripes",
                 [](int x, int y) {
                   const auto band = static_cast<int>(std::floor(Across(x, y, 60, 0.3) / 3));
                   return Grain(x, y, (band % 2 + 2) % 2 == 0 ? 60 : 180);
                 },
                 false}),
    [](const auto& tp) { return std::string(tp.param.name); });

// Soft edges of one direction across the hole, each blurred over 12
// pixels and so found as several lines a pixel or two apart: many lines of
// one direction, on a few edges.  Unevenly spaced they are a rail's or
// planks' edges, each guided by one line (its strongest); evenly spaced, a
// pattern's, left to the repeat offsets as any pattern's edges are.
struct BlurredEdgesCase {
  const char* name;
  std::vector<double> at;  // where each edge crosses, from the line y = 60 + 0.3 x
  bool pattern;
};

void PrintTo(const BlurredEdgesCase& c, std::ostream* os) { *os << c.name; }

class BlurredEdges : public ::testing::TestWithParam<BlurredEdgesCase> {};

TEST_P(BlurredEdges, AreAPatternOnlyWhereEvenlySpaced) {
  const BlurredEdgesCase& c = GetParam();
  const Bitmap picture = Painted(200, 160, [&](int x, int y) {
    const double a = Across(x, y, 60, 0.3);
    double grey = 40;
    for (const double at : c.at) grey += 55 * std::clamp((a - at) / 12 + 0.5, 0.0, 1.0);
    return Grain(x, y, static_cast<int>(std::lround(grey)));
  });
  const FillLevel level = LevelOf(picture, Disc(200, 160, 100, 90, 30));
  GuideOptions all;
  all.patternLines = 1000;
  const std::size_t found = FindGuideLines(level, all).size();
  ASSERT_GE(found, 6u);  // as many as a pattern's
  const std::vector<GuideLine> kept = FindGuideLines(level);
  if (c.pattern) {
    EXPECT_LT(kept.size(), found / 2);
    return;
  }
  // One line on each of the edges crossing the hole; none a pixel or two
  // from another.
  EXPECT_GE(kept.size(), c.at.size() - 1);
  EXPECT_LT(kept.size(), found);
  for (std::size_t i = 0; i < kept.size(); ++i)
    for (std::size_t j = i + 1; j < kept.size(); ++j) {
      const GuideLine &a = kept[i], &b = kept[j];
      if (a.dx * b.dx + a.dy * b.dy < std::cos(3 * kPi / 180)) continue;
      EXPECT_GT(std::fabs(-a.dy * (b.px - a.px) + a.dx * (b.py - a.py)), 4) << i << ", " << j;
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, BlurredEdges,
                         ::testing::Values(BlurredEdgesCase{"UnevenlySpaced", {-36, -14, 0, 26}, false},
                                           BlurredEdgesCase{"EvenlySpaced", {-24, 0, 24}, true}),
                         [](const auto& tp) { return std::string(tp.param.name); });

// ------------------------------------------------------------ finding arcs

// The signed distance of (x, y) from the circle of radius r about (cx, cy),
// positive outside it.
double FromCircle(double x, double y, double cx, double cy, double r) {
  return std::hypot(x - cx, y - cy) - r;
}

struct ArcCase {
  const char* name;
  double radius;  // of the edge's circle, whose top passes (100, 90)
  bool joined;    // the guide follows the edge through the hole
  // Left of this x, beyond the hole, the edge turns down along a circle of
  // this radius instead, tangent to the first (0: it does not): a petal's
  // tip, where the edge bends far faster than where it crosses the hole.
  double tipX = 0, tipRadius = 0;
  // The edge blurred over about this many pixels (0: a step), as in a
  // photograph.
  double blur = 0;
};

// The signed distance from the case's edge, positive outside it (bright).
double FromRim(const ArcCase& c, double x, double y) {
  const double cx = 100, cy = 90 + c.radius;
  if (c.tipRadius <= 0 || x >= c.tipX) return FromCircle(x, y, cx, cy, c.radius);
  const double ty = cy - std::sqrt(c.radius * c.radius - (c.tipX - cx) * (c.tipX - cx));
  const double ux = (cx - c.tipX) / c.radius, uy = (cy - ty) / c.radius;
  return FromCircle(x, y, c.tipX + c.tipRadius * ux, ty + c.tipRadius * uy, c.tipRadius);
}

void PrintTo(const ArcCase& c, std::ostream* os) { *os << c.name; }

class JoinsArcs : public ::testing::TestWithParam<ArcCase> {};

// A circle's rim, dark inside, across a hole of radius 30: where it bends
// too much for one straight line, its two sides are joined by an arc, drawn
// on the rim, and nowhere else in the hole; an edge that bends back within
// the hole is no arc to carry through.
TEST_P(JoinsArcs, WhereAnEdgeBendsAcrossTheHole) {
  const ArcCase& c = GetParam();
  const Bitmap picture = Painted(200, 160, [&](int x, int y) {
    const double d = FromRim(c, x, y);
    const double bright = c.blur > 0 ? 0.5 + 0.5 * std::tanh(d / c.blur) : (d < 0 ? 0 : 1);
    return Grain(x, y, static_cast<int>(60 + 120 * bright));
  });
  const Mask hole = Disc(200, 160, 100, 90, 30);
  FillLevel level = LevelOf(picture, hole);
  SetGuide(level, FindGuideLines(level), 0, 1);
  int onRim = 0, guidedOnRim = 0, strayGuide = 0;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 200; ++x) {
      if (!hole(x, y)) continue;
      const double off = std::fabs(FromRim(c, x, y));
      const int g = level.guide.empty() ? 0 : level.guide[level.Index(x, y)];
      if (off < 0.5) {
        ++onRim;
        guidedOnRim += g >= 128 ? 1 : 0;
      }
      strayGuide += off > 4 && g > 0 ? 1 : 0;
    }
  ASSERT_GT(onRim, 40);
  if (c.joined) {
    EXPECT_GE(guidedOnRim, onRim * 9 / 10) << guidedOnRim << " of " << onRim;
  } else {
    EXPECT_EQ(guidedOnRim, 0);
  }
  EXPECT_EQ(strayGuide, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rims, JoinsArcs,
    ::testing::Values(ArcCase{"GentleBend", 250, true}, ArcCase{"LeafRim", 150, true},
                      // Turns by 50 degrees on each side of the hole.
                      ArcCase{"TightBend", 40, false},
                      // The leaf's rim again, blurred, but 10 pixels left of
                      // the hole it turns down a circle of radius 30: the
                      // stub's pixels further out point 15 degrees and more
                      // off its direction where it meets the hole.
                      ArcCase{"PetalTip", 150, true, 60, 30, 1.5}),
    [](const auto& tp) { return std::string(tp.param.name); });

// Without arcs, a bent rim gets no guide at all: no straight line fits it.
TEST(FindGuideLines, ArcsCanBeLeftOut) {
  const Bitmap picture = Painted(200, 160, [](int x, int y) {
    return Grain(x, y, FromCircle(x, y, 100, 240, 150) < 0 ? 60 : 180);
  });
  const FillLevel level = LevelOf(picture, Disc(200, 160, 100, 90, 30));
  GuideOptions straight;
  straight.arcs = false;
  EXPECT_TRUE(FindGuideLines(level, straight).empty());
  EXPECT_FALSE(FindGuideLines(level).empty());
}

// Levels with little or nothing known around the hole: no line, and no
// read outside the level (the sanitizer build runs these too).
struct BareCase {
  const char* name;
  int w, h;
  Rect hole;
};

void PrintTo(const BareCase& c, std::ostream* os) { *os << c.name; }

class NoLinesIn : public ::testing::TestWithParam<BareCase> {};

TEST_P(NoLinesIn, LevelsWithoutRoomForOne) {
  const BareCase& c = GetParam();
  const Bitmap picture = Painted(c.w, c.h, [](int x, int y) {
    return Grain(x, y, Across(x, y, 2, 0.3) < 0 ? 60 : 180);
  });
  Mask hole(c.w, c.h);
  hole.Add(c.hole);
  const FillLevel level = LevelOf(picture, hole);
  EXPECT_TRUE(FindGuideLines(level).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Levels, NoLinesIn,
    ::testing::Values(BareCase{"AllHole", 40, 30, {0, 0, 40, 30}},
                      BareCase{"OnePixel", 1, 1, {0, 0, 1, 1}},
                      BareCase{"NarrowerThanTheWindow", 3, 40, {0, 10, 3, 20}},
                      BareCase{"EdgeOnlyAlongTheBorder", 60, 40, {0, 0, 60, 36}},
                      BareCase{"NoHole", 60, 40, {0, 0, 0, 0}}),
    [](const auto& tp) { return std::string(tp.param.name); });

// ------------------------------------------------------------ the plane

TEST(SetGuide, DrawsTheLineAtEveryLevelsScale) {
  GuideLine line;  // y = 40 in the finest level, from x = 10 to x = 90
  line.px = 50;
  line.py = 40;
  line.s0 = -40;
  line.s1 = 40;
  FillLevel finest(100, 80), coarse(25, 20);
  SetGuide(finest, {line}, 0, 0.5);
  ASSERT_EQ(finest.guide.size(), 100u * 80u);
  EXPECT_EQ(finest.guideGain, 0.5);
  EXPECT_EQ(finest.guide[finest.Index(50, 40)], 255);
  EXPECT_GT(finest.guide[finest.Index(50, 41)], finest.guide[finest.Index(50, 42)]);
  EXPECT_EQ(finest.guide[finest.Index(50, 43)], 0);  // kGuideHalfWidth away
  EXPECT_EQ(finest.guide[finest.Index(5, 40)], 0);   // beyond its end
  // Level 2: the finest level's row 40 is this level's 9.875.
  SetGuide(coarse, {line}, 2, 0.5);
  ASSERT_EQ(coarse.guide.size(), 25u * 20u);
  EXPECT_GT(coarse.guide[coarse.Index(12, 10)], 200);
  EXPECT_EQ(coarse.guide[coarse.Index(12, 13)], 0);
  // No line, or no weight: no plane.
  SetGuide(finest, {}, 0, 0.5);
  EXPECT_TRUE(finest.guide.empty());
  SetGuide(coarse, {line}, 2, 0);
  EXPECT_TRUE(coarse.guide.empty());
}

// The guide enters the distance as its weighted squared differences, and
// only there: patches away from it keep the colour's distance.
TEST(PatchDistance, AddsTheGuidesWeightedDifferences) {
  const Bitmap picture = testing::Textured(60, 40, 3);
  Mask hole(60, 40);
  hole.Add({24, 14, 36, 26});
  FillLevel level = LevelOf(picture, hole);
  GuideLine line;
  line.px = 30;
  line.py = 20;
  line.s0 = -30;
  line.s1 = 30;
  SetGuide(level, {line}, 0, 0.25);
  const PatchDistance distance(level, 3);
  const auto at = [&](int x, int y) { return level.Index(x, y); };
  const auto guideSsd = [&](int tx, int ty, int sx, int sy) {
    std::uint64_t sum = 0;
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx) {
        const int d = level.guide[at(tx + dx, ty + dy)] - level.guide[at(sx + dx, sy + dy)];
        sum += static_cast<std::uint64_t>(d * d);
      }
    return sum;
  };
  constexpr std::uint32_t kNoBound = std::numeric_limits<std::uint32_t>::max();
  struct Pair {
    int tx, ty, sx, sy;
  };
  for (const Pair& p : {Pair{30, 20, 10, 20}, Pair{30, 20, 10, 23}, Pair{30, 21, 50, 31},
                        Pair{30, 32, 10, 8}}) {
    const std::uint64_t plain = PlainDistance(level, 3, p.tx, p.ty, p.sx, p.sy);
    const std::uint64_t guide = guideSsd(p.tx, p.ty, p.sx, p.sy);
    EXPECT_EQ(distance(at(p.tx, p.ty), at(p.sx, p.sy), kNoBound),
              plain + static_cast<std::uint64_t>(0.25 * static_cast<double>(guide)))
        << p.tx << "," << p.ty << " from " << p.sx << "," << p.sy;
  }
  // Along the line the guide agrees; across it, it does not.
  EXPECT_EQ(guideSsd(30, 20, 10, 20), 0u);
  EXPECT_GT(guideSsd(30, 20, 10, 23), 0u);
  EXPECT_EQ(guideSsd(30, 32, 10, 8), 0u);  // neither patch reaches the line
}

// ------------------------------------------------------------ the fill

// A dark line a pixel wide across grey grain with faint diagonal stripes,
// and a hole 120 pixels wide over its middle, filled over levels down to
// an eighth, where the line is all but gone and a 7 x 7 patch covers 56
// pixels.  The filled line runs on, in place, through the hole, and
// nothing dark is left beside it.  Without the guide the stripes win and
// the line is lost.
struct LineThrough {
  int columns = 0;    // hole columns along the line
  int dark = 0;       // of them, those with the line in place
  int strayDark = 0;  // dark hole pixels 4 or more pixels off the line
};

// The line y = y0 + slope x in `filled` over the hole's columns within
// `box`: in place where a pixel within `window` rows of it is below
// `darkBelow`; stray where such a pixel of the box lies 4 pixels or more
// off it.
LineThrough MeasureLine(const Bitmap& filled, const Mask& hole, const Rect& box, double y0,
                        double slope, int window, int darkBelow) {
  LineThrough r;
  for (int x = box.left; x < box.right; ++x) {
    const int lineY = static_cast<int>(std::lround(y0 + slope * x));
    if (!hole(x, lineY)) continue;
    ++r.columns;
    bool dark = false;
    for (int y = lineY - window; y <= lineY + window; ++y)
      dark = dark || static_cast<int>(filled.Pixel(x, y) & 0xFF) < darkBelow;
    r.dark += dark ? 1 : 0;
    for (int y = box.top; y < box.bottom; ++y) {
      const bool off = std::fabs(Across(x, y, y0, slope)) >= 4;
      if (off && static_cast<int>(filled.Pixel(x, y) & 0xFF) < darkBelow) ++r.strayDark;
    }
  }
  return r;
}

LineThrough FillAcrossLine(double guideGain) {
  const double y0 = 60, slope = 0.25;
  const Bitmap picture = Painted(360, 240, [&](int x, int y) {
    if (std::fabs(Across(x, y, y0, slope)) < 0.6) return RGB(20, 20, 20);
    const auto h = static_cast<std::uint32_t>(x * 73856093u ^ y * 19349663u) * 2654435761u;
    const int v = 150 + static_cast<int>((h >> 24) % 61);
    const int stripe = ((x + 2 * y) / 5) % 2 == 0 ? 0 : 25;
    return RGB(v - stripe, v - stripe, v - stripe);
  });
  Mask hole(360, 240);
  const Rect box{120, 70, 240, 150};
  hole.Add(box);
  FillOptions options;
  options.coarsestHoleSide = 32;
  options.guideGain = guideGain;
  Bitmap filled;
  FillRecord record;
  EXPECT_EQ(FillPicture(picture, hole.bits, filled, record, options), FillOutcome::Filled);
  return MeasureLine(filled, hole, box, y0, slope, 2, 90);
}

TEST(PictureFill, AStraightLineCrossesAHoleWiderThanACoarsePatch) {
  const LineThrough guided = FillAcrossLine(FillOptions{}.guideGain);
  ASSERT_GT(guided.columns, 100);
  EXPECT_GE(guided.dark, guided.columns * 19 / 20);
  EXPECT_EQ(guided.strayDark, 0);
  const LineThrough unguided = FillAcrossLine(0);
  EXPECT_LT(unguided.dark, unguided.columns / 2);
}

// ------------------------------------------------------------ the start

// The front-driven start with and without the guide, on a faint line a
// pixel wide across grey grain with diagonal stripes, a 40 x 40 hole over
// its middle: the guide at the hole's pixels makes each patch on the line
// take its source on the line, so that the line runs on through the hole,
// in place, and nothing as dark is put beside it.  By colour alone the
// stripes win, and the line is lost in most of the hole.
LineThrough StartAcrossLine(double weight) {
  // Darker than any pixel of the grain (125 to 210), but by less than the
  // stripes differ.
  constexpr int kLine = 110;
  const double y0 = 20, slope = 0.25;
  const Bitmap picture = Painted(160, 100, [&](int x, int y) {
    const auto h = static_cast<std::uint32_t>(x * 73856093u ^ y * 19349663u) * 2654435761u;
    const int v = 150 + static_cast<int>((h >> 24) % 61);
    const int stripe = ((x + 2 * y) / 5) % 2 == 0 ? 0 : 25;
    if (std::fabs(Across(x, y, y0, slope)) < 0.6) return RGB(kLine, kLine, kLine);
    return RGB(v - stripe, v - stripe, v - stripe);
  });
  Mask hole(160, 100);
  const Rect box{60, 20, 100, 60};
  hole.Add(box);
  FillLevel level = LevelOf(picture, hole);
  GuideLine line;
  line.px = 80;
  line.py = y0 + slope * 80;
  line.dx = 1 / std::sqrt(1 + slope * slope);
  line.dy = slope / std::sqrt(1 + slope * slope);
  line.s0 = -70;
  line.s1 = 70;
  SetGuide(level, {line}, 0, 1);
  const FillRun start = StartFill(picture, hole, ExemplarGuide{level.guide.data(), weight});
  EXPECT_EQ(start.outcome, FillOutcome::Filled);
  const Bitmap& result = start.result;
  return MeasureLine(result, hole, box, y0, slope, 1, kLine + 15);
}

TEST(ExemplarFill, TheGuideCarriesALineThroughTheStart) {
  const LineThrough guided = StartAcrossLine(FillOptions{}.startGuideGain);
  const LineThrough plain = StartAcrossLine(0);
  ASSERT_GT(guided.columns, 30);
  EXPECT_EQ(guided.dark, guided.columns);
  EXPECT_EQ(guided.strayDark, 0);
  EXPECT_LT(plain.dark, plain.columns * 3 / 4);
}

// ------------------------------------------------------------ an edge from one side

// A light stem 12 pixels wide (rows 44 to 55) runs into a hole of 60 x 60
// from the right, and on the left the hole's border cuts a paler node
// that ends it (8 of its 12 pixels outside the hole); beyond it only the
// dark grain.  Its upper edge, y = 43.5, is a guide line found strongly
// on the right and by the node's few pixels on the left.
constexpr int kStem = 150, kNode = 180;
constexpr Rect kStemHole{70, 20, 130, 80};

Bitmap StemToANode() {
  return Painted(200, 100, [](int x, int y) {
    const bool across = y >= 44 && y < 56;
    if (across && x >= kStemHole.right - 4) return Grain(x, y, kStem);
    if (across && x >= kStemHole.left - 8 && x < kStemHole.left + 4) return Grain(x, y, kNode);
    return Grain(x, y, 60);
  });
}

GuideLine StemEdge(double before, double after, const Rect& hole = kStemHole) {
  GuideLine line;
  line.px = 100;
  line.py = 43.5;
  line.s0 = -38;  // from the node's far end
  line.s1 = 95;
  line.r0 = hole.left - 100.5;  // across the hole
  line.r1 = hole.right - 100.5;
  line.before = before;
  line.after = after;
  return line;
}

TEST(FindGuideLines, WeighsTheEdgeOnEachSideOfTheRunItCrosses) {
  Mask hole(200, 100);
  hole.Add(kStemHole);
  const std::vector<GuideLine> lines = FindGuideLines(LevelOf(StemToANode(), hole));
  const GuideLine* upper = nullptr;
  for (const GuideLine& line : lines)
    if (std::fabs(line.py + (100 - line.px) * line.dy / line.dx - 43.5) < 1 && std::fabs(line.dy) < 0.02)
      upper = &line;
  ASSERT_NE(upper, nullptr);
  // The run is the hole's width along the line, whichever way it points.
  const double a = upper->px + upper->r0 * upper->dx, b = upper->px + upper->r1 * upper->dx;
  EXPECT_NEAR(std::min(a, b), kStemHole.left - 0.5, 1.5);
  EXPECT_NEAR(std::max(a, b), kStemHole.right - 0.5, 1.5);
  // Found strongly where the stem runs, weakly at the node.
  const double right = upper->dx > 0 ? upper->after : upper->before;
  const double left = upper->dx > 0 ? upper->before : upper->after;
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 2 * left);
}

struct LeadCase {
  const char* name;
  double before, after;
  Rect hole;
  // 1: the right side leads, -1: the left, 0: no line leads.
  int leads;
};

void PrintTo(const LeadCase& c, std::ostream* os) { *os << c.name; }

class LeadsAnEdge : public ::testing::TestWithParam<LeadCase> {};

TEST_P(LeadsAnEdge, FromItsStrongSideOnlyAcrossAHoleItCrosses) {
  const LeadCase& c = GetParam();
  Mask hole(200, 100);
  hole.Add(c.hole);
  const FillLevel level = LevelOf(StemToANode(), hole);
  const EdgeLead lead = LeadEdges(level, {StemEdge(c.before, c.after, c.hole)}, 0);
  if (c.leads == 0) {
    EXPECT_TRUE(lead.order.empty());
    EXPECT_TRUE(lead.line.empty());
    return;
  }
  ASSERT_EQ(lead.order.size(), level.hole.size());
  ASSERT_EQ(lead.line.size(), level.hole.size());
  const auto order = [&](int x, int y) { return lead.order[level.Index(x, y)]; };
  const auto line = [&](int x, int y) { return lead.line[level.Index(x, y)]; };
  // On the line first, from the strong side to the weak; then its flanks.
  const int strong = c.leads > 0 ? c.hole.right - 1 : c.hole.left;
  const int weak = c.leads > 0 ? c.hole.left : c.hole.right - 1;
  EXPECT_GT(order(strong, 44), order(100, 44));
  EXPECT_GT(order(100, 44), order(weak, 44));
  EXPECT_GE(order(weak, 44), 3.0f);
  EXPECT_GT(order(weak, 44), order(strong, 50));
  EXPECT_GE(order(strong, 50), 1.0f);
  EXPECT_EQ(order(100, 60), 0.0f);  // past the flank
  EXPECT_EQ(line(100, 44), 1);
  EXPECT_EQ(line(100, 60), 0);
  // The edge's own patches lie on its strong side.
  const int outside = c.leads > 0 ? c.hole.right + 5 : c.hole.left - 5;
  const int across = c.leads > 0 ? c.hole.left - 5 : c.hole.right + 5;
  EXPECT_EQ(line(outside, 44), 1);
  EXPECT_EQ(order(outside, 44), 0.0f);
  EXPECT_EQ(line(across, 44), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LeadsAnEdge,
    ::testing::Values(
        LeadCase{"StrongOnTheRight", 60, 1000, kStemHole, 1},
        LeadCase{"StrongOnTheLeft", 1000, 60, kStemHole, -1},
        LeadCase{"FoundAlikeOnBothSides", 200, 1000, kStemHole, 0},
        LeadCase{"ByNoPixelOnOneSide", 0, 1000, kStemHole, 0},
        // A stroke along the edge: too narrow across it for the flanks.
        LeadCase{"StrokeAlongIt", 60, 1000, Rect{70, 38, 130, 50}, 0},
        // Across too few pixels: meeting halfway is as good.
        LeadCase{"ShortRun", 60, 1000, Rect{90, 20, 110, 80}, 0}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(LeadEdges, NotWhereTheColoursBesideTheEdgeDiffer) {
  // The stem red on the right, green at the node.
  const Bitmap picture = Painted(200, 100, [](int x, int y) {
    const bool across = y >= 44 && y < 56;
    if (across && x >= kStemHole.right - 4) return RGB(200, 40, 40);
    if (across && x >= kStemHole.left - 8 && x < kStemHole.left + 4) return RGB(40, 200, 40);
    return Grain(x, y, 60);
  });
  Mask hole(200, 100);
  hole.Add(kStemHole);
  EXPECT_TRUE(LeadEdges(LevelOf(picture, hole), {StemEdge(60, 1000)}, 0).order.empty());
}

// The front-driven start across the stem: led, the stem runs on to the
// node from the right; not led, the fronts from both sides meet, and the
// node's look runs in from the left.  The columns of the hole whose stem
// rows within the led edge's flanks (rows 45 to 51) are all within 12 of
// the stem's grey.
int StemColumns(bool lead) {
  const Bitmap picture = StemToANode();
  Mask hole(200, 100);
  hole.Add(kStemHole);
  FillLevel level = LevelOf(picture, hole);
  const std::vector<GuideLine> lines{StemEdge(60, 1000)};
  SetGuide(level, lines, 0, 1);
  const EdgeLead edges = lead ? LeadEdges(level, lines, 0) : EdgeLead();
  EXPECT_EQ(edges.order.empty(), !lead);
  ExemplarGuide guide{level.guide.data(), FillOptions{}.startGuideGain};
  if (lead) {
    guide.lead = edges.order.data();
    guide.leadLine = edges.line.data();
  }
  const FillRun start = StartFill(picture, hole, guide);
  EXPECT_EQ(start.outcome, FillOutcome::Filled);
  const Bitmap& result = start.result;
  int columns = 0;
  for (int x = kStemHole.left + 4; x < kStemHole.right; ++x) {
    bool stem = true;
    for (int y = 45; y < 52; ++y) stem = stem && std::abs(static_cast<int>(result.Pixel(x, y) & 0xFF) - kStem) <= 12;
    columns += stem ? 1 : 0;
  }
  return columns;
}

TEST(ExemplarFill, ALeadCarriesAnEdgeAcrossFromItsStrongSide) {
  const int led = StemColumns(true), met = StemColumns(false);
  EXPECT_GE(led, 56 * 9 / 10);  // of 56 columns
  EXPECT_LT(met, 56 * 3 / 4);
}

// ------------------------------------------------------------ soft edges

// Bands of grey (70, 130, 90, 150) across the picture, slanting down,
// their three edges blurred by a Gaussian of `sigma` pixels, over faint
// grain.  At a sigma of 9 an edge changes by at most 4 grey levels a
// pixel, under what a line's pixels need at the picture's resolution; at
// a quarter of it, by four times as much.
constexpr double kSoftY0 = 80, kSoftSlope = 0.3;
constexpr double kSoftEdges[] = {-22, 14, 44};
constexpr int kSoftGreys[] = {70, 130, 90, 150};

Bitmap SoftEdges(int w, int h, double sigma) {
  return Painted(w, h, [sigma](int x, int y) {
    const double a = Across(x, y, kSoftY0, kSoftSlope);
    double v = kSoftGreys[0];
    for (int e = 0; e < 3; ++e)
      v += (kSoftGreys[e + 1] - kSoftGreys[e]) * 0.5 *
           (1 + std::erf((a - kSoftEdges[e]) / (sigma * std::sqrt(2.0))));
    return Grain(x, y, static_cast<int>(std::lround(v)));
  });
}

// What the plan's guide holds: its levels, the finest level's guide
// pixels, and at the coarsest level the hole's guide pixels and the
// columns where an edge crosses the hole, of which those with a guide
// pixel of at least 200 within one of the level's pixels of the edge's
// place; and whether the coarsest level's guide is what the finest
// level's lines alone draw there.
struct SoftGuide {
  int levels = 0;
  std::size_t finestGuided = 0;  // guide pixels at the finest level
  int columns = 0, onEdge = 0;
  std::size_t holeGuided = 0;
  bool finestLinesAlone = false;
};

// One soft edge along the bands' first, blurred as they are, with dark
// green above it all along, and below it light green left of the
// picture's middle but a red of nearly the same grey right of it: two
// things' edges in line (each too soft for a line at the picture's
// resolution, and the red's border with the green too faint for one).
Bitmap TwoEdgesInLine(int w, int h) {
  return Painted(w, h, [w](int x, int y) {
    const double t =
        0.5 * (1 + std::erf((Across(x, y, kSoftY0, kSoftSlope) - kSoftEdges[0]) / (9 * std::sqrt(2.0))));
    const bool left = x < w / 2;
    const auto mix = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    const int r = mix(70, left ? 110 : 255), g = mix(110, left ? 180 : 120), b = mix(70, left ? 110 : 100);
    const int n = static_cast<int>(Grain(x, y, 128) & 0xFF) - 128;
    return RGB(std::clamp(r + n, 0, 255), std::clamp(g + n, 0, 255), std::clamp(b + n, 0, 255));
  });
}

SoftGuide PlanAcross(const Bitmap& picture, const Mask& hole) {
  FillOptions options;
  options.coarsestHoleSide = 48;
  const std::optional<FillPlan> plan = PlanFill(picture, hole.bits, BoxOf(hole), options);
  SoftGuide r;
  if (!plan) return r;
  r.levels = static_cast<int>(plan->levels.size());
  for (std::uint8_t g : plan->levels.front().guide) r.finestGuided += g != 0;
  const FillLevel& top = plan->levels.back();
  const int l = r.levels - 1;
  FillLevel alone = top;
  SetGuide(alone, FindGuideLines(plan->levels.front()), l, options.guideGain);
  r.finestLinesAlone = alone.guide == top.guide;
  if (top.guide.empty()) return r;
  const double k = std::ldexp(1.0, l);
  const double norm = std::sqrt(1 + kSoftSlope * kSoftSlope);
  for (int y = 0; y < top.height; ++y)
    for (int x = 0; x < top.width; ++x)
      r.holeGuided += top.hole[top.Index(x, y)] != 0 && top.guide[top.Index(x, y)] != 0;
  for (const double edge : kSoftEdges)
    for (int x = 0; x < top.width; ++x) {
      // The edge's place in this column, in the level's pixels.
      const double fx = plan->x0 + (x + 0.5) * k - 0.5;
      const double y = ((kSoftY0 + kSoftSlope * fx + edge * norm) - plan->y0 + 0.5) / k - 0.5;
      const int iy = static_cast<int>(std::lround(y));
      if (iy < 0 || iy >= top.height || top.hole[top.Index(x, iy)] == 0) continue;
      ++r.columns;
      bool on = false;
      for (int t = std::max(0, iy - 1); t <= std::min(top.height - 1, iy + 1); ++t)
        on = on || (std::fabs(t - y) <= 1 && top.guide[top.Index(x, t)] >= 200);
      r.onEdge += on ? 1 : 0;
    }
  return r;
}

// Three edges blurred over some forty pixels cross a round hole 160
// pixels across: too soft for a line at the picture's resolution, they
// are found at the coarsest level, a quarter of the size, and drawn there,
// along the edges.  Across a band 64 pixels wide they are not: the hole
// is 8 of that level's pixels deep, and its patches see both sides.  Nor
// are edges that the finest level found drawn again.
TEST(PlanFill, DrawsSoftEdgesIntoTheCoarsestLevelOfADeepHole) {
  const Mask disc = Disc(320, 320, 160, kSoftY0 + kSoftSlope * 160, 80);
  const SoftGuide deep = PlanAcross(SoftEdges(320, 320, 9), disc);
  ASSERT_EQ(deep.levels, 3);
  EXPECT_EQ(deep.finestGuided, 0u);
  ASSERT_GT(deep.columns, 90);
  EXPECT_EQ(deep.onEdge, deep.columns);

  Mask band(320, 320);
  band.Add({128, 40, 192, 280});
  const SoftGuide shallow = PlanAcross(SoftEdges(320, 320, 9), band);
  ASSERT_EQ(shallow.levels, 3);
  EXPECT_EQ(shallow.holeGuided, 0u);

  const SoftGuide sharp = PlanAcross(SoftEdges(320, 320, 0.7), disc);
  ASSERT_EQ(sharp.levels, 3);
  EXPECT_GT(sharp.finestGuided, 0u);
  EXPECT_EQ(sharp.onEdge, sharp.columns);
  EXPECT_TRUE(sharp.finestLinesAlone);

  // Two things' edges in line are no edge across the hole.
  const Mask onFirst = Disc(320, 320, 160, kSoftY0 + kSoftSlope * 160 + kSoftEdges[0], 80);
  const SoftGuide mixed = PlanAcross(TwoEdgesInLine(320, 320), onFirst);
  ASSERT_EQ(mixed.levels, 3);
  EXPECT_EQ(mixed.finestGuided, 0u);
  EXPECT_EQ(mixed.holeGuided, 0u);
}
}  // namespace
}  // namespace fillfront
