/*
 * Runs the coarse-to-fine fill one stage at a time and checks what passes between the stages. A
 * plan holds the levels, finest first; the start fills the last of them, and each refinement then
 * takes the offset field of the stage before and gives its own, or none if it was stopped. One
 * test chains the stages by hand and compares the picture and record with those of FillPicture.
 * Another checks the start's field against the steps recorded, and the last stops the chain at
 * chosen questions and counts how many more are asked.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FillPictures.h"
#include "fill/ArcBand.h"
#include "fill/CoarsestStart.h"
#include "fill/FillPlan.h"
#include "fill/LevelRefine.h"
#include "fill/PictureFill.h"
#include "fill/RowWorkers.h"

namespace fillfront {
namespace {

using testing::BoxOf;
using testing::CoffeeCrop;
using testing::Mask;
using testing::Textured;

// The union of the rectangles, so they may touch or overlap; parts outside the mask are clipped
// away.
Mask HoleOf(int w, int h, const std::vector<Rect>& rects) {
  Mask hole(w, h);
  for (const Rect& r : rects) hole.Add(r);
  return hole;
}

// An observer that asks to stop once it has been asked `after` times.
class StopAfter : public FillObserver {
 public:
  explicit StopAfter(int after) : after_(after) {}
  // Counts before it compares: with `after` 0 the very first question is answered yes, with 5 the
  // sixth. Every later one is too, and still counts, so Asked() shows how long the stages went on
  // after the stop.
  bool StopRequested() const override { return ++asked_ > after_; }
  int Asked() const { return asked_; }

 private:
  int after_;
  // Mutable because the question is const in the interface; a plain int, so it is meant for
  // questions asked from one thread at a time.
  mutable int asked_ = 0;
};

// ------------------------------------------------------------ the stages composed

// The stages run one after another here, each handed the last one's offset
// field, give the fill that FillPicture gives: the driver adds nothing of
// its own between them.
struct ComposeCase {
  const char* name;
  int coarsestHoleSide;
  bool refineCoarsest;
  bool nearestAtFinest;
  double textureGain;
  int refineRadius;
};

class StagesComposed : public ::testing::TestWithParam<ComposeCase> {};

TEST_P(StagesComposed, GiveTheFillOfFillPicture) {
  const ComposeCase& c = GetParam();
  const Bitmap picture = CoffeeCrop(40, 60, 180, 150);
  // Two rectangles that meet at x = 60, so the hole is not convex and its box, 90 x 70, also holds
  // known pixels.
  const Mask hole = HoleOf(180, 150, {{60, 40, 120, 110}, {30, 70, 60, 80}});
  FillOptions options;
  options.coarsestHoleSide = c.coarsestHoleSide;
  options.refineCoarsest = c.refineCoarsest;
  options.nearestAtFinest = c.nearestAtFinest;
  options.textureGain = c.textureGain;
  options.refineRadius = c.refineRadius;

  Bitmap expected;
  FillRecord expectedRecord;
  ASSERT_EQ(FillPicture(picture, hole.bits, expected, expectedRecord, options), FillOutcome::Filled);

  std::optional<FillPlan> plan = PlanFill(picture, hole.bits, BoxOf(hole), options);
  ASSERT_TRUE(plan.has_value());
  Bitmap filled = picture;
  FillObserver quiet;
  StageReport report(*plan, hole.bits, filled, options, quiet);
  RowWorkers workers(2);
  LevelContext context{options, workers, report};
  const int coarsest = plan->Coarsest();
  FillRecord record;
  const std::vector<std::uint8_t> bands = PaintArcBands(*plan, options);
  // Set before the first refinement, since the later stages share this context: one band pixel of
  // value 1 is enough.
  context.bentEdges = std::count(bands.begin(), bands.end(), std::uint8_t{1}) > 0;
  std::optional<OffsetField> field = StartCoarsest(plan->levels.back(), bands, plan->lead, options, record, report);
  ASSERT_TRUE(field.has_value());
  // Comes after the start and before any refinement, so the start runs on levels whose texture is
  // not planned yet.
  PlanTexture(*plan, options);
  // Left out only for a plan of one level with refineCoarsest off. With finer levels to follow the
  // stage is called either way, and the options reach it through the context.
  if (coarsest > 0 || c.refineCoarsest) {
    field = RefineCoarsest(plan->levels.back(), coarsest, *field, context);
    ASSERT_TRUE(field.has_value());
  }
  // Level 0 is the finest, so the loop counts down, each level reading its coarser neighbour l +
  // 1; a plan of one level skips it.
  for (int l = coarsest - 1; l >= 0; --l) {
    field = RefineFiner(plan->levels[static_cast<std::size_t>(l) + 1], *field,
                        plan->levels[static_cast<std::size_t>(l)], l, context);
    ASSERT_TRUE(field.has_value());
  }
  const FillLevel& finest = plan->levels.front();
  // Levels have their own coordinates, shifted by (x0, y0) from the picture's. Only hole pixels
  // are written back, so the known ones stay the picture's own.
  for (int y = 0; y < finest.height; ++y)
    for (int x = 0; x < finest.width; ++x)
      if (finest.hole[finest.Index(x, y)]) filled.SetPixel(plan->x0 + x, plan->y0 + y, finest.Row(y)[x]);

  EXPECT_EQ(filled, expected);
  EXPECT_EQ(record.steps.size(), expectedRecord.steps.size());
  EXPECT_EQ(record.filledAt, expectedRecord.filledAt);
  EXPECT_EQ(record.after, expectedRecord.after);
  EXPECT_EQ(static_cast<std::size_t>(coarsest) + 1, expectedRecord.levels.size());
}

INSTANTIATE_TEST_SUITE_P(Options, StagesComposed,
                         ::testing::Values(ComposeCase{"Default", 128, true, true, 4.0, 3},
                                           ComposeCase{"ThreeLevels", 20, true, true, 4.0, 3},
                                           ComposeCase{"CoarsestAsStarted", 20, false, false, 4.0, 2},
                                           ComposeCase{"NoTexture", 40, true, true, 0.0, 4},
                                           ComposeCase{"SmallPatches", 200, true, true, 4.0, 1}),
                         [](const auto& tp) { return std::string(tp.param.name); });

// ------------------------------------------------------------ the start

// The start fills the coarsest level's hole as the front-driven fill
// fills it, and its field gives each filled pixel the offset that its
// patch was copied from; known pixels have none.
TEST(CoarsestStart, HandsOverTheOffsetsOfThePlacedPatches) {
  const Bitmap picture = Textured(90, 80, 4);
  const Mask hole = HoleOf(90, 80, {{30, 25, 60, 55}});
  FillOptions options;
  std::optional<FillPlan> plan = PlanFill(picture, hole.bits, BoxOf(hole), options);
  ASSERT_TRUE(plan.has_value());
  // With a single level the coarsest is also the finest, and the record, the field and the level
  // can be compared pixel by pixel.
  ASSERT_EQ(plan->Coarsest(), 0);
  Bitmap filled = picture;
  FillObserver quiet;
  StageReport report(*plan, hole.bits, filled, options, quiet);
  FillLevel& top = plan->levels.back();
  FillRecord record;
  const std::optional<OffsetField> field = StartCoarsest(top, {}, {}, options, record, report);
  ASSERT_TRUE(field.has_value());
  ASSERT_EQ(field->width, top.width);
  ASSERT_EQ(field->height, top.height);
  ASSERT_FALSE(record.steps.empty());
  for (int y = 0; y < top.height; ++y)
    for (int x = 0; x < top.width; ++x) {
      const std::size_t i = top.Index(x, y);
      EXPECT_EQ(top.Row(y)[x], record.after.Pixel(x, y)) << x << "," << y;
      const Point o = field->At(x, y);
      if (!top.hole[i]) {
        EXPECT_TRUE(o.x == 0 && o.y == 0) << x << "," << y;
        continue;
      }
      // Steps are numbered from 1 here: a pixel with filledAt 3 was filled by steps[2].
      const std::int32_t step = record.filledAt[i];
      ASSERT_GT(step, 0) << x << "," << y;
      const FillStep& s = record.steps[static_cast<std::size_t>(step) - 1];
      // All pixels of one step share the offset from the patch's centre to its source's: a patch
      // at x = 30 copied from x = 12 gives -18 to each.
      EXPECT_EQ(o.x, s.sourceX - s.x) << x << "," << y;
      EXPECT_EQ(o.y, s.sourceY - s.y) << x << "," << y;
      // A zero offset marks known pixels, so no hole pixel may carry one.
      EXPECT_FALSE(o.x == 0 && o.y == 0) << x << "," << y;
    }
}

// ------------------------------------------------------------ stopping

// Asked to stop at one of its questions, each stage gives nothing, and
// the stages end soon after: they ask far fewer questions than a whole
// fill does.
struct StagesRun {
  bool filled = false;
  int asked = 0;
};

StagesRun RunStagesStoppingAfter(int after) {
  const Bitmap picture = Textured(160, 140, 8);
  const Mask hole = HoleOf(160, 140, {{50, 40, 110, 100}});
  FillOptions options;
  options.coarsestHoleSide = 24;
  std::optional<FillPlan> plan = PlanFill(picture, hole.bits, BoxOf(hole), options);
  EXPECT_TRUE(plan.has_value());
  // Three levels or more, so that a stop can fall in the start, in the coarsest refinement or in
  // one of several finer ones.
  EXPECT_GE(plan->Coarsest(), 2);
  Bitmap filled = picture;
  StopAfter stopping(after);
  StageReport report(*plan, hole.bits, filled, options, stopping);
  RowWorkers workers(1);
  const LevelContext context{options, workers, report};
  FillRecord record;
  std::optional<OffsetField> field = StartCoarsest(plan->levels.back(), {}, plan->lead, options, record, report);
  const int coarsest = plan->Coarsest();
  // An empty field ends the chain: no later stage is called, and the empty field is what the
  // result reports.
  if (field) field = RefineCoarsest(plan->levels.back(), coarsest, *field, context);
  for (int l = coarsest - 1; l >= 0 && field; --l)
    field = RefineFiner(plan->levels[static_cast<std::size_t>(l) + 1], *field,
                        plan->levels[static_cast<std::size_t>(l)], l, context);
  return {field.has_value(), stopping.Asked()};
}

TEST(Stages, EachStopsWhenAskedAndHandsNothingOn) {
  // A limit the fill does not reach, which gives the number of questions a whole run asks.
  const StagesRun whole = RunStagesStoppingAfter(1 << 30);
  ASSERT_TRUE(whole.filled);
  // The last value still falls inside the run: if a whole one asks 500 questions, the 498th is the
  // first answered yes.
  for (int after : {0, 1, 5, 40, whole.asked / 2, whole.asked - 3}) {
    const StagesRun stopped = RunStagesStoppingAfter(after);
    EXPECT_FALSE(stopped.filled) << after;
    // The patch search asks once for each band of rows it has left.
    EXPECT_LE(stopped.asked, after + 1 + 8) << after;
  }
}

}  // namespace
}  // namespace fillfront
