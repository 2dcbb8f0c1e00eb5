#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "FillLevels.h"
#include "fill/PictureFill.h"
#include "fill/RepeatOffsets.h"

namespace fillfront {
namespace {

using testing::Mask;
using testing::Painted;

// A pattern that repeats every 13 pixels across and 11 down, with no
// symmetry of its own, and a little noise of its own at every pixel.
Bitmap Lattice(int w, int h, unsigned seed) {
  std::mt19937 cells(3), noise(seed);
  std::vector<int> cell(13 * 11);
  for (int& c : cell) c = static_cast<int>(cells() % 160);
  return Painted(w, h, [&](int x, int y) {
    const int v = cell[static_cast<std::size_t>((y % 11) * 13 + x % 13)] + static_cast<int>(noise() % 5);
    return RGB(40 + v, 200 - v, 60 + v / 2);
  });
}

bool OnLattice(const Point& o) { return o.x % 13 == 0 && o.y % 11 == 0; }

// The offsets of a regular pattern are its periods and their sums; a
// picture that does not repeat has none; what lies under the hole does
// not count.
TEST(RepeatOffsets, AreThePeriodsOfTheKnownPicture) {
  const Bitmap lattice = Lattice(120, 100, 1);
  Mask hole(120, 100);
  hole.Add(Rect{40, 30, 80, 70});
  const std::vector<Point> found = RepeatOffsets(testing::LevelOf(lattice, hole), RepeatOptions{}, 17);
  ASSERT_FALSE(found.empty());
  for (const Point& o : found) {
    EXPECT_TRUE(OnLattice(o)) << o.x << "," << o.y;
    EXPECT_TRUE(o.x > 0 || (o.x == 0 && o.y > 0)) << o.x << "," << o.y;
  }

  // The same picture with noise under the hole: the same offsets.
  std::mt19937 random(4);
  Bitmap other = lattice;
  for (int y = 30; y < 70; ++y)
    for (int x = 40; x < 80; ++x) other.SetPixel(x, y, RGB(static_cast<int>(random() % 256), 0, 255));
  EXPECT_EQ(RepeatOffsets(testing::LevelOf(other, hole), RepeatOptions{}, 17).size(), found.size());

  std::mt19937 fresh(8);
  const Bitmap noise = Painted(120, 100, [&](int, int) {
    return RGB(static_cast<int>(fresh() % 256), static_cast<int>(fresh() % 256), static_cast<int>(fresh() % 256));
  });
  const std::vector<Point> none = RepeatOffsets(testing::LevelOf(noise, hole), RepeatOptions{}, 17);
  for (const Point& o : none) ADD_FAILURE() << "noise repeats by " << o.x << "," << o.y;
}

// A hole in a regular pattern is filled in step with it: every hole pixel
// comes within the noise of the pattern's own value there.
TEST(RepeatOffsets, AFilledPatternStaysInStep) {
  const Bitmap lattice = Lattice(240, 200, 2);
  Mask hole(240, 200);
  hole.Add(Rect{80, 60, 170, 140});
  Bitmap filled;
  FillRecord record;
  ASSERT_EQ(FillPicture(lattice, hole.bits, filled, record), FillOutcome::Filled);
  long long off = 0;
  for (int y = 60; y < 140; ++y)
    for (int x = 80; x < 170; ++x) {
      const TColor a = filled.Pixel(x, y), b = lattice.Pixel(x, y);
      off += std::abs(RedOf(a) - RedOf(b)) > 8;
    }
  EXPECT_LT(off, 90 * 80 / 50) << "pixels out of step";
}

}  // namespace
}  // namespace fillfront
