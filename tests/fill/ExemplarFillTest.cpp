#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "FillPictures.h"
#include "analysis/FillFront.h"
#include "fill/ExemplarFill.h"
#include "grid/RgbToLab.h"

namespace fillfront {
namespace {

using testing::CoffeeCrop;
using testing::Disc;
using testing::FillRun;
using testing::Mask;
using testing::Painted;
using testing::RunFill;
using testing::StartFill;
using testing::Textured;
using testing::WithHole;
using testing::WithNoiseInHole;

constexpr int kR = kFillPatchRadius;

float Nearest(int k) { return static_cast<float>(k / 81.0); }

// ------------------------------------------------------------ pictures that repeat

// Pictures made of one small tile repeated: for any 9 x 9 window with some
// known pixels only the windows in the same phase of the tile match exactly;
// there are more of them than the windows blended, and they continue the
// tile, so the filled picture is the untouched one.
struct RepeatingPicture {
  const char* name;
  std::function<TColor(int, int)> colour;
};

const TColor kTile[5] = {RGB(200, 40, 40), RGB(40, 160, 60), RGB(30, 60, 190), RGB(220, 200, 50),
                         RGB(90, 90, 90)};

const RepeatingPicture kRepeating[] = {
    {"Flat", [](int, int) { return RGB(90, 140, 200); }},
    {"VerticalStripesOf3", [](int x, int) { return kTile[x % 3]; }},
    {"VerticalStripesOf4", [](int x, int) { return kTile[x % 4]; }},
    {"HorizontalStripesOf4", [](int, int y) { return kTile[y % 4]; }},
    {"DiagonalStripesOf5", [](int x, int y) { return kTile[(x + y) % 5]; }},
};

struct HoleShape {
  const char* name;
  std::vector<Rect> rects;  // in a 36 x 30 picture
};

const HoleShape kShapes[] = {
    {"Middle", {{12, 10, 23, 19}}},
    {"LeftEdge", {{0, 8, 7, 20}}},
    {"TopLeftCorner", {{0, 0, 8, 6}}},
    {"BottomRightCorner", {{29, 22, 36, 30}}},
    {"LShape", {{10, 8, 14, 22}, {10, 18, 25, 22}}},
    {"WholeBottomRows", {{0, 26, 36, 30}}},
};

class RepeatingPictures
    : public ::testing::TestWithParam<std::tuple<RepeatingPicture, HoleShape>> {};

TEST_P(RepeatingPictures, AreContinuedExactly) {
  const auto& [kind, shape] = GetParam();
  const Bitmap picture = Painted(36, 30, kind.colour);
  Mask hole(36, 30);
  for (const Rect& r : shape.rects) hole.Add(r);
  const FillRun run = RunFill(WithHole(picture, hole, kWhite), hole);
  ASSERT_EQ(run.outcome, FillOutcome::Filled);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 36; ++x) {
      ASSERT_EQ(run.result.Pixel(x, y), picture.Pixel(x, y)) << x << "," << y;
      const std::int32_t at = run.record.filledAt[static_cast<std::size_t>(y) * 36 + x];
      ASSERT_EQ(at > 0, hole(x, y)) << x << "," << y;
    }
  for (const FillStep& s : run.record.steps) EXPECT_EQ(s.distance, 0.0) << s.x << "," << s.y;
}

INSTANTIATE_TEST_SUITE_P(
    Tiles, RepeatingPictures,
    ::testing::Combine(::testing::ValuesIn(kRepeating), ::testing::ValuesIn(kShapes)),
    [](const auto& tp) {
      return std::string(std::get<0>(tp.param).name) + "_" + std::get<1>(tp.param).name;
    });

// ------------------------------------------------------------ the first steps by hand

// The floor of the data term is a setting; these cases give it explicitly
// and hold for every floor named.

// A flat picture: the lightness is the same everywhere, so D = 0 and the
// priority is C times the floor.  The hole is a 3 x 3 block at (4..6,
// 4..6) and a lone pixel at (14, 12) in a 20 x 20 picture.
//   The lone pixel's patch (10..18, 8..16) holds only itself: C = 80/81.
//   Every ring pixel of the block has all nine block pixels in its patch:
//   C = 72/81.
// So the lone pixel goes first although it is below and right of the
// block; then the block's ring ties and its topmost, leftmost pixel (4, 4)
// goes, whose patch covers the whole block.  Every window matches (distance
// 0), so the best source is the first valid centre by row, then column:
// row 4 (its window, rows 0..8, crosses the block's rows), where the
// window's columns must clear the block: x - 4 > 6, x = 11.
TEST(FillPriority, InAFlatPictureConfidenceDecidesThenTopmostLeftmost) {
  const Bitmap picture(20, 20, RGB(90, 140, 200));
  Mask hole(20, 20);
  hole.Add({4, 4, 7, 7}).Set(14, 12);
  for (double floor : {0.05, 1.0, 3.0}) {
    SCOPED_TRACE(floor);
    FillOptions options;
    options.dataFloor = floor;
    const FillRun run = RunFill(WithHole(picture, hole, kWhite), hole, options);
    ASSERT_EQ(run.outcome, FillOutcome::Filled);
    ASSERT_EQ(run.record.steps.size(), 2u);

    const FillStep& lone = run.record.steps[0];
    EXPECT_EQ((Point{lone.x, lone.y}), (Point{14, 12}));
    EXPECT_EQ(lone.confidence, Nearest(80));
    EXPECT_EQ(lone.data, 0.0);
    EXPECT_EQ(lone.priority, static_cast<double>(Nearest(80)) * floor);
    EXPECT_EQ((Point{lone.sourceX, lone.sourceY}), (Point{11, 4}));
    EXPECT_EQ(lone.distance, 0.0);
    EXPECT_EQ(lone.filled, 1);

    const FillStep& block = run.record.steps[1];
    EXPECT_EQ((Point{block.x, block.y}), (Point{4, 4}));
    EXPECT_EQ(block.confidence, Nearest(72));
    EXPECT_EQ(block.data, 0.0);
    EXPECT_EQ(block.priority, static_cast<double>(Nearest(72)) * floor);
    EXPECT_EQ((Point{block.sourceX, block.sourceY}), (Point{11, 4}));
    EXPECT_EQ(block.filled, 9);
    EXPECT_EQ(run.result, picture);
  }
}

// A 24 x 20 picture, black left of x = 12 and white from it, with a
// two-row bar of hole at rows 10..11, columns 4..19, across the edge.
//   Along the edge the gradient of the lightness (white 255) is (127.5, 0),
//   at x = 11 and 12, so the isophote is (0, 127.5).  A pixel of the bar's
//   top row has its known neighbours above: n = (0, -1), and D = 1/2
//   where its patch reaches column 11 or 12 in rows 6..8 or 13..14 (whose
//   four neighbours are known): x = 7..16.
//   C: the patch of (7, 10) covers columns 3..11, 8 columns of the bar (16
//   pixels): 65/81; so does that of (16, 10); those of x = 8..15 hold 9
//   columns: 63/81.  Away from the edge D = 0, and (4, 10) and (19, 10)
//   do best, with 5 columns: C = 71/81.
// With floor f the edge gives 65/81 (1/2 + f) against 71/81 f: the edge
// wins for f < 65/12 = 5.42, at (7, 10), the leftmost of its tie; for a
// larger floor (4, 10) wins.  Either way the known pixels of the target's
// patch are all black, as is every window left of the edge, and the first
// of them by row, then column, is (4, 4).
struct EdgeCase {
  double floor;
  Point first;
  int ones;    // C = ones / 81
  double data;
  int filled;  // the bar's pixels under the first patch
};

class EdgeMeetsTheHole : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(EdgeMeetsTheHole, TheDataTermWinsUnlessTheFloorDrownsIt) {
  const EdgeCase& c = GetParam();
  const Bitmap picture =
      Painted(24, 20, [](int x, int) { return x < 12 ? RGB(0, 0, 0) : RGB(255, 255, 255); });
  Mask hole(24, 20);
  hole.Add({4, 10, 20, 12});
  FillOptions options;
  options.dataFloor = c.floor;
  const FillRun run = RunFill(WithHole(picture, hole, RGB(128, 128, 128)), hole, options);
  ASSERT_EQ(run.outcome, FillOutcome::Filled);
  ASSERT_FALSE(run.record.steps.empty());
  const FillStep& first = run.record.steps[0];
  EXPECT_EQ((Point{first.x, first.y}), c.first);
  EXPECT_EQ(first.confidence, Nearest(c.ones));
  // The lightness is a 32-bit float: 1/2 to about seven digits.
  EXPECT_NEAR(first.data, c.data, 1e-6);
  EXPECT_NEAR(first.priority, static_cast<double>(Nearest(c.ones)) * (c.data + c.floor), 1e-6);
  EXPECT_EQ((Point{first.sourceX, first.sourceY}), (Point{4, 4}));
  EXPECT_EQ(first.distance, 0.0);
  EXPECT_EQ(first.filled, c.filled);
}

INSTANTIATE_TEST_SUITE_P(Floors, EdgeMeetsTheHole,
                         ::testing::Values(EdgeCase{0.05, {7, 10}, 65, 0.5, 16},
                                           EdgeCase{1.0, {7, 10}, 65, 0.5, 16},
                                           EdgeCase{5.0, {7, 10}, 65, 0.5, 16},
                                           EdgeCase{6.0, {4, 10}, 71, 0.0, 10}));

// ------------------------------------------------------------ where no source exists

struct SourceCase {
  const char* name;
  int w, h;
  std::vector<Rect> hole;
  FillOutcome outcome;
  std::optional<Point> onlySource;  // the one valid centre, when it fills
};

class SourcePatches : public ::testing::TestWithParam<SourceCase> {};

TEST_P(SourcePatches, NeedAWholeWindowOfKnownPixels) {
  const SourceCase& c = GetParam();
  const Bitmap picture = Textured(c.w, c.h, 7);
  Mask hole(c.w, c.h);
  for (const Rect& r : c.hole) hole.Add(r);
  const Bitmap start = WithHole(picture, hole, kWhite);

  FillRun run;
  run.result = start;
  run.grid = Grid::Build(c.w, c.h);
  for (int x = 0; x < c.w; ++x)
    for (int y = 0; y < c.h; ++y) (*run.grid)(x, y).Confidence = 0.25f;
  run.record.steps.push_back({1, 2, 0.5f, 0.5, 0.5, 3, 4, 5.0, 6});
  run.outcome = ExemplarFill(run.result, hole.bits, c.w, c.h, *run.grid, c.w, c.h, run.record);

  ASSERT_EQ(run.outcome, c.outcome);
  if (c.outcome == FillOutcome::NoSourcePatch) {
    // Nothing changed: not the bitmap, not the grid, not the record.
    EXPECT_EQ(run.result, start);
    for (int x = 0; x < c.w; ++x)
      for (int y = 0; y < c.h; ++y) ASSERT_EQ((*run.grid)(x, y).Confidence, 0.25f) << x << "," << y;
    ASSERT_EQ(run.record.steps.size(), 1u);
    EXPECT_EQ(run.record.steps[0].x, 1);
    EXPECT_TRUE(run.record.filledAt.empty());
    EXPECT_TRUE(run.record.before.Empty());
    return;
  }
  ASSERT_FALSE(run.record.steps.empty());
  for (const FillStep& s : run.record.steps)
    EXPECT_EQ((Point{s.sourceX, s.sourceY}), *c.onlySource) << "step at " << s.x << "," << s.y;
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x)
      if (hole(x, y)) {
        ASSERT_GT(run.record.filledAt[static_cast<std::size_t>(y) * c.w + x], 0);
      }
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, SourcePatches,
    ::testing::Values(
        SourceCase{"AllRemoved", 12, 12, {{0, 0, 12, 12}}, FillOutcome::NoSourcePatch, {}},
        SourceCase{"ABorderOfTwoLeft", 12, 12, {{2, 2, 10, 10}}, FillOutcome::NoSourcePatch, {}},
        SourceCase{"Exactly9By9LeftAtTheTopLeft", 12, 12, {{9, 0, 12, 12}, {0, 9, 9, 12}},
                   FillOutcome::Filled, Point{4, 4}},
        SourceCase{"Exactly9By9LeftAtTheBottomRight", 12, 12, {{0, 0, 12, 3}, {0, 3, 3, 12}},
                   FillOutcome::Filled, Point{7, 7}},
        SourceCase{"Only9Wide8High", 12, 12, {{9, 0, 12, 12}, {0, 8, 9, 12}},
                   FillOutcome::NoSourcePatch, {}},
        SourceCase{"Only8Wide9High", 12, 12, {{0, 0, 12, 3}, {0, 3, 4, 12}},
                   FillOutcome::NoSourcePatch, {}},
        SourceCase{"NarrowerThanAPatch", 8, 20, {{0, 19, 8, 20}}, FillOutcome::NoSourcePatch, {}},
        SourceCase{"A9By9PictureWithOneHolePixel", 9, 9, {{0, 0, 1, 1}},
                   FillOutcome::NoSourcePatch, {}}),
    [](const auto& tp) { return std::string(tp.param.name); });

