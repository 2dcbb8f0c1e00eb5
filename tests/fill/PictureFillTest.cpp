#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "FillPictures.h"
#include "fill/FillLevel.h"
#include "fill/FillPlan.h"
#include "fill/PatchDistance.h"
#include "fill/PictureFill.h"
#include "fill/TexturePlane.h"
#include "platform/PictureFiles.h"

namespace fillfront {
namespace {

using testing::CoffeeCrop;
using testing::FillRun;
using testing::StartFill;
using testing::Disc;
using testing::Grain;
using testing::Mask;
using testing::Painted;
using testing::Textured;
using testing::WithHole;
using testing::WithNoiseInHole;

// ------------------------------------------------------------ running a fill

struct PictureRun {
  FillOutcome outcome = FillOutcome::NoSourcePatch;
  Bitmap filled;
  FillRecord record;
  std::vector<Rect> progress;
  // The filled picture as the last progress call found it, and whether a
  // call ever found a pixel outside the hole changed.
  Bitmap lastShown;
  bool outsideChanged = false;
};

// With `watch`, every progress call looks at the whole filled picture.
PictureRun RunPicture(const Bitmap& picture, const Mask& hole, const FillOptions& options = {},
                      bool watch = false) {
  PictureRun run;
  PictureProgress progress = [&](const Rect& changed) {
    run.progress.push_back(changed);
    if (!watch) return;
    run.lastShown = run.filled;
    for (int y = 0; y < hole.height; ++y)
      for (int x = 0; x < hole.width; ++x)
        if (!hole(x, y) && run.filled.Pixel(x, y) != picture.Pixel(x, y)) run.outsideChanged = true;
  };
  run.outcome = FillPicture(picture, hole.bits, run.filled, run.record, options, progress);
  return run;
}

// Every pixel outside the hole is the picture's; every hole pixel a colour
// (no feature byte) within the range, channel by channel, of the known
// pixels: every estimate is a mean or a copy of known colours.
void ExpectOnlyTheHoleFilled(const Bitmap& picture, const Mask& hole, const Bitmap& filled) {
  ASSERT_EQ(filled.Width(), picture.Width());
  ASSERT_EQ(filled.Height(), picture.Height());
  const int w = picture.Width(), h = picture.Height();
  int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
  for (int y = 0; y < h; ++y) {
    const TColor* in = picture.Row(y);
    const std::uint8_t* gone = hole.bits.data() + static_cast<std::size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      if (gone[x]) continue;
      const int channel[3] = {RedOf(in[x]), GreenOf(in[x]), BlueOf(in[x])};
      for (int k = 0; k < 3; ++k) {
        low[k] = std::min(low[k], channel[k]);
        high[k] = std::max(high[k], channel[k]);
      }
    }
  }
  for (int y = 0; y < h; ++y) {
    const TColor* in = picture.Row(y);
    const TColor* out = filled.Row(y);
    const std::uint8_t* gone = hole.bits.data() + static_cast<std::size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      const TColor c = out[x];
      if (!gone[x]) {
        ASSERT_EQ(c, in[x]) << "outside the hole at " << x << "," << y;
        continue;
      }
      ASSERT_EQ(c >> 24, 0u) << x << "," << y;
      const int channel[3] = {RedOf(c), GreenOf(c), BlueOf(c)};
      for (int k = 0; k < 3; ++k) {
        ASSERT_GE(channel[k], low[k]) << x << "," << y << " channel " << k;
        ASSERT_LE(channel[k], high[k]) << x << "," << y << " channel " << k;
      }
    }
  }
}

// The record's levels, coarsest first, each half the next (rounded up),
// the last the area within the picture; a coarsest pixel covers `scale`
// of the picture's across; the fill order is the coarsest level's.
void ExpectLevelsRecorded(const FillRecord& record, const Bitmap& picture) {
  ASSERT_FALSE(record.levels.empty());
  const std::size_t n = record.levels.size();
  EXPECT_EQ(record.scale, 1 << (n - 1));
  for (std::size_t i = 0; i + 1 < n; ++i) {
    EXPECT_EQ(record.levels[i].Width(), (record.levels[i + 1].Width() + 1) / 2) << "level " << i;
    EXPECT_EQ(record.levels[i].Height(), (record.levels[i + 1].Height() + 1) / 2) << "level " << i;
  }
  EXPECT_EQ(record.width, record.levels[0].Width());
  EXPECT_EQ(record.height, record.levels[0].Height());
  EXPECT_GE(record.originX, 0);
  EXPECT_GE(record.originY, 0);
  EXPECT_LE(record.originX + record.levels.back().Width(), picture.Width());
  EXPECT_LE(record.originY + record.levels.back().Height(), picture.Height());
}

Mask HoleOf(int w, int h, const std::vector<Rect>& rects) {
  Mask hole(w, h);
  for (const Rect& r : rects) hole.Add(r);
  return hole;
}

// Levels chosen by the hole's box alone: these tests make small holes
// span several levels, which the bound on a thin hole's depth would not
// let them.
FillOptions WithCoarsestHoleSide(int side) {
  FillOptions options;
  options.coarsestHoleSide = side;
  options.minCoarsestDepth = 0;
  return options;
}

// ------------------------------------------------------------ flat pictures

struct FlatCase {
  const char* name;
  int w, h;
  std::vector<Rect> hole;
  int coarsestHoleSide;
  std::size_t minLevels, maxLevels;
};

void PrintTo(const FlatCase& c, std::ostream* os) { *os << c.name; }

class FlatPictures : public ::testing::TestWithParam<FlatCase> {};

TEST_P(FlatPictures, FillFlat) {
  const FlatCase& c = GetParam();
  const TColor colour = RGB(90, 140, 200);
  const Bitmap picture(c.w, c.h, colour);
  const Mask hole = HoleOf(c.w, c.h, c.hole);
  const PictureRun run =
      RunPicture(WithNoiseInHole(picture, hole, 4), hole, WithCoarsestHoleSide(c.coarsestHoleSide));
  ASSERT_EQ(run.outcome, FillOutcome::Filled);
  ExpectLevelsRecorded(run.record, picture);
  EXPECT_GE(run.record.levels.size(), c.minLevels);
  EXPECT_LE(run.record.levels.size(), c.maxLevels);
  EXPECT_EQ(run.filled, picture);
}

// 150 x 100 with coarsest side 64: 75 > 64, 38 fits: three levels.  A
// 10 x 10 hole fits at once.  The thin hole is 260 long, in a picture only
// 60 high: some levels, however many the area allows.
INSTANTIATE_TEST_SUITE_P(
    Holes, FlatPictures,
    ::testing::Values(FlatCase{"SeveralLevels", 300, 200, {{75, 50, 225, 150}}, 64, 3, 3},
                      FlatCase{"OneLevel", 40, 30, {{15, 10, 25, 20}}, 64, 1, 1},
                      FlatCase{"ThinAndLong", 300, 60, {{20, 28, 280, 32}}, 32, 2, 5}),
    [](const auto& tp) { return std::string(tp.param.name); });

// ------------------------------------------------------------ how many levels

