#include <gtest/gtest.h>

#include <set>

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

}  // namespace
}  // namespace fillfront