// A hole with nothing in it is filled at once: no step, nothing changed.
TEST(EmptyHole, IsFilledWithoutAStep) {
  const Bitmap picture = Textured(20, 16, 3);
  const FillRun run = RunFill(picture, Mask(20, 16));
  ASSERT_EQ(run.outcome, FillOutcome::Filled);
  EXPECT_TRUE(run.record.steps.empty());
  EXPECT_EQ(run.result, picture);
  EXPECT_EQ(run.record.after, picture);
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 16; ++y) ASSERT_EQ((*run.grid)(x, y).Confidence, 1.0f);
}

// ------------------------------------------------------------ areas that do not fit

struct MisfitCase {
  const char* name;
  int width, height;  // of the area to fill
  std::size_t maskSize;
  int W, H;           // the working area; the grid is 20 x 16, the bitmap 18 x 14
};

class Misfits : public ::testing::TestWithParam<MisfitCase> {};

// An area that the bitmap, the grid or the mask does not cover is refused
// before anything is read or written.
TEST_P(Misfits, AreRefusedAndChangeNothing) {
  const MisfitCase& c = GetParam();
  Bitmap result = Textured(18, 14, 4);
  const Bitmap start = result;
  std::vector<std::uint8_t> hole(c.maskSize, 1);
  auto grid = Grid::Build(20, 16);
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 16; ++y) (*grid)(x, y).Confidence = 0.25f;
  FillRecord record;
  EXPECT_THROW(ExemplarFill(result, hole, c.width, c.height, *grid, c.W, c.H, record),
               std::invalid_argument);
  EXPECT_EQ(result, start);
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 16; ++y) ASSERT_EQ((*grid)(x, y).Confidence, 0.25f);
  EXPECT_TRUE(record.steps.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Areas, Misfits,
    ::testing::Values(MisfitCase{"WiderThanTheBitmap", 19, 14, 19 * 14, 20, 16},
                      MisfitCase{"TallerThanTheBitmap", 18, 15, 18 * 15, 20, 16},
                      MisfitCase{"WiderThanTheWorkingArea", 18, 14, 18 * 14, 17, 16},
                      MisfitCase{"WorkingAreaBeyondTheGrid", 18, 14, 18 * 14, 20, 17},
                      MisfitCase{"MaskTooSmall", 18, 14, 18 * 14 - 1, 20, 16},
                      MisfitCase{"MaskTooLarge", 18, 14, 18 * 14 + 1, 20, 16},
                      MisfitCase{"NegativeWidth", -1, 14, 0, 20, 16}),
    [](const auto& tp) { return std::string(tp.param.name); });