// Levels are added until the hole's larger side, in the coarsest level's
// own pixels, is at most coarsestHoleSide (32 here); the hole's pixels at
// the coarsest level are those the fill order filled.  In a 300 x 240
// picture, with the margin of 48 and areas wide enough for every level:
// - 64 wide from x = 100: from the area's column 48 to 111, at half size
//   24..55, 32 pixels: two levels.
// - 64 wide from x = 1: the area starts at the picture's edge, so columns
//   1..64, at half size 0..32, 33 pixels; at a quarter 0..16: three levels.
// - 33 wide from x = 1: at half size 0..16, 17 pixels: two levels.
// - 32 x 32: one level.
struct LevelCountCase {
  const char* name;
  Rect hole;
  std::size_t levels;
};

void PrintTo(const LevelCountCase& c, std::ostream* os) { *os << c.name; }

class LevelCount : public ::testing::TestWithParam<LevelCountCase> {};

TEST_P(LevelCount, CoarsestHoleIsAtMostTheSide) {
  const LevelCountCase& c = GetParam();
  const Bitmap picture = Textured(300, 240, 16);
  const Mask hole = HoleOf(300, 240, {c.hole});
  const PictureRun run =
      RunPicture(WithHole(picture, hole, kWhite), hole, WithCoarsestHoleSide(32));
  ASSERT_EQ(run.outcome, FillOutcome::Filled);
  ExpectLevelsRecorded(run.record, picture);
  const FillRecord& record = run.record;
  ASSERT_EQ(record.filledAt.size(), static_cast<std::size_t>(record.width) * record.height);
  Rect coarse{record.width, record.height, 0, 0};
  for (int y = 0; y < record.height; ++y)
    for (int x = 0; x < record.width; ++x)
      if (record.filledAt[static_cast<std::size_t>(y) * record.width + x] > 0)
        coarse = Union(coarse, Rect{x, y, x + 1, y + 1});
  EXPECT_LE(std::max(coarse.right - coarse.left, coarse.bottom - coarse.top), 32)
      << "hole " << coarse.left << "," << coarse.top << " - " << coarse.right << ","
      << coarse.bottom << " at the coarsest of " << record.levels.size() << " levels";
  EXPECT_EQ(record.levels.size(), c.levels);
}

INSTANTIATE_TEST_SUITE_P(
    Holes, LevelCount,
    ::testing::Values(LevelCountCase{"AlignedWithTheLevels", {100, 100, 164, 120}, 2},
                      LevelCountCase{"AcrossTheLevels", {1, 100, 65, 120}, 3},
                      LevelCountCase{"OddSide", {1, 100, 34, 120}, 2},
                      LevelCountCase{"AtMostTheSide", {100, 100, 132, 132}, 1}),
    [](const auto& tp) { return std::string(tp.param.name); });

// Any nonzero byte of the mask is hole.
// ------------------------------------------------------------ whole patches to copy

// A grid of thin strokes over a calm grey field, with a disc deep enough
// for a coarser level, beside a field of dark spots on orange that no
// stroke touches: at the level the hole's box asks for the strokes, each
// level pixel in the hole when any pixel under it is, leave the grey no
// whole 9 x 9 patch, and the start copied the spots into the disc.  (With
// strokes 24 pixels apart a few grey patches are left there, and whether
// the spots come in then depends on the compiler's rounding.)  The spots
// may lie beside the grey, or make most of a wider picture, the hole's
// box reaching over them to a small disc at the far side: there most of
// the known pixels keep whole patches, all of them spots.
constexpr int kStrokesH = 240;

struct StrokesCase {
  const char* name;
  int spacing, width;
};

struct StrokesField {
  const char* name;
  int width, calmRight;
  bool farDisc;
};

void PrintTo(const StrokesCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const StrokesField& f, std::ostream* os) { *os << f.name; }

Mask StrokesOverTheCalm(const StrokesCase& c, const StrokesField& f) {
  Mask hole(f.width, kStrokesH);
  for (int x = 10; x + c.width < f.calmRight - 10; x += c.spacing) hole.Add({x, 10, x + c.width, kStrokesH - 10});
  for (int y = 10; y + c.width < kStrokesH - 10; y += c.spacing) hole.Add({10, y, f.calmRight - 10, y + c.width});
  const int r = std::min(40, f.calmRight / 2 - 20);
  Mask discs = Disc(f.width, kStrokesH, f.calmRight / 2, kStrokesH / 2, r);
  if (f.farDisc) {
    const Mask far = Disc(f.width, kStrokesH, f.width - 30, kStrokesH / 2, 10);
    for (std::size_t i = 0; i < discs.bits.size(); ++i) discs.bits[i] |= far.bits[i];
  }
  for (std::size_t i = 0; i < hole.bits.size(); ++i) hole.bits[i] |= discs.bits[i];
  return hole;
}

// The hole's pixels more than 30 levels from the grey in some channel.
int OffTheGrey(const Bitmap& filled, const Mask& hole, int calmRight) {
  int off = 0;
  for (int y = 0; y < kStrokesH; ++y)
    for (int x = 0; x < calmRight; ++x) {
      if (!hole(x, y)) continue;
      const TColor c = filled.Pixel(x, y);
      off += std::abs(RedOf(c) - 150) > 30 || std::abs(GreenOf(c) - 150) > 30 ||
             std::abs(BlueOf(c) - 150) > 30;
    }
  return off;
}

class Strokes : public ::testing::TestWithParam<std::tuple<StrokesCase, StrokesField>> {};

TEST_P(Strokes, LeaveTheCoarsestLevelWholePatchesToCopy) {
  const auto& [strokes, field] = GetParam();
  const int calmRight = field.calmRight;
  const Bitmap picture = Painted(field.width, kStrokesH, [calmRight](int x, int y) {
    if (x < calmRight) return Grain(x, y, 150);
    const bool spot = (x / 6 + y / 6) % 2 == 0 && x % 6 < 3 && y % 6 < 3;
    return spot ? RGB(60, 30, 10) : RGB(230, 140, 40);
  });
  const Mask hole = StrokesOverTheCalm(strokes, field);
  FillOptions byBox;
  byBox.minWholePatchShare = 0;
  const std::optional<FillPlan> plan = PlanFill(picture, hole.bits, BoxOf(hole), FillOptions{});
  const std::optional<FillPlan> boxed = PlanFill(picture, hole.bits, BoxOf(hole), byBox);
  ASSERT_TRUE(plan && boxed);
  EXPECT_LT(plan->Coarsest(), boxed->Coarsest());
  EXPECT_EQ(plan->Coarsest() + plan->levelsForSources, boxed->Coarsest());
  EXPECT_EQ(boxed->levelsForSources, 0);
  // Small enough to start at the picture's own resolution; one pixel more
  // than the hole may start there stops at half the size.
  EXPECT_EQ(plan->Coarsest(), 0);
  FillOptions capped;
  capped.maxFinestStartPixels = static_cast<long long>(hole.Count()) - 1;
  const std::optional<FillPlan> half = PlanFill(picture, hole.bits, BoxOf(hole), capped);
  ASSERT_TRUE(half);
  EXPECT_EQ(half->Coarsest(), 1);

  // At half the size the grey beside the many spots keeps no whole patch
  // between the closer strokes either: it is clean there only beside the
  // few.
  std::vector<FillOptions> clean{FillOptions{}};
  if (!field.farDisc) clean.push_back(capped);
  for (const FillOptions& options : clean) {
    const PictureRun run = RunPicture(WithHole(picture, hole, kWhite), hole, options);
    ASSERT_EQ(run.outcome, FillOutcome::Filled);
    ExpectOnlyTheHoleFilled(picture, hole, run.filled);
    EXPECT_EQ(OffTheGrey(run.filled, hole, calmRight), 0)
        << "starting at level " << run.record.levels.size() - 1;
  }
  const PictureRun spotted = RunPicture(WithHole(picture, hole, kWhite), hole, byBox);
  EXPECT_GT(OffTheGrey(spotted.filled, hole, calmRight), 500);  // the fixture shows the fault
}

