#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "platform/ImageView.h"

namespace fillfront {
namespace {

using PixelSet = std::set<std::pair<int, int>>;

PixelSet PixelsOf(const Bitmap& b, TColor c) {
  PixelSet s;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.Pixel(x, y) == c) s.insert({x, y});
  return s;
}

TEST(Bitmap, NewBitmapIsWhiteAndOutsideReadsInvalid) {
  Bitmap b(3, 2);
  EXPECT_EQ(PixelsOf(b, kWhite).size(), 6u);
  for (auto [x, y] : std::initializer_list<std::pair<int, int>>{{-1, 0}, {3, 0}, {0, 2}, {0, -1}, {-2147483647, 5}})
    EXPECT_EQ(b.Pixel(x, y), kInvalidColor) << x << "," << y;
  const Bitmap before = b;
  b.SetPixel(3, 0, kRed);
  b.SetPixel(-1, -1, kRed);
  b.SetPixel(0, 2, kRed);
  EXPECT_EQ(b, before);
  b.SetPixel(2, 1, kRed);
  EXPECT_EQ(b.Pixel(2, 1), kRed);
  EXPECT_EQ(b.Pixel(1, 1), kWhite);
}

// Bitmaps of 2 MB and more take their memory from the system directly:
// copies, moves, assignments across the 2 MB line and growth keep every
// pixel and free the right amount (the sanitizer build and the system
// would notice otherwise).
TEST(Bitmap, LargeAndSmallBitmapsCopyMoveAndAssign) {
  Bitmap large(1024, 1024, RGB(1, 2, 3));  // 4 MB
  large.SetPixel(1023, 1023, kRed);
  Bitmap copy = large;
  EXPECT_EQ(copy, large);
  copy.SetPixel(0, 0, kWhite);
  EXPECT_EQ(large.Pixel(0, 0), RGB(1, 2, 3));
  Bitmap moved = std::move(copy);
  EXPECT_EQ(moved.Pixel(1023, 1023), kRed);
  EXPECT_EQ(moved.Pixel(0, 0), kWhite);
  Bitmap small(3, 2);
  small = large;  // small takes large memory
  EXPECT_EQ(small, large);
  large = Bitmap(3, 2, kRed);  // and the other way
  EXPECT_EQ(large.Pixel(2, 1), kRed);
  EXPECT_EQ(large.Width(), 3);
  EXPECT_EQ(small.Pixel(1023, 1023), kRed);
}

TEST(Canvas, DefaultsArePenOneBlackAndWhiteBrush) {
  Bitmap b(4, 4);
  Canvas c(b);
  EXPECT_EQ(c.pen.Width, 1);
  EXPECT_EQ(c.pen.Color, kBlack);
  EXPECT_EQ(c.BrushColor, kWhite);
}

// Press at (10, 10), then strokes to (20, 10) and (20, 20).
TEST(Canvas, StrokePaintsStartsButNotEnds) {
  Bitmap b(40, 40);
  Canvas c(b);
  c.pen.Color = kRed;
  c.MoveTo(10, 10);
  c.LineTo(20, 10);
  c.LineTo(20, 20);
  PixelSet expected;
  for (int x = 10; x <= 19; ++x) expected.insert({x, 10});
  for (int y = 10; y <= 19; ++y) expected.insert({20, y});
  EXPECT_EQ(PixelsOf(b, kRed), expected);
  EXPECT_EQ(c.PenPos(), (Point{20, 20}));
}

struct LineCase {
  int x0, y0, x1, y1;
};

class LineShape : public ::testing::TestWithParam<LineCase> {};

// Every line is one chain of 8-connected pixels from its start to the pixel
// before its end, one pixel per step of the longer axis.
TEST_P(LineShape, IsAnEightConnectedChainWithoutItsEnd) {
  const LineCase lc = GetParam();
  Bitmap b(64, 64);
  Canvas c(b);
  c.pen.Color = kRed;
  c.MoveTo(lc.x0, lc.y0);
  c.LineTo(lc.x1, lc.y1);
  const PixelSet red = PixelsOf(b, kRed);
  const int steps = std::max(std::abs(lc.x1 - lc.x0), std::abs(lc.y1 - lc.y0));
  ASSERT_EQ(static_cast<int>(red.size()), steps);
  if (steps == 0) return;
  EXPECT_TRUE(red.count({lc.x0, lc.y0}));
  EXPECT_FALSE(red.count({lc.x1, lc.y1}));
  // Walk the chain from the start: each pixel has exactly one unvisited
  // neighbour until the last, which touches the end point.
  std::pair<int, int> at{lc.x0, lc.y0};
  PixelSet left = red;
  left.erase(at);
  while (!left.empty()) {
    int found = 0;
    std::pair<int, int> next;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (left.count({at.first + dx, at.second + dy})) {
          ++found;
          next = {at.first + dx, at.second + dy};
        }
    ASSERT_EQ(found, 1) << "chain breaks or branches at " << at.first << "," << at.second;
    at = next;
    left.erase(at);
  }
  EXPECT_LE(std::abs(at.first - lc.x1), 1);
  EXPECT_LE(std::abs(at.second - lc.y1), 1);
}

INSTANTIATE_TEST_SUITE_P(Directions, LineShape,
                         ::testing::Values(LineCase{5, 5, 5, 5}, LineCase{5, 5, 6, 5},
                                           LineCase{10, 10, 30, 17}, LineCase{30, 17, 10, 10},
                                           LineCase{10, 10, 13, 40}, LineCase{13, 40, 10, 10},
                                           LineCase{50, 5, 5, 50}, LineCase{5, 50, 50, 5},
                                           LineCase{20, 20, 40, 40}, LineCase{20, 20, 0, 21}));

// A line clipped to a small bitmap paints exactly the pixels that the same
// line paints on a bitmap large enough to hold it whole.
TEST(Canvas, ClippingKeepsTheSamePixels) {
  const LineCase cases[] = {{5, 5, 90, 30},  {-30, 12, 50, 3},  {10, -40, 14, 70},
                            {-50, -50, 90, 80}, {60, 60, 70, 90}, {19, 0, -100, 1}};
  for (const LineCase& lc : cases) {
    constexpr int kOffset = 200;
    Bitmap small(20, 20), big(500, 500);
    Canvas cs(small), cb(big);
    cs.pen.Color = cb.pen.Color = kRed;
    cs.MoveTo(lc.x0, lc.y0);
    cs.LineTo(lc.x1, lc.y1);
    cb.MoveTo(lc.x0 + kOffset, lc.y0 + kOffset);
    cb.LineTo(lc.x1 + kOffset, lc.y1 + kOffset);
    PixelSet expected;
    for (auto [x, y] : PixelsOf(big, kRed))
      if (x - kOffset >= 0 && x - kOffset < 20 && y - kOffset >= 0 && y - kOffset < 20)
        expected.insert({x - kOffset, y - kOffset});
    EXPECT_EQ(PixelsOf(small, kRed), expected) << lc.x0 << "," << lc.y0 << " -> " << lc.x1 << "," << lc.y1;
    EXPECT_EQ(cs.PenPos(), (Point{lc.x1, lc.y1}));
  }
}

// Lines towards points at the ends of the 32-bit range: clipped without
// walking the whole length, and without overflow.
TEST(Canvas, FarAwayEndPointsAreClipped) {
  Bitmap b(10, 10);
  Canvas c(b);
  c.pen.Color = kRed;
  c.MoveTo(0, 5);
  c.LineTo(2147483647, 5);
  EXPECT_EQ(PixelsOf(b, kRed).size(), 10u);
  c.MoveTo(-2147483647 - 1, -2147483647 - 1);
  c.LineTo(2147483647, 2147483647);  // passes through the diagonal
  PixelSet diagonal;
  for (int i = 0; i < 10; ++i) diagonal.insert({i, i});
  for (auto p : diagonal) EXPECT_TRUE(PixelsOf(b, kRed).count(p));
  Bitmap b2(10, 10);
  Canvas c2(b2);
  c2.MoveTo(2147483647, 0);
  c2.LineTo(-2147483647, 3);  // crosses the picture near y = 1.5
  EXPECT_FALSE(PixelsOf(b2, kBlack).empty());
}

TEST(Canvas, FillRectIsClippedAndUsesTheBrush) {
  Bitmap b(5, 4, kRed);
  Canvas c(b);
  c.FillRect({-3, 1, 3, 100});
  PixelSet expected;
  for (int y = 1; y < 4; ++y)
    for (int x = 0; x < 3; ++x) expected.insert({x, y});
  EXPECT_EQ(PixelsOf(b, kWhite), expected);
  c.FillRect({4, 0, 2, 3});  // right before left: nothing
  EXPECT_EQ(PixelsOf(b, kWhite), expected);
}

TEST(Canvas, ReportsTheRectangleItChanged) {
  Bitmap b(50, 50);
  Canvas c(b);
  c.MoveTo(10, 12);
  c.LineTo(20, 15);
  EXPECT_EQ(c.TakeChangedRect(), (Rect{10, 12, 20, 16}));
  EXPECT_TRUE(c.TakeChangedRect().Empty());
  c.FillRect({-5, -5, 3, 2});
  EXPECT_EQ(c.TakeChangedRect(), (Rect{0, 0, 3, 2}));
}

TEST(ImageView, BlankBitmapAtFirstCanvasUseAndRefusalForNonBitmaps) {
  ImageView view(342, 512);
  EXPECT_FALSE(view.HasPicture());
  Canvas& c = view.GetCanvas();
  EXPECT_EQ(c.GetBitmap().Width(), 342);
  EXPECT_EQ(c.GetBitmap().Height(), 512);
  EXPECT_EQ(c.Pixel(341, 511), kWhite);

  Picture icon;
  icon.kind = PictureKind::Icon;
  icon.pixels = Bitmap(16, 8);
  view.SetPicture(std::move(icon));
  EXPECT_EQ(view.Width(), 16);
  EXPECT_EQ(view.Height(), 8);
  try {
    view.GetCanvas();
    FAIL() << "an icon gave a canvas";
  } catch (const EInvalidGraphicOperation& e) {
    EXPECT_EQ(e.Message(), "Can only modify an image if it contains a bitmap");
  }
}

TEST(ImageView, NewPictureGetsAFreshCanvas) {
  ImageView view(342, 512);
  Canvas& first = view.GetCanvas();
  first.pen.Color = kRed;
  first.MoveTo(7, 7);
  Picture p;
  p.kind = PictureKind::Bitmap;
  p.pixels = Bitmap(3, 2);
  view.SetPicture(std::move(p));
  Canvas& second = view.GetCanvas();
  EXPECT_EQ(second.pen.Color, kBlack);
  EXPECT_EQ(second.PenPos(), (Point{0, 0}));
  EXPECT_EQ(view.Width(), 3);
}

}  // namespace
}  // namespace fillfront