// ------------------------------------------------------------ nothing under the hole is read

struct HonestyCase {
  const char* name;
  std::function<Bitmap()> picture;
  std::vector<Rect> hole;
};

class Honesty : public ::testing::TestWithParam<HonestyCase> {};

// The same picture outside the hole, different pixels under it, and
// different leftovers in the grid: the same fill.
TEST_P(Honesty, WhatLiesUnderTheHoleChangesNothing) {
  const Bitmap picture = GetParam().picture();
  Mask hole(picture.Width(), picture.Height());
  for (const Rect& r : GetParam().hole) hole.Add(r);
  const FillRun white = RunFill(WithHole(picture, hole, kWhite), hole, {}, 0, 0, 0.0f);
  const FillRun black = RunFill(WithHole(picture, hole, kBlack), hole, {}, 0, 0, 1.0f);
  const FillRun noise = RunFill(WithNoiseInHole(picture, hole, 99), hole, {}, 0, 0, 0.75f);
  const FillRun truth = RunFill(picture, hole, {}, 0, 0, 0.3f);
  for (const FillRun* other : {&black, &noise, &truth}) {
    ASSERT_EQ(other->outcome, FillOutcome::Filled);
    EXPECT_EQ(other->result, white.result);
    EXPECT_EQ(other->record.after, white.record.after);
    EXPECT_TRUE(other->record.steps == white.record.steps);
    EXPECT_EQ(other->record.filledAt, white.record.filledAt);
    for (int x = 0; x < hole.width; ++x)
      for (int y = 0; y < hole.height; ++y)
        ASSERT_EQ((*other->grid)(x, y).Confidence, (*white.grid)(x, y).Confidence);
  }
  // The noise really differs from the picture under the hole.
  EXPECT_NE(noise.record.before, truth.record.before);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, Honesty,
    ::testing::Values(HonestyCase{"Textured", [] { return Textured(48, 40, 11); },
                                  {{15, 12, 30, 26}}},
                      HonestyCase{"Photograph", [] { return CoffeeCrop(250, 150, 56, 44); },
                                  {{20, 10, 34, 30}, {0, 30, 6, 44}}}),
    [](const auto& tp) { return std::string(tp.param.name); });