INSTANTIATE_TEST_SUITE_P(
    Holes, Strokes,
    ::testing::Combine(::testing::Values(StrokesCase{"Every20", 20, 4}, StrokesCase{"Every16Thin", 16, 3},
                                         StrokesCase{"Every18Wide", 18, 5},
                                         StrokesCase{"Every22Wide", 22, 6}),
                       ::testing::Values(StrokesField{"BesideTheSpots", 400, 300, false},
                                         StrokesField{"BesideMoreSpots", 600, 200, true})),
    [](const auto& tp) {
      return std::string(std::get<0>(tp.param).name) + std::get<1>(tp.param).name;
    });

// A compact hole keeps its levels however thin the margin around it: its
// known pixels all lie in whole patches, though some 40 % of them have
// the hole within half a patch at the coarsest level (half the size,
// where the margin is 9 or 6 of its pixels wide).
struct ThinMarginCase {
  const char* name;
  int side;
  bool disc;
};

void PrintTo(const ThinMarginCase& c, std::ostream* os) { *os << c.name; }

class ThinMargin : public ::testing::TestWithParam<ThinMarginCase> {};

TEST_P(ThinMargin, KeepsTheLevelsOfACompactHole) {
  const ThinMarginCase& c = GetParam();
  const Bitmap picture = Textured(200, 200, 23);
  const int r = c.side / 2;
  const Mask hole = c.disc ? Disc(200, 200, 100, 100, r) : HoleOf(200, 200, {{100 - r, 100 - r, 100 + r, 100 + r}});
  FillOptions byBox;
  byBox.minWholePatchShare = 0;
  const std::optional<FillPlan> plan = PlanFill(picture, hole.bits, BoxOf(hole), FillOptions{});
  const std::optional<FillPlan> boxed = PlanFill(picture, hole.bits, BoxOf(hole), byBox);
  ASSERT_TRUE(plan && boxed);
  EXPECT_EQ(boxed->Coarsest(), 1);
  EXPECT_EQ(plan->Coarsest(), 1);
  EXPECT_EQ(plan->levelsForSources, 0);
}

