#include <gtest/gtest.h>

#include <set>
#include <string>

#include "grid/Grid.h"
#include "platform/Exceptions.h"

namespace fillfront {
namespace {

struct Shape {
  int w, h;
};

class GridShapes : public ::testing::TestWithParam<Shape> {};

// Every cell of the working area exists, is its own cell, starts at 0, and
// is addressed column first.
TEST_P(GridShapes, EveryCellIsDistinctAndStartsAtZero) {
  const auto [w, h] = GetParam();
  auto grid = Grid::Build(w, h);
  ASSERT_EQ(grid->Width(), w);
  ASSERT_EQ(grid->Height(), h);
  std::set<const Inpaint*> cells;
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) {
      EXPECT_EQ((*grid)(x, y).Confidence, 0.0f);
      EXPECT_EQ(&(*grid)(x, y), grid->Column(x) + y);
      cells.insert(&(*grid)(x, y));
    }
  EXPECT_EQ(cells.size(), static_cast<std::size_t>(w * h));
  // Writing one cell changes no other.
  (*grid)(w - 1, h - 1).Confidence = 0.5f;
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) {
      if (x != w - 1 || y != h - 1) {
        EXPECT_EQ((*grid)(x, y).Confidence, 0.0f);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, GridShapes,
                         ::testing::Values(Shape{3, 2}, Shape{2, 5}, Shape{5, 2}, Shape{1, 1}));

TEST(Grid, ARebuiltGridStartsAgainAtZero) {
  auto grid = Grid::Build(4, 4);
  (*grid)(2, 3).Confidence = 1.0f;
  grid = Grid::Build(4, 4);
  EXPECT_EQ((*grid)(2, 3).Confidence, 0.0f);
}

TEST(Grid, MoreCellsThanMemoryAreRefusedBeforeAllocating) {
  // 2^31 - 1 squared cells of 80 bytes: far beyond any machine.
  EXPECT_THROW(Grid::Build(2147483647, 2147483647), EOutOfMemory);
  EXPECT_THROW(Grid::Build(0, 5), EOutOfMemory);
}

// Large enough for the builder to share the work among threads.
constexpr int kLargeW = 1000, kLargeH = 1000;

TEST(GridBuilder, FinishesAGridWithEveryConfidenceZero) {
  GridBuilder builder(kLargeW, kLargeH);
  EXPECT_EQ(builder.Width(), kLargeW);
  EXPECT_EQ(builder.Height(), kLargeH);
  auto grid = builder.Finish();
  ASSERT_EQ(grid->Width(), kLargeW);
  ASSERT_EQ(grid->Height(), kLargeH);
  long nonZero = 0;
  for (int x = 0; x < kLargeW; ++x)
    for (int y = 0; y < kLargeH; ++y) nonZero += (*grid)(x, y).Confidence != 0.0f;
  EXPECT_EQ(nonZero, 0);
  EXPECT_THROW(builder.Finish(), EOutOfMemory) << "a grid is handed over once";
}

// Abandoned at once, or while its threads are still at work: nothing is
// left behind (the sanitizer build checks the memory).
TEST(GridBuilder, AnUnfinishedBuilderStopsAndFreesEverything) {
  { GridBuilder builder(kLargeW, kLargeH); }
  { GridBuilder builder(3, 2); }
  auto grid = GridBuilder(kLargeW, kLargeH).Finish();
  EXPECT_EQ((*grid)(kLargeW - 1, kLargeH - 1).Confidence, 0.0f);
}

struct Refusal {
  const char* name;
  int w, h;
  const char* message;
};

class GridRefusal : public ::testing::TestWithParam<Refusal> {};

// A builder never throws; Finish and Build say why there is no grid.
TEST_P(GridRefusal, IsReportedByFinishAndBuild) {
  const Refusal& r = GetParam();
  GridBuilder builder(r.w, r.h);
  try {
    (void)builder.Finish();
    ADD_FAILURE() << "no refusal";
  } catch (const EOutOfMemory& e) {
    EXPECT_EQ(e.Message(), r.message);
  }
  try {
    (void)Grid::Build(r.w, r.h);
    ADD_FAILURE() << "no refusal";
  } catch (const EOutOfMemory& e) {
    EXPECT_EQ(e.Message(), r.message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, GridRefusal,
    ::testing::Values(Refusal{"NoColumns", 0, 5, "Cannot build a grid of 0 x 5 cells"},
                      Refusal{"NegativeHeight", 5, -1, "Cannot build a grid of 5 x -1 cells"},
                      Refusal{"BeyondMemory", 2147483647, 2147483647,
                              "Out of memory: a grid of 2147483647 x 2147483647 cells needs "
                              "351843720560640 MB"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace fillfront