// ------------------------------------------------------------ threads

struct ThreadsCase {
  const char* name;
  std::function<Bitmap()> picture;
  Point centre;
  int radius;  // of the round hole
};

class Threads : public ::testing::TestWithParam<ThreadsCase> {};

TEST_P(Threads, AnyNumberGivesTheSameFill) {
  const ThreadsCase& c = GetParam();
  const Bitmap picture = c.picture();
  Mask hole(picture.Width(), picture.Height());
  for (int y = 0; y < hole.height; ++y)
    for (int x = 0; x < hole.width; ++x) {
      const int dx = x - c.centre.x, dy = y - c.centre.y;
      if (dx * dx + dy * dy <= c.radius * c.radius) hole.Set(x, y);
    }
  ASSERT_GE(hole.Count(), 250u);
  const Bitmap start = WithHole(picture, hole, kWhite);
  FillOptions options;
  options.threads = 1;
  const FillRun one = RunFill(start, hole, options);
  ASSERT_EQ(one.outcome, FillOutcome::Filled);
  ASSERT_GT(one.record.steps.size(), 5u);
  for (unsigned threads : {2u, 3u, 5u, 0u}) {
    options.threads = threads;
    const FillRun many = RunFill(start, hole, options);
    ASSERT_EQ(many.outcome, FillOutcome::Filled) << threads;
    EXPECT_EQ(many.result, one.result) << threads << " threads";
    EXPECT_TRUE(many.record.steps == one.record.steps) << threads << " threads";
    EXPECT_EQ(many.record.filledAt, one.record.filledAt) << threads << " threads";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, Threads,
    ::testing::Values(
        ThreadsCase{"Photograph", [] { return CoffeeCrop(200, 130, 160, 120); }, {80, 60}, 11},
        // Stripes of period 6 in both directions: windows a period apart
        // match equally, in rows of different blocks.
        ThreadsCase{"Repeating",
                    [] {
                      return Painted(120, 100, [](int x, int y) {
                        return RGB(60 + 20 * (x % 6), 90 + 15 * (y % 6), 120);
                      });
                    },
                    {50, 45}, 10},
        ThreadsCase{"HoleAtTheEdge", [] { return Textured(90, 140, 5); }, {0, 70}, 14}),
    [](const auto& tp) { return std::string(tp.param.name); });

// ------------------------------------------------------------ bookkeeping

struct BookkeepingCase {
  const char* name;
  std::function<Bitmap()> picture;
  std::vector<Rect> hole;
  int W, H;  // the working area, at least the picture's size
};

class Bookkeeping : public ::testing::TestWithParam<BookkeepingCase> {};

TEST_P(Bookkeeping, EveryHolePixelIsFilledOnceFromOutsideTheHole) {
  const BookkeepingCase& c = GetParam();
  const Bitmap picture = c.picture();
  const int w = picture.Width(), h = picture.Height();
  Mask hole(w, h);
  for (const Rect& r : c.hole) hole.Add(r);
  const Bitmap start = WithHole(picture, hole, kWhite);
  const FillRun run = RunFill(start, hole, {}, c.W, c.H);
  ASSERT_EQ(run.outcome, FillOutcome::Filled);
  const FillRecord& record = run.record;
  const std::vector<FillStep>& steps = record.steps;
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(record.width, w);
  EXPECT_EQ(record.height, h);
  EXPECT_EQ(record.before, start);
  EXPECT_EQ(record.after, run.result);

  // filledAt: a step for each hole pixel, none elsewhere; each step's count.
  ASSERT_EQ(record.filledAt.size(), static_cast<std::size_t>(w) * h);
  std::vector<int> counted(steps.size() + 1, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::int32_t at = record.filledAt[static_cast<std::size_t>(y) * w + x];
      if (!hole(x, y)) {
        ASSERT_EQ(at, 0) << x << "," << y;
        ASSERT_EQ(run.result.Pixel(x, y), picture.Pixel(x, y)) << x << "," << y;
        continue;
      }
      ASSERT_GE(at, 1) << x << "," << y;
      ASSERT_LE(static_cast<std::size_t>(at), steps.size()) << x << "," << y;
      ++counted[at];
      // Within the patch of its step.
      const FillStep& s = steps[at - 1];
      ASSERT_LE(std::abs(x - s.x), kR) << x << "," << y << " from step " << at;
      ASSERT_LE(std::abs(y - s.y), kR) << x << "," << y << " from step " << at;
    }
  std::size_t total = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].filled, counted[i + 1]) << "step " << i + 1;
    EXPECT_GT(steps[i].filled, 0) << "step " << i + 1;
    total += static_cast<std::size_t>(steps[i].filled);
  }
  EXPECT_EQ(total, hole.Count());

  // Every source patch lies wholly in the picture and outside the hole.
  for (const FillStep& s : steps)
    for (int dy = -kR; dy <= kR; ++dy)
      for (int dx = -kR; dx <= kR; ++dx) {
        const int x = s.sourceX + dx, y = s.sourceY + dy;
        ASSERT_TRUE(x >= 0 && y >= 0 && x < w && y < h) << s.sourceX << "," << s.sourceY;
        ASSERT_FALSE(hole(x, y)) << "source " << s.sourceX << "," << s.sourceY;
      }

  // Confidence: each filled pixel its step's, every other cell of the
  // working area 1 (beyond the bitmap's part too).
  for (int x = 0; x < c.W; ++x)
    for (int y = 0; y < c.H; ++y) {
      const float expected =
          hole(x, y) ? steps[record.filledAt[static_cast<std::size_t>(y) * w + x] - 1].confidence
                     : 1.0f;
      ASSERT_EQ((*run.grid)(x, y).Confidence, expected) << x << "," << y;
    }

  // One progress call per step, over a rectangle holding what it filled.
  ASSERT_EQ(run.progress.size(), steps.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::int32_t at = record.filledAt[static_cast<std::size_t>(y) * w + x];
      if (at == 0) continue;
      const Rect& r = run.progress[at - 1];
      ASSERT_TRUE(x >= r.left && x < r.right && y >= r.top && y < r.bottom)
          << x << "," << y << " step " << at;
    }
  for (const Rect& r : run.progress) {
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.right, w);
    EXPECT_LE(r.bottom, h);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Holes, Bookkeeping,
    ::testing::Values(
        BookkeepingCase{"PhotographMiddle", [] { return CoffeeCrop(180, 100, 120, 90); },
                        {{50, 30, 70, 48}}, 120, 90},
        BookkeepingCase{"PhotographCornerAndEdge", [] { return CoffeeCrop(0, 0, 80, 70); },
                        {{0, 0, 12, 10}, {70, 20, 80, 50}, {30, 66, 50, 70}}, 80, 70},
        // The working area reaches past the bitmap's part, as when the
        // picture is larger than the result view.
        BookkeepingCase{"WorkingAreaBeyondTheBitmap", [] { return Textured(60, 50, 21); },
                        {{40, 30, 60, 50}}, 67, 58}),
    [](const auto& tp) { return std::string(tp.param.name); });