INSTANTIATE_TEST_SUITE_P(Holes, ThinMargin,
                         ::testing::Values(ThinMarginCase{"Square", 164, false}, ThinMarginCase{"Disc", 176, true}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(HoleMask, AnyNonzeroByteIsHole) {
  const Bitmap picture = Textured(120, 100, 17);
  const Mask hole = HoleOf(120, 100, {{40, 30, 80, 70}, {0, 90, 10, 100}});
  const FillOptions options = WithCoarsestHoleSide(16);
  const PictureRun ones = RunPicture(picture, hole, options);
  ASSERT_EQ(ones.outcome, FillOutcome::Filled);
  Mask bytes = hole;
  for (std::size_t i = 0; i < bytes.bits.size(); ++i)
    if (bytes.bits[i])
      bytes.bits[i] = static_cast<std::uint8_t>(i % 3 == 0 ? 255 : i % 3 == 1 ? 128 : 7);
  Bitmap filled;
  FillRecord record;
  ASSERT_EQ(FillPicture(picture, bytes.bits, filled, record, options), FillOutcome::Filled);
  EXPECT_EQ(filled, ones.filled);
  EXPECT_TRUE(record == ones.record);
}

// ------------------------------------------------------------ stripes

// Vertical stripes, two pixels of one colour and two of another, with a
// hole in the middle or at a border, on two and more levels.  The area's
// corner lies on the coarsest level's grid, an even column of the picture
// wherever the hole starts, so each 2 x 2 block of the half-size level
// holds one colour: there the stripes are one pixel wide, any offset that
// matches them is even, and doubled it keeps the stripes' phase at full
// size, so the finest level continues them exactly.
struct StripeCase {
  const char* name;
  std::vector<Rect> hole;  // in a 240 x 180 picture
  int coarsestHoleSide;
  int originX;  // of the area: the hole's left minus the margin of 48, on
                // the coarsest level's grid
};

void PrintTo(const StripeCase& c, std::ostream* os) { *os << c.name; }

const TColor kStripeA = RGB(200, 40, 40);
const TColor kStripeB = RGB(30, 60, 190);
TColor Stripe(int x, int) { return x % 4 < 2 ? kStripeA : kStripeB; }

class Stripes : public ::testing::TestWithParam<StripeCase> {};

TEST_P(Stripes, ContinueAcrossTheHole) {
  const StripeCase& c = GetParam();
  const Bitmap picture = Painted(240, 180, Stripe);
  const Mask hole = HoleOf(240, 180, c.hole);
  const PictureRun run =
      RunPicture(WithHole(picture, hole, kWhite), hole, WithCoarsestHoleSide(c.coarsestHoleSide));
  ASSERT_EQ(run.outcome, FillOutcome::Filled);
  EXPECT_GE(run.record.levels.size(), 2u);
  ASSERT_EQ(run.record.originX, c.originX);
  ExpectLevelsRecorded(run.record, picture);
  ExpectOnlyTheHoleFilled(picture, hole, run.filled);
  std::size_t wrong = 0;
  for (int y = 0; y < 180; ++y)
    for (int x = 0; x < 240; ++x) {
      if (!hole(x, y)) continue;
      const TColor got = run.filled.Pixel(x, y);
      ASSERT_TRUE(got == kStripeA || got == kStripeB) << x << "," << y;
      if (got != picture.Pixel(x, y)) ++wrong;
    }
  EXPECT_EQ(wrong, 0u) << "of " << hole.Count() << " hole pixels, with "
                       << run.record.levels.size() << " levels";
}

INSTANTIATE_TEST_SUITE_P(
    Holes, Stripes,
    ::testing::Values(StripeCase{"Middle", {{70, 50, 170, 130}}, 64, 22},
                      StripeCase{"MiddleThreeLevels", {{70, 50, 167, 131}}, 32, 20},
                      StripeCase{"MiddleFromAnOddColumn", {{71, 50, 168, 131}}, 32, 20},
                      StripeCase{"LeftEdge", {{0, 40, 60, 140}}, 32, 0},
                      StripeCase{"TopLeftCorner", {{0, 0, 90, 70}}, 32, 0},
                      StripeCase{"BottomRows", {{0, 150, 240, 180}}, 64, 0}),
    [](const auto& tp) { return std::string(tp.param.name); });

// ------------------------------------------------------------ no source patch

// Whatever the fill is given, with NoSourcePatch it leaves alone.
struct NoSourceCase {
  const char* name;
  int w, h;
  std::function<bool(int, int)> inHole;
};

void PrintTo(const NoSourceCase& c, std::ostream* os) { *os << c.name; }

class NoSource : public ::testing::TestWithParam<NoSourceCase> {};

TEST_P(NoSource, ChangesNothing) {
  const NoSourceCase& c = GetParam();
  const Bitmap picture = Textured(c.w, c.h, 9);
  Mask hole(c.w, c.h);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x)
      if (c.inHole(x, y)) hole.Set(x, y);
  ASSERT_GT(hole.Count(), 0u);
  const Bitmap sentinel(3, 2, RGB(1, 2, 3));
  Bitmap filled = sentinel;
  FillRecord record;
  record.steps.push_back({1, 2, 0.5f, 0.5, 0.5, 3, 4, 5.0, 6});
  record.scale = 7;
  record.originX = 8;
  record.levels.push_back(sentinel);
  int calls = 0;
  EXPECT_EQ(FillPicture(picture, hole.bits, filled, record, {}, [&](const Rect&) { ++calls; }),
            FillOutcome::NoSourcePatch);
  EXPECT_EQ(filled, sentinel);
  ASSERT_EQ(record.steps.size(), 1u);
  EXPECT_EQ(record.steps[0].sourceX, 3);
  EXPECT_EQ(record.scale, 7);
  EXPECT_EQ(record.originX, 8);
  ASSERT_EQ(record.levels.size(), 1u);
  EXPECT_EQ(record.levels[0], sentinel);
  EXPECT_EQ(calls, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, NoSource,
    ::testing::Values(
        NoSourceCase{"WholePicture", 40, 30, [](int, int) { return true; }},
        NoSourceCase{"OnePixel", 1, 1, [](int, int) { return true; }},
        NoSourceCase{"SmallerThanAPatch", 8, 8, [](int x, int y) { return x == 3 && y == 5; }},
        NoSourceCase{"NarrowerThanAPatch", 8, 60, [](int, int y) { return y == 30; }},
        NoSourceCase{"OnePatchWithAHolePixel", 9, 9, [](int x, int y) { return x == 8 && y == 0; }},
        // Lines every eight pixels: gaps of seven, no whole 9 x 9 window
        // anywhere, at any level.
        NoSourceCase{"Lattice", 90, 70, [](int x, int y) { return x % 8 == 3 || y % 8 == 3; }},
        // A known border of eight pixels around a hole of 200 x 150.
        NoSourceCase{"ThinBorder", 216, 166,
                     [](int x, int y) { return x >= 8 && y >= 8 && x < 208 && y < 158; }}),
    [](const auto& tp) { return std::string(tp.param.name); });

// An empty hole is filled at once: the picture as it is.
TEST(PictureEmptyHole, IsFilledAtOnce) {
  for (const Bitmap& picture : {Textured(1, 1, 1), Textured(40, 30, 2)}) {
    Bitmap filled;
    FillRecord record;
    const Mask hole(picture.Width(), picture.Height());
    EXPECT_EQ(FillPicture(picture, hole.bits, filled, record), FillOutcome::Filled);
    EXPECT_EQ(filled, picture);
    EXPECT_TRUE(record.steps.empty());
  }
}

// ------------------------------------------------------------ sources far from the hole

// Holes of thin lines, with whole 9 x 9 windows only some way off:
// - a lattice of lines six pixels apart over (60..96, 40..76) with a
//   margin of 4 planned: the 4 and then 8 pixels around it hold no whole
//   window, 16 do; the area becomes (44..112, 24..92).
// - lines six pixels apart over the whole 160 x 160 picture except its top
//   left 20 x 20: at a quarter of the size the clean corner is 5 x 5, at
//   half 10 x 10; of the three levels planned two are kept.
struct FarCase {
  const char* name;
  int w, h;
  std::function<bool(int, int)> inHole;
  FillOptions options;
  std::size_t levels;
  Rect area;
};

void PrintTo(const FarCase& c, std::ostream* os) { *os << c.name; }

// The bound on whole patches would take such levels off before any is
// found without a source; these cases are the fallback's.
FillOptions NoWholePatchBound(FillOptions options) {
  options.minWholePatchShare = 0;
  return options;
}

FillOptions SmallMargin() {
  FillOptions options;
  options.minMargin = 4;
  options.marginShare = 0;
  return options;
}

class FarSources : public ::testing::TestWithParam<FarCase> {};

TEST_P(FarSources, AreFoundByGrowingTheAreaOrDroppingLevels) {
  const FarCase& c = GetParam();
  const Bitmap picture = Textured(c.w, c.h, 14);
  Mask hole(c.w, c.h);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x)
      if (c.inHole(x, y)) hole.Set(x, y);
  const PictureRun run = RunPicture(WithHole(picture, hole, kWhite), hole, c.options);
  ASSERT_EQ(run.outcome, FillOutcome::Filled);
  ExpectOnlyTheHoleFilled(picture, hole, run.filled);
  ExpectLevelsRecorded(run.record, picture);
  EXPECT_EQ(run.record.levels.size(), c.levels);
  EXPECT_EQ(run.record.originX, c.area.left);
  EXPECT_EQ(run.record.originY, c.area.top);
  ASSERT_FALSE(run.record.levels.empty());
  EXPECT_EQ(run.record.levels.back().Width(), c.area.right - c.area.left);
  EXPECT_EQ(run.record.levels.back().Height(), c.area.bottom - c.area.top);
}

INSTANTIATE_TEST_SUITE_P(
    Holes, FarSources,
    ::testing::Values(
        FarCase{"MarginGrows", 160, 120,
                [](int x, int y) {
                  return x >= 60 && x <= 96 && y >= 40 && y <= 76 &&
                         ((x - 60) % 6 == 0 || (y - 40) % 6 == 0);
                },
                SmallMargin(), 1, {44, 24, 113, 93}},
        FarCase{"LevelsDropped", 160, 160,
                [](int x, int y) { return (x >= 20 || y >= 20) && (x % 6 == 2 || y % 6 == 2); },
                NoWholePatchBound(WithCoarsestHoleSide(64)), 2, {0, 0, 160, 160}}),
    [](const auto& tp) { return std::string(tp.param.name); });

// ------------------------------------------------------------ nothing under the hole is read

struct HonestyCase {
  const char* name;
  std::function<Bitmap()> picture;
  std::vector<Rect> hole;
  int coarsestHoleSide;
};

void PrintTo(const HonestyCase& c, std::ostream* os) { *os << c.name; }

class PictureHonesty : public ::testing::TestWithParam<HonestyCase> {};

TEST_P(PictureHonesty, WhatLiesUnderTheHoleChangesNothing) {
  const HonestyCase& c = GetParam();
  const Bitmap picture = c.picture();
  const Mask hole = HoleOf(picture.Width(), picture.Height(), c.hole);
  const FillOptions options = WithCoarsestHoleSide(c.coarsestHoleSide);
  const PictureRun white = RunPicture(WithHole(picture, hole, kWhite), hole, options);
  ASSERT_EQ(white.outcome, FillOutcome::Filled);
  ASSERT_GE(white.record.levels.size(), 2u);
  ExpectLevelsRecorded(white.record, picture);
  ExpectOnlyTheHoleFilled(picture, hole, white.filled);
  for (const Bitmap& other :
       {WithHole(picture, hole, kBlack), WithNoiseInHole(picture, hole, 5), picture}) {
    const PictureRun run = RunPicture(other, hole, options);
    ASSERT_EQ(run.outcome, FillOutcome::Filled);
    // Outside the hole the pictures agree, and so the filled ones.
    EXPECT_EQ(run.filled, white.filled);
    EXPECT_TRUE(run.record == white.record);
    EXPECT_EQ(run.progress, white.progress);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, PictureHonesty,
    ::testing::Values(
        HonestyCase{"Textured", [] { return Textured(160, 120, 11); }, {{50, 30, 100, 80}}, 16},
        HonestyCase{"PhotographTwoHoles",
                    [] { return CoffeeCrop(150, 100, 200, 150); },
                    {{60, 40, 110, 75}, {0, 120, 30, 150}},
                    24}),
    [](const auto& tp) { return std::string(tp.param.name); });

// The same at full size: 1200 x 900 of the photograph, mirrored to fill
// it, with a round hole of about 1 % (radius 59: some 10 900 pixels).  A
// coarsest side of 40 gives three levels; one thread keeps the test's time
// down on a busy machine.
Bitmap MirroredPhotograph(int w, int h) {
  const Bitmap photo =
      LoadPictureFromFile(std::string(FILLFRONT_SAMPLES_DIR) + "/coffee.bmp", UINT64_MAX).pixels;
  EXPECT_EQ(photo.Width(), 600);
  EXPECT_EQ(photo.Height(), 400);
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y) {
    const int py = y % 800 < 400 ? y % 800 : 799 - y % 800;
    const TColor* in = photo.Row(py);
    TColor* out = b.Row(y);
    for (int x = 0; x < w; ++x) out[x] = in[x % 1200 < 600 ? x % 1200 : 1199 - x % 1200];
  }
  return b;
}

TEST(FullSize, WhatLiesUnderTheHoleChangesNothing) {
  const Bitmap picture = MirroredPhotograph(1200, 900);
  Mask hole(1200, 900);
  for (int y = 380 - 59; y <= 380 + 59; ++y)
    for (int x = 700 - 59; x <= 700 + 59; ++x)
      if ((x - 700) * (x - 700) + (y - 380) * (y - 380) <= 59 * 59) hole.Set(x, y);
  ASSERT_GT(hole.Count(), 1200u * 9 * 95 / 100);
  ASSERT_LT(hole.Count(), 1200u * 9 * 105 / 100);
  FillOptions options = WithCoarsestHoleSide(40);
  options.refineThreads = 1;
  const PictureRun white = RunPicture(WithHole(picture, hole, kWhite), hole, options);
  const PictureRun noise = RunPicture(WithNoiseInHole(picture, hole, 6), hole, options);
  ASSERT_EQ(white.outcome, FillOutcome::Filled);
  ASSERT_EQ(noise.outcome, FillOutcome::Filled);
  EXPECT_EQ(white.record.levels.size(), 3u);
  ExpectLevelsRecorded(white.record, picture);
  ExpectOnlyTheHoleFilled(picture, hole, white.filled);
  EXPECT_EQ(noise.filled, white.filled);
  EXPECT_TRUE(noise.record == white.record);
}

// ------------------------------------------------------------ threads

// A tall hole, so that the finest level's search shares bands of rows
// among threads, on three levels: the same fill for 1, 2 and 3 threads,
// and twice the same.
TEST(PictureThreads, AnyNumberGivesTheSameFill) {
  const Bitmap picture = Textured(120, 360, 15);
  const Mask hole = HoleOf(120, 360, {{45, 30, 80, 330}, {20, 100, 45, 110}});
  FillOptions options = WithCoarsestHoleSide(80);
  options.refineThreads = 1;
  const PictureRun one = RunPicture(WithHole(picture, hole, kWhite), hole, options);
  ASSERT_EQ(one.outcome, FillOutcome::Filled);
  ASSERT_EQ(one.record.levels.size(), 3u);
  ExpectLevelsRecorded(one.record, picture);
  ExpectOnlyTheHoleFilled(picture, hole, one.filled);
  for (unsigned threads : {1u, 2u, 3u}) {
    options.refineThreads = threads;
    const PictureRun many = RunPicture(WithHole(picture, hole, kWhite), hole, options);
    EXPECT_EQ(many.filled, one.filled) << threads << " threads";
    EXPECT_TRUE(many.record == one.record) << threads << " threads";
  }
}

// ------------------------------------------------------------ distance kernels

// The patch distance's kernels give the same sums, so the whole fill gives
// the same bytes with the plain one as with the widest one that runs here.
TEST(PictureKernels, ThePlainDistanceGivesTheSameFill) {
  const Bitmap picture = CoffeeCrop(100, 80, 160, 200);
  const Mask hole = HoleOf(160, 200, {{50, 40, 110, 150}, {30, 90, 60, 100}});
  const FillOptions options = WithCoarsestHoleSide(40);
  const DistanceKernel widest = ActiveKernel();
  const PictureRun wide = RunPicture(WithHole(picture, hole, kWhite), hole, options);
  ASSERT_EQ(wide.outcome, FillOutcome::Filled);
  ASSERT_GE(wide.record.levels.size(), 3u);
  ASSERT_TRUE(UseKernel(DistanceKernel::Plain));
  const PictureRun plain = RunPicture(WithHole(picture, hole, kWhite), hole, options);
  ASSERT_TRUE(UseKernel(widest));
  EXPECT_EQ(plain.filled, wide.filled);
  EXPECT_TRUE(plain.record == wide.record);
}

// ------------------------------------------------------------ the record and the progress

// A 200 x 150 picture, hole box (80..130, 60..100): larger side 50, with a
// coarsest side of 16 halved twice (13).  The margin is 48 (a quarter of
// 50 is less): the area (32..178, 12..148), 146 x 136, and the levels
// 37 x 34, 73 x 68 and 146 x 136, a coarsest pixel covering 4 x 4.
TEST(PictureRecord, DescribesTheLevelsAndTheProgressKeepsToTheHole) {
  const Bitmap picture = CoffeeCrop(220, 160, 200, 150);
  const Mask hole = HoleOf(200, 150, {{80, 60, 130, 75}, {95, 75, 110, 100}, {120, 90, 122, 92}});
  const PictureRun run =
      RunPicture(WithHole(picture, hole, kWhite), hole, WithCoarsestHoleSide(16), true);
  ASSERT_EQ(run.outcome, FillOutcome::Filled);
  ExpectOnlyTheHoleFilled(picture, hole, run.filled);
  ExpectLevelsRecorded(run.record, picture);
  const FillRecord& record = run.record;
  EXPECT_EQ(record.originX, 32);
  EXPECT_EQ(record.originY, 12);
  EXPECT_EQ(record.scale, 4);
  ASSERT_EQ(record.levels.size(), 3u);
  const int sizes[3][2] = {{37, 34}, {73, 68}, {146, 136}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(record.levels[i].Width(), sizes[i][0]) << "level " << i;
    EXPECT_EQ(record.levels[i].Height(), sizes[i][1]) << "level " << i;
  }
  // The finest level is the filled picture over the area.
  for (int y = 0; y < 136; ++y)
    for (int x = 0; x < 146; ++x)
      ASSERT_EQ(record.levels[2].Pixel(x, y), run.filled.Pixel(32 + x, 12 + y)) << x << "," << y;
  // The coarsest level's fill order, in its own pixels, from sources
  // outside its hole.
  EXPECT_EQ(record.width, 37);
  EXPECT_EQ(record.height, 34);
  ASSERT_FALSE(record.steps.empty());
  for (const FillStep& s : record.steps) {
    EXPECT_TRUE(s.x >= 0 && s.y >= 0 && s.x < 37 && s.y < 34) << s.x << "," << s.y;
    EXPECT_TRUE(s.sourceX >= 4 && s.sourceY >= 4 && s.sourceX < 33 && s.sourceY < 30)
        << s.sourceX << "," << s.sourceY;
  }

  ASSERT_FALSE(run.progress.empty());
  for (const Rect& r : run.progress) {
    EXPECT_FALSE(r.Empty());
    EXPECT_TRUE(r.left >= 80 && r.top >= 60 && r.right <= 130 && r.bottom <= 100)
        << r.left << "," << r.top << " - " << r.right << "," << r.bottom;
  }
  EXPECT_FALSE(run.outsideChanged);
  EXPECT_EQ(run.lastShown, run.filled);
}

// ------------------------------------------------------------ watching and stopping

// A fill of three levels, watched through its control: the level counts
// up from the coarsest, the share done never falls and ends at 1000.
// Asked to stop at one of its reports (or before it starts), it ends
// Stopped and leaves the record alone.
TEST(PictureControl, ReportsTheLevelAndShareAndStopsWhenAsked) {
  const Bitmap picture = Textured(120, 360, 15);
  const Mask hole = HoleOf(120, 360, {{45, 30, 80, 330}, {20, 100, 45, 110}});
  const FillOptions options = WithCoarsestHoleSide(80);

  struct Seen {
    int level, levels, permille;
  };
  std::vector<Seen> seen;
  FillControl control;
  Bitmap filled;
  FillRecord record;
  ASSERT_EQ(FillPicture(picture, hole.bits, filled, record, options,
                        [&](const Rect&) {
                          seen.push_back({control.level, control.levels, control.permille});
                        },
                        &control),
            FillOutcome::Filled);
  ASSERT_EQ(record.levels.size(), 3u);
  ASSERT_GT(seen.size(), 10u);
  EXPECT_EQ(seen.front().level, 1);
  EXPECT_EQ(seen.back().level, 3);
  EXPECT_EQ(seen.back().permille, 1000);
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].levels, 3) << i;
    if (i == 0) continue;
    EXPECT_GE(seen[i].level, seen[i - 1].level) << i;
    EXPECT_GE(seen[i].permille, seen[i - 1].permille) << i;
  }
  // The share is spread over the fill, not reached at once.
  EXPECT_LT(seen[seen.size() / 4].permille, 900);

  // Unwatched, the same fill: the control changes nothing.
  Bitmap plain;
  FillRecord plainRecord;
  ASSERT_EQ(FillPicture(picture, hole.bits, plain, plainRecord, options), FillOutcome::Filled);
  EXPECT_EQ(plain, filled);

  const std::size_t reports = seen.size();
  for (std::size_t stopAt : {std::size_t{0}, std::size_t{1}, reports / 3, 2 * reports / 3}) {
    FillControl stopping;
    stopping.stop = stopAt == 0;
    std::size_t calls = 0;
    Bitmap estimate;
    FillRecord kept;
    kept.scale = 7;
    kept.levels.push_back(Bitmap(2, 2, RGB(1, 2, 3)));
    EXPECT_EQ(FillPicture(picture, hole.bits, estimate, kept, options,
                          [&](const Rect&) {
                            if (++calls == stopAt) stopping.stop = true;
                          },
                          &stopping),
              FillOutcome::Stopped)
        << "stopped at report " << stopAt;
    EXPECT_EQ(kept.scale, 7) << stopAt;
    ASSERT_EQ(kept.levels.size(), 1u) << stopAt;
    EXPECT_EQ(kept.levels[0], Bitmap(2, 2, RGB(1, 2, 3))) << stopAt;
    // It stopped soon after it was asked: at the latest at the end of the
    // step that made the report.
    EXPECT_LE(calls, stopAt + 2) << stopAt;
  }
}

