#include "fill/PartsFill.h"

#include <gtest/gtest.h>

#include <vector>

#include "FillPictures.h"

namespace fillfront {
namespace {

using testing::Mask;
using testing::Textured;

constexpr int kW = 300;
constexpr int kH = 200;

TEST(HoleParts, FarPiecesArePartsAndNearOnesOne) {
  // Two 20 x 20 holes 200 pixels apart (the margin is 48): two parts.
  Mask far(kW, kH);
  far.Add({20, 20, 40, 40}).Add({240, 150, 260, 170});
  EXPECT_EQ(HoleParts(far.bits, kW, kH, {0, 0, kW, kH}, {}),
            (std::vector<Rect>{{20, 20, 40, 40}, {240, 150, 260, 170}}));
  // 30 pixels apart: one part over both.
  Mask near(kW, kH);
  near.Add({20, 20, 40, 40}).Add({70, 20, 90, 40});
  EXPECT_EQ(HoleParts(near.bits, kW, kH, {0, 0, kW, kH}, {}), (std::vector<Rect>{{20, 20, 90, 40}}));
  // Touching diagonally is one piece.
  Mask diagonal(kW, kH);
  diagonal.Add({10, 10, 12, 12}).Add({12, 12, 14, 14});
  FillOptions noMargin;
  noMargin.minMargin = 0;
  noMargin.marginShare = 0;
  EXPECT_EQ(HoleParts(diagonal.bits, kW, kH, {0, 0, kW, kH}, noMargin),
            (std::vector<Rect>{{10, 10, 14, 14}}));
  // Only what lies within is looked at; no hole, no parts.
  EXPECT_EQ(HoleParts(far.bits, kW, kH, {0, 0, 100, 100}, {}), (std::vector<Rect>{{20, 20, 40, 40}}));
  EXPECT_TRUE(HoleParts(Mask(kW, kH).bits, kW, kH, {0, 0, kW, kH}, {}).empty());
}

TEST(HoleParts, ASpeckledMaskIsFilledAsOne) {
  Mask specks(kW, kH);
  for (int y = 0; y < kH; y += 4)
    for (int x = 0; x < kW; x += 4) specks.Set(x, y);
  FillOptions noMargin;
  noMargin.minMargin = 0;
  noMargin.marginShare = 0;
  EXPECT_EQ(HoleParts(specks.bits, kW, kH, {0, 0, kW, kH}, noMargin),
            (std::vector<Rect>{{0, 0, 297, 197}}));
}

// Each part is filled as if it were the only hole: far apart, the fill of
// the two is the fill of each alone, pixel for pixel.
TEST(FillPictureInParts, FillsEachPartAsTheOnlyHole) {
  const Bitmap picture = Textured(kW, kH, 4);
  Mask a(kW, kH), b(kW, kH), both(kW, kH);
  a.Add({20, 20, 44, 40});
  b.Add({230, 140, 262, 170});
  both.Add({20, 20, 44, 40}).Add({230, 140, 262, 170});
  Bitmap alone, other, filled;
  FillRecord ra, rb, record;
  ASSERT_EQ(FillPicture(picture, a.bits, alone, ra), FillOutcome::Filled);
  ASSERT_EQ(FillPicture(picture, b.bits, other, rb), FillOutcome::Filled);
  FillControl control;
  std::vector<int> shares;
  const PictureProgress progress = [&](const Rect&) { shares.push_back(control.permille); };
  ASSERT_EQ(FillPictureInParts(picture, both.bits, {0, 0, kW, kH}, filled, record, {}, progress,
                               &control),
            FillOutcome::Filled);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const TColor expected = a(x, y) ? alone.Pixel(x, y) : b(x, y) ? other.Pixel(x, y) : picture.Pixel(x, y);
      ASSERT_EQ(filled.Pixel(x, y), expected) << x << ", " << y;
    }
  // The record is the larger part's; the share never falls and ends whole.
  EXPECT_EQ(record, rb);
  EXPECT_EQ(control.permille, 1000);
  for (std::size_t i = 1; i < shares.size(); ++i) EXPECT_GE(shares[i], shares[i - 1]);
}

TEST(FillPictureInParts, AStopEndsTheWholeFill) {
  const Bitmap picture = Textured(kW, kH, 5);
  Mask both(kW, kH);
  both.Add({20, 20, 44, 40}).Add({230, 140, 262, 170});
  FillControl control;
  control.stop = true;
  Bitmap filled;
  FillRecord record;
  record.width = 77;
  EXPECT_EQ(FillPictureInParts(picture, both.bits, {0, 0, kW, kH}, filled, record, {}, {}, &control),
            FillOutcome::Stopped);
  EXPECT_EQ(record.width, 77);
}

// A stroke across the picture, 8 pixels wide: chosen by its box alone the
// coarsest level would be where it is 1 pixel wide; held to a depth, fewer
// levels.
TEST(MinCoarsestDepth, KeepsAThinHoleFromVanishing) {
  const Bitmap picture = Textured(600, 300, 6);
  Mask stroke(600, 300);
  stroke.Add({20, 146, 580, 154});
  FillOptions byBox;
  byBox.minCoarsestDepth = 0;
  FillOptions byDepth;
  byDepth.minCoarsestDepth = 2;
  Bitmap a, b;
  FillRecord ra, rb;
  ASSERT_EQ(FillPicture(picture, stroke.bits, a, ra, byBox), FillOutcome::Filled);
  ASSERT_EQ(FillPicture(picture, stroke.bits, b, rb, byDepth), FillOutcome::Filled);
  EXPECT_EQ(ra.levels.size(), 4u);  // 560 -> 280 -> 140 -> 70
  EXPECT_EQ(rb.levels.size(), 2u);  // 4 deep at level 0, 2 at level 1
}

}  // namespace
}  // namespace fillfront