// ------------------------------------------------------------ the rules, step by step

// The fill as it stood before each step, rebuilt from its record: the hole
// pixels of earlier steps are known, with the colours they were given (a
// pixel never changes once filled) and their step's confidence.
//
// A priority is computed from scratch and kept until a step is placed
// within 2 R + 2 of its pixel, one more than anything a step changes can
// reach: its patch (R), the patch of the pixel (R) and a gradient's
// neighbour (1).
class Replay {
 public:
  Replay(const Mask& hole, const FillRecord& record, double dataFloor)
      : hole_(hole), record_(record), w_(hole.width), h_(hole.height), dataFloor_(dataFloor),
        grid_(Grid::Build(w_, h_)) {
    for (int x = 0; x < w_; ++x)
      for (int y = 0; y < h_; ++y) (*grid_)(x, y).Confidence = hole(x, y) ? 0.0f : 1.0f;
    lab_.resize(static_cast<std::size_t>(w_) * h_);
    priority_.assign(lab_.size(), kStale);
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        const TColor c = record.after.Pixel(x, y);
        Inpaint cell;
        RgbToLab(cell, RedOf(c), GreenOf(c), BlueOf(c));
        lab_[Index(x, y)] = {static_cast<float>(cell.L), static_cast<float>(cell.A),
                             static_cast<float>(cell.B)};
        if (hole(x, y)) holePixels_.push_back({x, y});  // row by row
      }
  }

  bool Known(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return false;
    if (!hole_(x, y)) return true;
    const std::int32_t at = record_.filledAt[Index(x, y)];
    return at > 0 && static_cast<std::size_t>(at) <= done_;
  }
  bool OnFront(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || Known(x, y)) return false;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if ((dx != 0 || dy != 0) && Known(x + dx, y + dy)) return true;
    return false;
  }
  float Confidence(int x, int y) const {
    return static_cast<float>(PatchConfidence(*grid_, w_, h_, x, y));
  }
  // |isophote . normal| / 255: the normal from the Sobel operator on the
  // known mask, the strongest central difference of the lightness (white
  // 255) among the patch's known pixels with four known neighbours (the
  // first of equal ones in row order).
  double Data(int x, int y) const {
    auto m = [&](int dx, int dy) { return Known(x + dx, y + dy) ? 1 : 0; };
    const int nx = m(1, -1) + 2 * m(1, 0) + m(1, 1) - m(-1, -1) - 2 * m(-1, 0) - m(-1, 1);
    const int ny = m(-1, 1) + 2 * m(0, 1) + m(1, 1) - m(-1, -1) - 2 * m(0, -1) - m(1, -1);
    if (nx == 0 && ny == 0) return 0.0;
    const float scale = static_cast<float>(0.5 * 255.0 / 142.478876);  // L of white
    float best = 0, gx = 0, gy = 0;
    for (int qy = y - kR; qy <= y + kR; ++qy)
      for (int qx = x - kR; qx <= x + kR; ++qx) {
        if (!Known(qx, qy) || !Known(qx - 1, qy) || !Known(qx + 1, qy) || !Known(qx, qy - 1) ||
            !Known(qx, qy + 1))
          continue;
        const float ax = (L(qx + 1, qy) - L(qx - 1, qy)) * scale;
        const float ay = (L(qx, qy + 1) - L(qx, qy - 1)) * scale;
        if (ax * ax + ay * ay > best) {
          best = ax * ax + ay * ay;
          gx = ax;
          gy = ay;
        }
      }
    const double along = (-static_cast<double>(gy) * nx + static_cast<double>(gx) * ny) /
                         std::sqrt(static_cast<double>(nx * nx + ny * ny));
    return std::min(1.0, std::fabs(along) / 255.0);
  }
  // The front pixel of highest priority, the topmost, then leftmost, of
  // equal ones; and that priority.
  std::pair<Point, double> Target() {
    Point best{-1, -1};
    double bestPriority = -1;
    for (const Point& p : holePixels_) {
      if (!OnFront(p.x, p.y)) continue;
      double& priority = priority_[Index(p.x, p.y)];
      if (priority == kStale)
        priority = static_cast<double>(Confidence(p.x, p.y)) * (Data(p.x, p.y) + dataFloor_);
      if (priority > bestPriority) {
        bestPriority = priority;
        best = p;
      }
    }
    return {best, bestPriority};
  }
  bool ValidCentre(int cx, int cy) const {
    if (cx < kR || cy < kR || cx + kR >= w_ || cy + kR >= h_) return false;
    for (int y = cy - kR; y <= cy + kR; ++y)
      for (int x = cx - kR; x <= cx + kR; ++x)
        if (hole_(x, y)) return false;
    return true;
  }
  // Over the target's known pixels, row by row, summed in 32-bit floats.
  float Distance(int px, int py, int cx, int cy) const {
    float sum = 0.0f;
    for (int dy = -kR; dy <= kR; ++dy)
      for (int dx = -kR; dx <= kR; ++dx) {
        if (!Known(px + dx, py + dy)) continue;
        const Lab& t = lab_[Index(px + dx, py + dy)];
        const Lab& s = lab_[Index(cx + dx, cy + dy)];
        const float dl = s.l - t.l, da = s.a - t.a, db = s.b - t.b;
        sum += dl * dl + da * da + db * db;
      }
    return sum;
  }
  // The step has been checked: its pixels become known, with its
  // confidence, and the priorities within reach are forgotten.
  void Advance() {
    const FillStep& step = record_.steps[done_];
    ++done_;
    // (A step fills only within its patch, as the test checks.)
    for (int y = std::max(0, step.y - kR); y <= std::min(h_ - 1, step.y + kR); ++y)
      for (int x = std::max(0, step.x - kR); x <= std::min(w_ - 1, step.x + kR); ++x)
        if (record_.filledAt[Index(x, y)] == static_cast<std::int32_t>(done_))
          (*grid_)(x, y).Confidence = step.confidence;
    // Unfilled hole pixels only, from now on.
    std::erase_if(holePixels_, [&](const Point& p) { return Known(p.x, p.y); });
    constexpr int kForget = 2 * kR + 2;
    for (int y = std::max(0, step.y - kForget); y <= std::min(h_ - 1, step.y + kForget); ++y)
      for (int x = std::max(0, step.x - kForget); x <= std::min(w_ - 1, step.x + kForget); ++x)
        priority_[Index(x, y)] = kStale;
  }

 private:
  struct Lab {
    float l, a, b;
  };
  static constexpr double kStale = -1.0;
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * w_ + x; }
  float L(int x, int y) const { return lab_[Index(x, y)].l; }

  const Mask& hole_;
  const FillRecord& record_;
  int w_, h_;
  double dataFloor_;
  std::unique_ptr<Grid> grid_;
  std::vector<Lab> lab_;
  std::vector<Point> holePixels_;
  std::vector<double> priority_;
  std::size_t done_ = 0;  // steps made
};