// ------------------------------------------------------------ the observer

// An observer that writes down what it hears, and asks to stop once it has
// heard `stopAfter` calls (0: never).
class Listener : public FillObserver {
 public:
  explicit Listener(bool watches, std::size_t stopAfter = 0) : watches_(watches), stopAfter_(stopAfter) {}
  bool WatchesPicture() const override { return watches_; }
  void PictureChanged(const Rect& changed) override {
    heard.push_back("picture " + std::to_string(changed.left) + "," + std::to_string(changed.top) + "," +
                    std::to_string(changed.right) + "," + std::to_string(changed.bottom));
  }
  void Planned(int levels) override { heard.push_back("levels " + std::to_string(levels)); }
  void LevelBegun(int level) override { heard.push_back("level " + std::to_string(level)); }
  void Advanced(int permille) override { heard.push_back("share " + std::to_string(permille)); }
  bool StopRequested() const override { return stopAfter_ != 0 && heard.size() >= stopAfter_; }
  std::vector<std::string> heard;

 private:
  bool watches_;
  std::size_t stopAfter_;
};

// The observer hears what the progress and the control hear, in the same
// order; one that does not watch the picture hears no picture and gets
// the same fill.  Stopped through it at any call, the fill ends Stopped
// and keeps the record as it was.
TEST(PictureObserver, HearsWhatTheProgressAndControlHearAndStopsTheFill) {
  const Bitmap picture = Textured(120, 200, 21);
  const Mask hole = HoleOf(120, 200, {{40, 40, 80, 160}});
  const FillOptions options = WithCoarsestHoleSide(40);
  const Rect all{0, 0, 120, 200};

  Listener watching(true), blind(false);
  Bitmap filled, blindFilled;
  FillRecord record, blindRecord;
  ASSERT_EQ(FillPicture(picture, hole.bits, all, filled, record, options, watching), FillOutcome::Filled);
  ASSERT_EQ(FillPicture(picture, hole.bits, all, blindFilled, blindRecord, options, blind),
            FillOutcome::Filled);
  EXPECT_EQ(blindFilled, filled);
  EXPECT_TRUE(blindRecord == record);

  // The control's values at each progress call, as the observer heard them.
  std::vector<std::string> fromControl;
  FillControl control;
  Bitmap controlled;
  FillRecord controlledRecord;
  ASSERT_EQ(FillPicture(picture, hole.bits, controlled, controlledRecord, options,
                        [&](const Rect& r) {
                          fromControl.push_back(std::to_string(control.level) + "/" +
                                                std::to_string(control.levels) + " " +
                                                std::to_string(control.permille) + " " +
                                                std::to_string(r.left) + "," + std::to_string(r.top));
                        },
                        &control),
            FillOutcome::Filled);
  EXPECT_EQ(controlled, filled);
  std::vector<std::string> fromObserver;
  int level = 0, levels = 0, permille = 0;
  std::size_t pictures = 0;
  for (const std::string& h : watching.heard) {
    std::istringstream in(h);
    std::string what;
    in >> what;
    if (what == "levels") in >> levels;
    if (what == "level") in >> level;
    if (what == "share") in >> permille;
    if (what != "picture") continue;
    ++pictures;
    std::string rect;
    in >> rect;
    const std::string corner = rect.substr(0, rect.find(',', rect.find(',') + 1));
    fromObserver.push_back(std::to_string(level) + "/" + std::to_string(levels) + " " +
                           std::to_string(permille) + " " + corner);
  }
  EXPECT_EQ(fromObserver, fromControl);
  EXPECT_GT(pictures, 10u);
  for (const std::string& h : blind.heard) EXPECT_NE(h.rfind("picture", 0), 0u) << h;
  EXPECT_EQ(blind.heard.size(), watching.heard.size() - pictures);

  for (std::size_t stopAfter : {std::size_t{1}, std::size_t{3}, watching.heard.size() / 2,
                                2 * watching.heard.size() / 3}) {
    Listener stopping(true, stopAfter);
    Bitmap estimate;
    FillRecord kept;
    kept.scale = 5;
    EXPECT_EQ(FillPicture(picture, hole.bits, all, estimate, kept, options, stopping), FillOutcome::Stopped)
        << stopAfter;
    EXPECT_EQ(kept.scale, 5) << stopAfter;
    EXPECT_TRUE(kept.levels.empty()) << stopAfter;
    EXPECT_LT(stopping.heard.size(), watching.heard.size()) << stopAfter;
  }
}

// ------------------------------------------------------------ a fine grain

// `grain` (w x h values) blurred by three passes of a 3 x 3 box.
std::vector<int> Blurred(std::vector<int> grain, int w, int h) {
  for (int pass = 0; pass < 3; ++pass) {
    std::vector<int> next(grain.size());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int sum = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            sum += grain[static_cast<std::size_t>(std::clamp(y + dy, 0, h - 1)) * w + std::clamp(x + dx, 0, w - 1)];
        next[static_cast<std::size_t>(y) * w + x] = sum / 9;
      }
    grain = std::move(next);
  }
  return grain;
}

// Grain one pixel fine over the top of the picture, the same grain blurred
// (as out of focus) over the bottom, both of one mean grey: at a quarter of
// the size they look alike.  A hole in the sharp part, deep enough to be
// filled from a coarse level, must come out as grainy as its surroundings,
// not copied from the blurred part.
Bitmap SharpOverBlurred(int w, int h, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<int> grain(static_cast<std::size_t>(w) * h);
  for (int& g : grain) g = static_cast<int>(random() % 81) - 40;
  const std::vector<int> blurred = Blurred(grain, w, h);
  return Painted(w, h, [&](int x, int y) {
    const std::size_t i = static_cast<std::size_t>(y) * w + x;
    const int v = 128 + (y < h / 2 ? grain[i] : blurred[i]);
    return RGB(v, v, v);
  });
}