struct RulesCase {
  std::string name;
  std::function<Bitmap()> picture;
  std::vector<Rect> hole;
  int searchRadius;
  int blend;
};

class Rules : public ::testing::TestWithParam<RulesCase> {};

// Bars two pixels high, 160 long, ten rows apart.
std::vector<Rect> Bars() {
  std::vector<Rect> bars;
  for (int y = 8; y + 2 < 132; y += 10) bars.push_back({5, y, 165, y + 2});
  return bars;
}

// Each step, recomputed from scratch: its target is the front pixel of
// highest priority (topmost, then leftmost, of equal ones) with the values
// recorded; its source the valid window of least distance in the search
// square (first by row, then column, of equal ones); every unknown pixel
// of the target's patch takes the rounded mean of the `blend` best windows'
// pixels.  The fill keeps its priorities in a queue and updates only those
// near each placed patch: a priority left stale shows up here as another
// target.
TEST_P(Rules, EveryStepTakesTheBestFrontPixelAndTheBestWindows) {
  const RulesCase& c = GetParam();
  const Bitmap picture = c.picture();
  const int w = picture.Width(), h = picture.Height();
  Mask hole(w, h);
  for (const Rect& r : c.hole) hole.Add(r);
  FillOptions options;
  options.searchRadius = c.searchRadius;
  options.blend = c.blend;
  const FillRun run = RunFill(WithHole(picture, hole, kWhite), hole, options);
  ASSERT_EQ(run.outcome, FillOutcome::Filled);
  const FillRecord& record = run.record;
  ASSERT_FALSE(record.steps.empty());

  Replay replay(hole, record, options.dataFloor);
  for (std::size_t k = 0; k < record.steps.size(); ++k, replay.Advance()) {
    const FillStep& step = record.steps[k];
    SCOPED_TRACE("step " + std::to_string(k + 1));

    // The target.
    const auto [best, bestPriority] = replay.Target();
    ASSERT_EQ((Point{step.x, step.y}), best)
        << "recorded priority " << step.priority << ", best " << bestPriority;
    EXPECT_EQ(step.confidence, replay.Confidence(step.x, step.y));
    EXPECT_EQ(step.data, replay.Data(step.x, step.y));
    EXPECT_EQ(step.priority, bestPriority);

    // The windows: the square doubles from the search radius until it holds
    // a valid centre; then the least distances, first by row and column.
    struct Window {
      float distance;
      Point centre;
    };
    std::vector<Window> windows;
    for (int radius = c.searchRadius; windows.empty(); radius *= 2)
      for (int y = step.y - radius; y <= step.y + radius; ++y)
        for (int x = step.x - radius; x <= step.x + radius; ++x)
          if (replay.ValidCentre(x, y))
            windows.push_back({replay.Distance(step.x, step.y, x, y), {x, y}});
    std::stable_sort(windows.begin(), windows.end(),
                     [](const Window& a, const Window& b) { return a.distance < b.distance; });
    ASSERT_EQ((Point{step.sourceX, step.sourceY}), windows.front().centre);
    EXPECT_EQ(step.distance, static_cast<double>(windows.front().distance));
    const int n = std::min(c.blend, static_cast<int>(windows.size()));

    // Every unknown pixel of the patch is filled by this step with the mean.
    int unknown = 0;
    for (int y = std::max(0, step.y - kR); y <= std::min(h - 1, step.y + kR); ++y)
      for (int x = std::max(0, step.x - kR); x <= std::min(w - 1, step.x + kR); ++x) {
        if (replay.Known(x, y)) continue;
        ++unknown;
        ASSERT_EQ(record.filledAt[static_cast<std::size_t>(y) * w + x],
                  static_cast<std::int32_t>(k + 1))
            << x << "," << y;
        int r = 0, g = 0, b = 0;
        for (int i = 0; i < n; ++i) {
          const Point& s = windows[static_cast<std::size_t>(i)].centre;
          const TColor from = picture.Pixel(s.x + x - step.x, s.y + y - step.y);
          r += RedOf(from);
          g += GreenOf(from);
          b += BlueOf(from);
        }
        // Halves up: (sum + n / 2) / n.
        const TColor mean = RGB((r + n / 2) / n, (g + n / 2) / n, (b + n / 2) / n);
        ASSERT_EQ(run.result.Pixel(x, y), mean) << x << "," << y;
      }
    EXPECT_EQ(step.filled, unknown);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Holes, Rules,
    ::testing::Values(
        RulesCase{"TexturedMiddle", [] { return Textured(40, 32, 1); }, {{14, 10, 25, 20}}, 48,
                  FillOptions{}.blend},
        RulesCase{"TexturedMiddleOneWindow", [] { return Textured(40, 32, 1); },
                  {{14, 10, 25, 20}}, 48, 1},
        // Radius 2 never holds a valid centre next to the front (a window
        // clear of the hole is at least 5 away): the square doubles twice.
        RulesCase{"TexturedCornersSmallSearch", [] { return Textured(40, 32, 2); },
                  {{0, 0, 9, 7}, {30, 25, 40, 32}}, 2, 3},
        RulesCase{"PhotographLShape", [] { return CoffeeCrop(300, 200, 44, 40); },
                  {{10, 8, 15, 30}, {10, 25, 30, 30}}, 5, 8},
        RulesCase{"PhotographNarrowHole", [] { return CoffeeCrop(100, 250, 44, 40); },
                  {{18, 8, 26, 24}}, 12, 2},
        // Thin bars make a long front and hundreds of steps, enough for the
        // fill's queue of priorities to outgrow a few thousand entries and
        // be swept of outdated ones, twice.
        RulesCase{"PhotographManyBars", [] { return CoffeeCrop(100, 100, 170, 140); },
                  Bars(), 10, FillOptions{}.blend}),
    [](const auto& tp) { return std::string(tp.param.name); });

// One to four rectangles of hole, up to 10 x 10, anywhere in a 44 x 36
// picture (overlapping, at the edges, single rows and columns), on
// textured pictures, crops of the photograph and hard black and white
// stripes, with search radii of 4 to 23 and 1 to 4 blended windows.  Seed
// 120 places a step that changes a priority at the farthest reach.
std::vector<RulesCase> RandomHoles() {
  std::vector<RulesCase> cases;
  for (unsigned seed = 100; seed < 140; ++seed) {
    std::mt19937 random(seed);
    std::vector<Rect> hole;
    for (unsigned k = 0, n = 1 + random() % 4; k < n; ++k) {
      const int x = static_cast<int>(random() % 40), y = static_cast<int>(random() % 32);
      const int w = 1 + static_cast<int>(random() % 10), h = 1 + static_cast<int>(random() % 10);
      hole.push_back({x, y, x + w, y + h});
    }
    const int radius = 4 + static_cast<int>(random() % 20);
    const int blend = 1 + static_cast<int>(random() % 4);
    std::function<Bitmap()> picture;
    switch (seed % 3) {
      case 0: picture = [seed] { return Textured(44, 36, seed); }; break;
      case 1:
        picture = [seed] {
          return CoffeeCrop(static_cast<int>(seed * 37 % 500), static_cast<int>(seed * 53 % 300),
                            44, 36);
        };
        break;
      default:
        picture = [seed] {
          const int a = static_cast<int>(seed % 5) + 1, b = static_cast<int>(seed % 3);
          return Painted(44, 36, [a, b](int x, int y) {
            return (x * a + y * b) / 6 % 2 != 0 ? RGB(250, 250, 250) : RGB(10, 10, 10);
          });
        };
    }
    cases.push_back({"Seed" + std::to_string(seed), picture, hole, radius, blend});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(RandomHoles, Rules, ::testing::ValuesIn(RandomHoles()),
                         [](const auto& tp) { return tp.param.name; });

// ------------------------------------------------------------ where the fronts meet

// Flat bands 10 pixels high, each its own colour, and a round hole wider
// than the search's square.  Near its middle the first square that holds a
// valid centre holds a few, near its corners, rows of other bands away:
// searched there alone, the middle takes other bands' colours where the
// fronts meet.  With the square grown once more where a quadrant of it
// holds no valid centre, each target there finds its own band beside the
// hole.
TEST(WhereTheFrontsMeet, TheSearchReachesTheBandsBesideTheHole) {
  const int w = 240, h = 200, cx = 120, cy = 100;
  const auto band = [](int, int y) {
    const int k = y / 10;
    return RGB(40 + 37 * (k % 6), 60 + 53 * (k % 4), 200 - 29 * (k % 7));
  };
  const Bitmap picture = Painted(w, h, band);
  const Mask hole = Disc(w, h, cx, cy, 62);
  const auto wrongInTheMiddle = [&](bool everyQuadrant) {
    ExemplarGuide guide;
    guide.everyQuadrant = everyQuadrant;
    const FillRun run = StartFill(picture, hole, guide);
    EXPECT_EQ(run.outcome, FillOutcome::Filled);
    int wrong = 0;
    for (int y = cy - 20; y <= cy + 20; ++y)
      for (int x = cx - 20; x <= cx + 20; ++x)
        wrong += std::hypot(x - cx, y - cy) <= 20 && run.result.Pixel(x, y) != band(x, y);
    return wrong;
  };
  EXPECT_EQ(wrongInTheMiddle(true), 0);
  EXPECT_GT(wrongInTheMiddle(false), 100);
}

}  // namespace
}  // namespace fillfront