// The mean of |dI/dx| + |dI/dy| (grey, central differences) over the
// pixels of `r`.
double MeanGradient(const Bitmap& b, const Rect& r) {
  double sum = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      sum += std::abs(GreenOf(b.Pixel(x + 1, y)) - GreenOf(b.Pixel(x - 1, y))) +
             std::abs(GreenOf(b.Pixel(x, y + 1)) - GreenOf(b.Pixel(x, y - 1)));
  return sum / ((r.right - r.left) * (r.bottom - r.top));
}

TEST(FineGrain, TheMiddleOfAHoleInASharpRegionStaysSharp) {
  const int w = 240, h = 200;
  const Bitmap picture = SharpOverBlurred(w, h, 5);
  const Rect box{80, 20, 160, 80};
  const Mask hole = HoleOf(w, h, {box});
  const Rect middle{100, 35, 140, 65};
  const double sharp = MeanGradient(picture, {10, 10, 230, 90});
  const double blurred = MeanGradient(picture, {10, 110, 230, 190});
  ASSERT_GT(sharp, 4 * blurred);  // the fixture itself

  FillOptions options = WithCoarsestHoleSide(20);
  const PictureRun run = RunPicture(WithHole(picture, hole, kWhite), hole, options);
  ASSERT_EQ(run.outcome, FillOutcome::Filled);
  ExpectOnlyTheHoleFilled(picture, hole, run.filled);
  EXPECT_GT(MeanGradient(run.filled, middle), 0.7 * sharp) << "sharp " << sharp << ", blurred " << blurred;

  // The level's own texture alone lets the blurred part in.
  options.fineTextureGain = 0;
  const PictureRun plain = RunPicture(WithHole(picture, hole, kWhite), hole, options);
  EXPECT_LT(MeanGradient(plain.filled, middle), 0.3 * sharp) << "sharp " << sharp;
}

// Where the coarsest level is the finest halved once, its own gradients
// see the grain: the fine feature is left out, byte for byte.
TEST(FineGrain, IsLeftOutWhereTheCoarsestLevelIsHalfTheSize) {
  const Bitmap picture = SharpOverBlurred(240, 200, 5);
  const Mask hole = HoleOf(240, 200, {{80, 20, 160, 80}});
  FillOptions options = WithCoarsestHoleSide(40);
  const PictureRun withFine = RunPicture(WithHole(picture, hole, kWhite), hole, options);
  ASSERT_EQ(withFine.outcome, FillOutcome::Filled);
  ASSERT_EQ(withFine.record.levels.size(), 2u);
  options.fineTextureGain = 0;
  const PictureRun without = RunPicture(WithHole(picture, hole, kWhite), hole, options);
  EXPECT_EQ(withFine.filled, without.filled);
}

// Strokes all over the sharp part make the coarsest level the finest
// halved once, for its whole patches; the hole is still as large as one
// whose box asked for a quarter of the size, and the fine feature is
// kept: the disc's middle, among the strokes, stays sharp.
TEST(FineGrain, IsKeptWhereStrokesMadeTheCoarsestLevelFiner) {
  const int w = 400, h = 320;
  const Bitmap picture = SharpOverBlurred(w, h, 5);
  Mask hole(w, h);
  for (int x = 10; x + 4 < w - 10; x += 20) hole.Add({x, 10, x + 4, 150});
  for (int y = 10; y + 4 < 150; y += 20) hole.Add({10, y, w - 10, y + 4});
  const Mask disc = Disc(w, h, 200, 80, 40);
  for (std::size_t i = 0; i < hole.bits.size(); ++i) hole.bits[i] |= disc.bits[i];
  const double sharp = MeanGradient(picture, {10, 10, 390, 150});
  const Rect middle{185, 65, 215, 95};

  // Kept at half the size: small as it is, the hole would otherwise start
  // at the picture's own resolution, whose grain is the level's own.
  FillOptions options;
  options.maxFinestStartPixels = 0;
  const PictureRun run = RunPicture(WithHole(picture, hole, kWhite), hole, options);
  ASSERT_EQ(run.outcome, FillOutcome::Filled);
  ASSERT_EQ(run.record.levels.size(), 2u);
  EXPECT_GT(MeanGradient(run.filled, middle), 0.7 * sharp) << "sharp " << sharp;

  options.fineTextureGain = 0;
  const PictureRun plain = RunPicture(WithHole(picture, hole, kWhite), hole, options);
  EXPECT_LT(MeanGradient(plain.filled, middle), 0.3 * sharp) << "sharp " << sharp;
}

// The blur over the top half and its grain, sharp, over the bottom: one
// pixel fine noise, or (with `dashes`) slanted dark dashes over fainter
// noise, as a wood's grain goes out of focus.
Bitmap BlurOverGrain(int w, int h, unsigned seed, bool dashes) {
  std::mt19937 random(seed);
  std::vector<int> grain(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int noise = static_cast<int>(random() % 81) - 40;
      grain[static_cast<std::size_t>(y) * w + x] = !dashes ? noise : ((x + y / 3) % 7 < 2 ? -40 : 10) + noise / 4;
    }
  const std::vector<int> blurred = Blurred(grain, w, h);
  return Painted(w, h, [&](int x, int y) {
    const std::size_t i = static_cast<std::size_t>(y) * w + x;
    const int v = 128 + (y < h / 2 ? blurred[i] : grain[i]);
    return RGB(v, v, v);
  });
}

// The front-driven start alone, as the coarse-to-fine fill starts, with
// its search weighing how busy the picture is (KnownBusyness) by
// `weight`, 0 for colour alone.
Bitmap StartOf(const Bitmap& picture, const Mask& hole, double weight) {
  const int w = picture.Width(), h = picture.Height();
  FillLevel level(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) level.colours[level.Index(x, y)] = picture.Pixel(x, y);
  level.hole = hole.bits;
  const std::vector<std::uint8_t> busy = KnownBusyness(level, hole.bits);
  ExemplarGuide guide;
  guide.texture = busy.data();
  guide.textureWeight = weight;
  FillRun start = StartFill(picture, hole, guide);
  EXPECT_EQ(start.outcome, FillOutcome::Filled);
  return std::move(start.result);
}

// A hole across the line between the blur and its noise: by colour alone
// a blurred patch lies nearer to a target in the noise than any patch of
// the noise does (which differs from it pixel by pixel), and the start
// copies the blur into both halves.  Weighing how busy each patch is, the
// sharp half takes the noise, as grainy as the mean of the start's four
// patches lets it be (half the noise's gradient), and the blurred half
// stays blurred.
TEST(FineGrain, TheStartCopiesGrainWhereTheHoleBordersGrain) {
  const int w = 120, h = 100;
  const Bitmap picture = BlurOverGrain(w, h, 5, false);
  const Mask hole = HoleOf(w, h, {{40, 30, 80, 70}});
  const double sharp = MeanGradient(picture, {5, 55, 115, 95});
  const double blurred = MeanGradient(picture, {5, 5, 115, 45});
  ASSERT_GT(sharp, 8 * blurred);  // the fixture itself
  const Rect sharpHalf{41, 51, 79, 69}, blurredHalf{41, 31, 79, 49};

  const Bitmap weighed = StartOf(picture, hole, FillOptions{}.startTextureGain);
  EXPECT_GT(MeanGradient(weighed, sharpHalf), 0.4 * sharp) << "sharp " << sharp;
  EXPECT_LT(MeanGradient(weighed, blurredHalf), 2 * blurred) << "blurred " << blurred;
  const Bitmap plain = StartOf(picture, hole, 0);
  EXPECT_LT(MeanGradient(plain, sharpHalf), 0.15 * sharp) << "sharp " << sharp;
}

// A thin bright line that ends where the hole begins, over a faint grain
// and a shading: the start carries it into the hole a little way by colour
// alone (its front goes along an edge first).  Its busyness is none (a
// lone line), so weighing it carries the line no further.  (A 5 x 5 mean
// of the gradients, SetTexture's feature, is busy all along the line and
// off it in the smooth part, and carried the line on across the hole, as
// it carried a filament into TwoWings' sky.)
TEST(FineGrain, TheStartCarriesALoneLineNoFurtherForItsBusyness) {
  const int w = 160, h = 120;
  std::mt19937 random(3);
  const Rect box{60, 20, 120, 100};
  const Bitmap picture = Painted(w, h, [&](int x, int y) {
    int v = 110 + static_cast<int>(random() % 7) - 3 + x / 8;
    if (std::fabs(y - (90 - 0.5 * x)) < 1.0 && x < box.left + 2) v = 230;
    return RGB(v, v, v + 20);
  });
  const Mask hole = HoleOf(w, h, {box});
  const auto bright = [&](const Bitmap& b) {
    int n = 0;
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x) n += GreenOf(b.Pixel(x, y)) > 170;
    return n;
  };
  const int plain = bright(StartOf(picture, hole, 0));
  ASSERT_GT(plain, 0);
  EXPECT_LE(bright(StartOf(picture, hole, FillOptions{}.startTextureGain)), plain);
}

// The same with dashes, through the whole fill at two levels (an outline
// drawn across a wood's sharp grain beside its blurred band), three
// pictures of them: the hole's sharp half keeps the grain's gradient in
// every one.  By colour alone the start puts a smooth patch there in
// some, which the finer level keeps (how large a patch, and in which,
// depends on how the compiler rounds the start's sums).
TEST(FineGrain, AHoleAcrossAGrainAndItsBlurKeepsTheSharpSide) {
  const int w = 240, h = 200;
  const Mask hole = HoleOf(w, h, {{80, 60, 160, 140}});
  const Rect sharpHalf{85, 102, 155, 135};
  double worstPlain = 1;
  for (unsigned seed : {4u, 5u, 6u}) {
    const Bitmap picture = BlurOverGrain(w, h, seed, true);
    const double truth = MeanGradient(picture, sharpHalf);
    FillOptions options = WithCoarsestHoleSide(40);
    const PictureRun run = RunPicture(WithHole(picture, hole, kWhite), hole, options);
    ASSERT_EQ(run.outcome, FillOutcome::Filled);
    ASSERT_EQ(run.record.levels.size(), 2u);
    ExpectOnlyTheHoleFilled(picture, hole, run.filled);
    EXPECT_GT(MeanGradient(run.filled, sharpHalf), 0.85 * truth) << "seed " << seed << ", truth " << truth;

    options.startTextureGain = 0;
    const PictureRun plain = RunPicture(WithHole(picture, hole, kWhite), hole, options);
    worstPlain = std::min(worstPlain, MeanGradient(plain.filled, sharpHalf) / truth);
  }
  EXPECT_LT(worstPlain, 0.7);
}

}  // namespace
}  // namespace fillfront
