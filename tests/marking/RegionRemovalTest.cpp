/*
 * Checks the removal of what a red outline holds, and the clearing of both views. Small outlines
 * are written as text art that FromAscii turns into a source bitmap; larger ones are set pixel by
 * pixel or drawn with the pen. The expected pictures follow two passes: a row pass whitens between
 * red crossings, then a column pass gives back the white above the first red of its column. Tests
 * on bare canvases take the RemovedRegion as a return value, while those on a Workspace find it in
 * ws.removed and the picture in Image2.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "grid/OpenCommand.h"
#include "marking/RegionRemoval.h"
#include "platform/Exceptions.h"
#include "support/AsciiPicture.h"
#include "support/RecordingHost.h"

namespace fillfront {
namespace {

using testing::FromAscii;
using testing::ToAscii;
using Art = std::vector<std::string>;

// The destination has the size of the result view, but only the area of the source is read back,
// so the art must fit into 342 x 512.
Art Remove(const Art& source) {
  Bitmap src = FromAscii(source);
  Bitmap dst(342, 512);
  Canvas s(src), d(dst);
  RemoveRegion(s, d, src.Width(), src.Height());
  return ToAscii(dst, src.Width(), src.Height());
}

struct RowCase {
  const char* name;
  const char* source;  // one row of width 12
  const char* result;
};

class RowPassCases : public ::testing::TestWithParam<RowCase> {};

// The row under test lies below a row of red, so that the column pass keeps
// every white pixel that the row pass painted.
TEST_P(RowPassCases, PaintsWhiteBetweenCrossings) {
  const RowCase c = GetParam();
  const Art result = Remove({"RRRRRRRRRRRR", c.source});
  EXPECT_EQ(result[1], c.result) << c.name;
}

// A run on the near side counts as one crossing: ..RR..R. whitens 4 and 5. A run on the far side
// closes with its first pixel and opens again with the next: in ..R..RR..R.. the red at 5 ends the
// span from 2 and the red at 6 starts one that ends at 9, so 3, 4, 7 and 8 turn white. An opened
// span that meets no further red paints nothing.
INSTANTIATE_TEST_SUITE_P(
    Rows, RowPassCases,
    ::testing::Values(
        //                 x: 012345678901
        RowCase{"two_single_pixels", "..R..R......", "..RWWR......"},
        RowCase{"entering_run", "..RR..R.....", "..RRWWR....."},
        RowCase{"far_side_run_starts_new_region", "..R..RR..R..", "..RWWRRWWR.."},
        RowCase{"far_side_run_with_nothing_after", "..R..RR.....", "..RWWRR....."},
        RowCase{"single_pixel", ".....R......", ".....R......"},
        RowCase{"single_run", "...RRRRR....", "...RRRRR...."},
        RowCase{"last_column", "...R.......R", "...RWWWWWWWR"},
        RowCase{"no_red", "............", "............"},
        RowCase{"white_picture_pixels_are_copied", "W.R.W.R.W...", "W.RWWWR.W..."}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(RegionRemoval, ClosedRectangleIsWhiteInside) {
  // Rows 1 and 4 are single runs and paint nothing. Rows 2 and 3 are whitened at x 3..6, and this
  // stays because each of those columns has red above it in row 1.
  EXPECT_EQ(Remove({"..........",
                    "..RRRRRR..",
                    "..R....R..",
                    "..R....R..",
                    "..RRRRRR..",
                    ".........."}),
            (Art{"..........",
                 "..RRRRRR..",
                 "..RWWWWR..",
                 "..RWWWWR..",
                 "..RRRRRR..",
                 ".........."}));
}

// White above the first red pixel of its column gets the picture back;
// white below it stays.
TEST(RegionRemoval, ColumnPassRestoresWhiteAboveTheFirstRed) {
  EXPECT_EQ(Remove({"R...R.",
                    "R.R.R.",
                    "RRRRRR"}),
            (Art{"R...R.",
                 "R.R.R.",
                 "RRRRRR"}));
  EXPECT_EQ(Remove({"...R.....",
                    "..R.R....",
                    ".R...R...",
                    "RRRRRRR.."}),
            (Art{"...R.....",
                 "..RWR....",
                 ".RWWWR...",
                 "RRRRRRR.."}));
}

TEST(RegionRemoval, OpenOutlineStillWhitensRowsItCrossesTwice) {
  // There is no bottom edge, yet row 2 has crossings at 0 and 4 and whitens 1..3. The column pass
  // keeps them, as (1,1), (2,0) and (3,1) are red above.
  EXPECT_EQ(Remove({"..R...",
                    ".R.R..",
                    "R...R.",
                    "......"}),
            (Art{"..R...",
                 ".RWR..",
                 "RWWWR.",
                 "......"}));
}

TEST(RegionRemoval, WithoutRedTheResultIsAnExactCopy) {
  Bitmap src(30, 20);
  // x * 7 reaches only 203 here, so no pixel of the pattern can be the outline's red with its 255.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) src.SetPixel(x, y, RGB(x * 7, y * 11, (x * y) % 256));
  src.SetPixel(3, 3, RGB(254, 0, 0));  // near red is picture
  // A fill that is neither white nor the picture shows below that nothing past 30 x 20 was
  // written.
  Bitmap dst(342, 512, RGB(1, 2, 3));
  Canvas s(src), d(dst);
  RemoveRegion(s, d, 30, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(dst.Pixel(x, y), src.Pixel(x, y));
  EXPECT_EQ(dst.Pixel(30, 0), RGB(1, 2, 3));
  EXPECT_EQ(dst.Pixel(0, 20), RGB(1, 2, 3));
}

// The result view stays 342 x 512: a wider picture is cut at column 341, a
// smaller one leaves the rest of the result as it was.
TEST(RegionRemoval, OutputIsClippedToTheResultBitmap) {
  struct Case {
    int w, h;
  };
  for (const Case c : {Case{400, 300}, Case{100, 80}, Case{342, 600}}) {
    Bitmap src(c.w, c.h);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) src.SetPixel(x, y, testing::PictureColour(x, y));
    // an outline from column 330 to the picture's right edge on row 10..12
    for (int x = c.w - 70; x < c.w; ++x) {
      src.SetPixel(x, 10, kRed);
      src.SetPixel(x, 12, kRed);
    }
    src.SetPixel(c.w - 70, 11, kRed);
    src.SetPixel(c.w - 1, 11, kRed);
    const TColor before = RGB(9, 9, 9);
    Bitmap dst(342, 512, before);
    Canvas s(src), d(dst);
    RemoveRegion(s, d, c.w, c.h);
    for (int y = 0; y < 512; ++y)
      for (int x = 0; x < 342; ++x) {
        TColor expected = before;
        if (x < c.w && y < c.h) {
          expected = src.Pixel(x, y);
          // At width 400 the closing red is at column 399, beyond the result, and 331..341 must
          // still be white: crossings are looked for over the whole source and only the writing is
          // clipped.
          if (y == 11 && x > c.w - 70 && x < c.w - 1) expected = kWhite;
        }
        ASSERT_EQ(dst.Pixel(x, y), expected) << c.w << "x" << c.h << " at " << x << "," << y;
      }
  }
}

// ------------------------------------------------------------ what was painted

struct PaintedCase {
  const char* name;
  Art source;
  Art painted;  // 'x': painted white by the removal
  // Lets a failed test print the case's name instead of its raw bytes.
  friend std::ostream& operator<<(std::ostream& os, const PaintedCase& c) { return os << c.name; }
};

class PaintedMask : public ::testing::TestWithParam<PaintedCase> {};

// The mask holds exactly the pixels the removal made white: not the
// picture's own white pixels outside the region, not those the column pass
// gave back, but the picture's white pixels inside the region, which the
// removal painted over.
TEST_P(PaintedMask, HoldsExactlyThePixelsPaintedWhite) {
  const PaintedCase& c = GetParam();
  Bitmap src = FromAscii(c.source);
  Bitmap dst(342, 512);
  Canvas s(src), d(dst);
  const RemovedRegion removed = RemoveRegion(s, d, src.Width(), src.Height());
  ASSERT_EQ(removed.width, src.Width());
  ASSERT_EQ(removed.height, src.Height());
  // One entry per pixel, row by row: pixel (x, y) is at y * width + x. The cast comes before the
  // product so that it is computed in size_t, not int.
  ASSERT_EQ(removed.painted.size(), static_cast<std::size_t>(src.Width()) * src.Height());
  Art mask;
  for (int y = 0; y < removed.height; ++y) {
    std::string row;
    for (int x = 0; x < removed.width; ++x)
      row += removed.painted[static_cast<std::size_t>(y) * removed.width + x] ? 'x' : '.';
    mask.push_back(row);
  }
  EXPECT_EQ(mask, c.painted);
}

// In the first case the picture's own white at (4,2) is in the mask because it lies between the
// crossings at 2 and 7, while the white at (9,2) and in the corners is only copied.
INSTANTIATE_TEST_SUITE_P(
    Outlines, PaintedMask,
    ::testing::Values(
        PaintedCase{"WhiteInsideIsPaintedWhiteOutsideIsNot",
                    {"W.........",
                     "..RRRRRR..",
                     "..R.W..R.W",
                     "..R....R..",
                     "..RRRRRR..",
                     "W........W"},
                    {"..........",
                     "..........",
                     "...xxxx...",
                     "...xxxx...",
                     "..........",
                     ".........."}},
        PaintedCase{"WhiteBetweenCrossingsOfARow",
                    {"RRRRRRRRRRRR",
                     "W.R.W.R.W..."},
                    {"............",
                     "...xxx......"}},
        // The row pass paints (1..3, 0) and (3, 1); the column pass gives
        // them all back, as they lie above their column's first red pixel.
        PaintedCase{"GivenBackByTheColumnPass",
                    {"R...R.",
                     "R.R.R.",
                     "RRRRRR"},
                    {"......",
                     "......",
                     "......"}},
        PaintedCase{"PartlyGivenBack",
                    {"...R.....",
                     "..R.R....",
                     ".R...R...",
                     "RRRRRRR.."},
                    {".........",
                     "...x.....",
                     "..xxx....",
                     "........."}},
        PaintedCase{"NoRed",
                    {"..W..",
                     "W...W"},
                    {".....",
                     "....."}}),
    [](const auto& tp) { return std::string(tp.param.name); });

// A working area larger than the result view: the mask covers the view's
// 342 x 512 only.  One smaller than the view: the mask has its size.
TEST(PaintedMask, CoversThePartOfTheWorkingAreaTheResultHolds) {
  struct Case {
    int w, h;
    Rect outline;  // a closed rectangle, exclusive right and bottom
    int maskW, maskH;
  };
  // The first outline has its edges at x 300 and 380 and y 480 and 560, so the view cuts it on two
  // sides and the mask must hold x 301..341, y 481..511. The second lies wholly within its
  // picture.
  for (const Case c : {Case{400, 600, {300, 480, 381, 561}, 342, 512},
                       Case{100, 80, {10, 20, 61, 41}, 100, 80}}) {
    Workspace ws;
    Picture p;
    p.kind = PictureKind::Bitmap;
    p.pixels = Bitmap(c.w, c.h, RGB(7, 8, 9));
    ws.Image1.SetPicture(std::move(p));
    Canvas& src = ws.Image1.GetCanvas();
    const Rect& o = c.outline;
    for (int x = o.left; x < o.right; ++x) {
      src.SetPixel(x, o.top, kRed);
      src.SetPixel(x, o.bottom - 1, kRed);
    }
    for (int y = o.top; y < o.bottom; ++y) {
      src.SetPixel(o.left, y, kRed);
      src.SetPixel(o.right - 1, y, kRed);
    }
    // This overload works on the views of the workspace and leaves its record in ws.removed
    // instead of returning it.
    RemoveRegion(ws);
    ASSERT_TRUE(ws.removed.has_value());
    const RemovedRegion& removed = *ws.removed;
    ASSERT_EQ(removed.width, c.maskW);
    ASSERT_EQ(removed.height, c.maskH);
    ASSERT_EQ(removed.painted.size(), static_cast<std::size_t>(c.maskW) * c.maskH);
    for (int y = 0; y < c.maskH; ++y)
      for (int x = 0; x < c.maskW; ++x) {
        const bool inside = x > o.left && x < o.right - 1 && y > o.top && y < o.bottom - 1;
        ASSERT_EQ(removed.painted[static_cast<std::size_t>(y) * c.maskW + x], inside ? 1 : 0)
            << c.w << "x" << c.h << " at " << x << "," << y;
      }
  }
}

TEST(PaintedMask, ClearingForgetsIt) {
  Workspace ws;
  Canvas& src = ws.Image1.GetCanvas();
  src.pen.Color = kRed;
  src.MoveTo(10, 10);
  // The path returns to its starting point and each line starts where the last one ended, so the
  // outline is closed even if LineTo leaves out its end pixel.
  for (Point p : {Point{30, 10}, Point{30, 30}, Point{10, 30}, Point{10, 10}}) src.LineTo(p.x, p.y);
  RemoveRegion(ws);
  ASSERT_TRUE(ws.removed.has_value());
  EXPECT_EQ(ws.removed->painted[static_cast<std::size_t>(20) * 342 + 20], 1);
  ClearCanvases(ws);
  EXPECT_FALSE(ws.removed.has_value());
}

// ------------------------------------------------------------ the whole hole

// A closed outline and what it holds ('x'), drawn over the picture with its
// top-left corner at `at`.
const Art kHexagon = {"....RRRRRRRRRRRR....",
                      "...R...........R....",
                      "..R.............R...",
                      ".R...............R..",
                      "..R.............R...",
                      "...R...........R....",
                      "....RRRRRRRRRRRR...."};
// Unlike the painted mask, the hole includes the outline itself: row 1 runs from the red at 3 to
// the red at 15. Rows and widths must stay in step with kHexagon.
const Art kHexagonHole = {"....xxxxxxxxxxxx....",
                          "...xxxxxxxxxxxxx....",
                          "..xxxxxxxxxxxxxxx...",
                          ".xxxxxxxxxxxxxxxxx..",
                          "..xxxxxxxxxxxxxxx...",
                          "...xxxxxxxxxxxxx....",
                          "....xxxxxxxxxxxx...."};

struct HoleCase {
  const char* name;
  Point at;  // where the hexagon's top-left corner goes
  bool partlyInView;
  friend std::ostream& operator<<(std::ostream& os, const HoleCase& c) { return os << c.name; }
};

class WholeHole : public ::testing::TestWithParam<HoleCase> {};

// On a 360 x 520 picture, larger than the 342 x 512 result view: within the
// view the hole is what the removal painted plus the red of the result
// view; beyond it, the hexagon and what it holds, as in a result view as
// large as the picture.
TEST_P(WholeHole, CoversTheOutlineAndWhatItHoldsOverTheWholePicture) {
  constexpr int kW = 360, kH = 520;
  const Point at = GetParam().at;
  Workspace ws;
  Picture p;
  p.kind = PictureKind::Bitmap;
  p.pixels = Bitmap(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) p.pixels.SetPixel(x, y, testing::PictureColour(x, y));
  for (int y = 0; y < static_cast<int>(kHexagon.size()); ++y)
    for (int x = 0; x < static_cast<int>(kHexagon[y].size()); ++x)
      if (kHexagon[y][x] == 'R') p.pixels.SetPixel(at.x + x, at.y + y, kRed);
  ws.Image1.SetPicture(std::move(p));
  RemoveRegion(ws);

  ASSERT_TRUE(ws.removed.has_value());
  const RemovedRegion& removed = *ws.removed;
  ASSERT_EQ(removed.width, 342);
  ASSERT_EQ(removed.height, 512);
  ASSERT_EQ(removed.holeWidth, kW);
  ASSERT_EQ(removed.holeHeight, kH);
  ASSERT_EQ(removed.hole.size(), static_cast<std::size_t>(kW) * kH);
  const Bitmap& result = ws.Image2.GetCanvas().GetBitmap();
  int inView = 0, beyond = 0;
  // Starts inside out, so that the first hole pixel sets all four sides. Right and bottom are
  // exclusive, hence the x + 1 and y + 1 below.
  Rect box{kW, kH, 0, 0};
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const int ax = x - at.x, ay = y - at.y;
      // The tests of ay must come before kHexagonHole[ay], which would otherwise be read outside
      // the art for pixels above or below it.
      const bool expected = ay >= 0 && ay < static_cast<int>(kHexagonHole.size()) && ax >= 0 &&
                            ax < static_cast<int>(kHexagonHole[ay].size()) &&
                            kHexagonHole[ay][ax] == 'x';
      const bool hole = removed.hole[static_cast<std::size_t>(y) * kW + x] != 0;
      ASSERT_EQ(hole, expected) << "at " << x << "," << y;
      if (hole) box = Rect{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                           std::max(box.bottom, y + 1)};
      if (x < 342 && y < 512) {
        const bool painted = removed.painted[static_cast<std::size_t>(y) * 342 + x] != 0;
        ASSERT_EQ(hole, painted || result.Pixel(x, y) == kRed) << "in the view at " << x << "," << y;
        inView += hole;
      } else {
        beyond += hole;
      }
    }
  // The box the fill searches for the hole is the hole's own.
  EXPECT_EQ(removed.holeBox, box);
  // The case puts the hexagon where it means to.
  EXPECT_EQ(inView > 0, GetParam().partlyInView);
  EXPECT_GT(beyond, 0);
}

// The widest row of the hexagon covers columns 1..17 of its art. At 330 that is 331..347, across
// the edge between 341 and 342; at 341 it begins at 342, the first column out of view, so nothing
// is visible. With the top at 509 the seven rows reach 515, across the edge between 511 and 512. A
// moved hexagon must stay within 360 x 520.
INSTANTIATE_TEST_SUITE_P(
    Edges, WholeHole,
    ::testing::Values(HoleCase{"AcrossTheRightEdge", {330, 6}, true},
                      HoleCase{"AcrossTheBottomEdge", {100, 509}, true},
                      HoleCase{"AcrossTheCorner", {333, 508}, true},
                      HoleCase{"WhollyBeyondTheRightEdge", {341, 200}, false}),
    [](const auto& tp) { return std::string(tp.param.name); });

// A fill's picture belongs to the removal it filled: a new removal, a clear
// and an open forget it, and the last two forget the removal too.
TEST(WholeHole, OpenClearAndRemoveForgetTheFilledPicture) {
  struct Case {
    const char* name;
    std::function<void(Workspace&)> command;
    bool keepsARemoval;
  };
  const Case cases[] = {
      {"remove", [](Workspace& ws) { RemoveRegion(ws); }, true},
      {"clear", [](Workspace& ws) { ClearCanvases(ws); }, false},
      {"open", [](Workspace& ws) {
         // Even an open that loads nothing forgets both the removal and the filled picture.
         testing::RecordingHost host;  // the dialog is cancelled
         OpenCommand(ws, host);
       }, false}};
  for (const Case& c : cases) {
    Workspace ws;
    ws.tracePath.reset();
    Picture p;
    p.kind = PictureKind::Bitmap;
    p.pixels = Bitmap(40, 30, RGB(7, 8, 9));
    ws.Image1.SetPicture(std::move(p));
    Canvas& src = ws.Image1.GetCanvas();
    src.pen.Color = kRed;
    src.MoveTo(5, 5);
    for (Point q : {Point{20, 5}, Point{20, 20}, Point{5, 20}, Point{5, 5}}) src.LineTo(q.x, q.y);
    RemoveRegion(ws);
    // Set by hand in place of a real fill, and only after RemoveRegion, since a removal would
    // forget it again.
    ws.filled = Bitmap(40, 30, RGB(1, 2, 3));
    c.command(ws);
    EXPECT_FALSE(ws.filled.has_value()) << c.name;
    ASSERT_EQ(ws.removed.has_value(), c.keepsARemoval) << c.name;
    if (c.keepsARemoval) {
      // The outline runs from 5 to 20 both ways, so (10,10) is held by it and (25,25) is not; 40
      // is the picture's width.
      EXPECT_EQ(ws.removed->hole[static_cast<std::size_t>(10) * 40 + 10], 1) << c.name;
      EXPECT_EQ(ws.removed->hole[static_cast<std::size_t>(25) * 40 + 25], 0) << c.name;
    }
  }
}

TEST(RegionRemoval, RunningTwiceGivesTheSamePicture) {
  Workspace ws;
  Canvas& src = ws.Image1.GetCanvas();
  src.pen.Color = kRed;
  src.MoveTo(10, 10);
  for (Point p : {Point{60, 15}, Point{40, 70}, Point{5, 40}, Point{10, 10}}) src.LineTo(p.x, p.y);
  RemoveRegion(ws);
  // A copy, not a reference: otherwise the second result would be compared with itself.
  const Bitmap first = ws.Image2.GetCanvas().GetBitmap();
  RemoveRegion(ws);
  EXPECT_EQ(ws.Image2.GetCanvas().GetBitmap(), first);
  EXPECT_EQ(first.Pixel(30, 30), kWhite);
  EXPECT_EQ(first.Pixel(10, 10), kRed);
  EXPECT_EQ(first.Pixel(100, 100), kWhite);  // the blank source copied
}

TEST(RegionRemoval, ANonBitmapSourceFailsBeforeTheResultIsTouched) {
  Workspace ws;
  Picture icon;
  icon.kind = PictureKind::Icon;
  icon.pixels = Bitmap(4, 4, kRed);
  ws.Image1.SetPicture(std::move(icon));
  EXPECT_THROW(RemoveRegion(ws), EInvalidGraphicOperation);
  // Asked before anything takes Image2's canvas, since a fresh view hands out a blank bitmap to
  // draw on.
  EXPECT_FALSE(ws.Image2.HasPicture());
  EXPECT_FALSE(ws.removed.has_value());
}

TEST(Clearing, BeforeAnyOpenBothViewsBecomeWhite342By512) {
  Workspace ws;
  ClearCanvases(ws);
  for (ImageView* v : {&ws.Image1, &ws.Image2}) {
    const Bitmap& b = v->GetCanvas().GetBitmap();
    ASSERT_EQ(b.Width(), 342);
    ASSERT_EQ(b.Height(), 512);
    EXPECT_EQ(b, Bitmap(342, 512));
  }
}

TEST(Clearing, UsesTheSourceSizeOnBothViews) {
  struct Case {
    int w, h;
  };
  for (const Case c : {Case{100, 80}, Case{600, 700}}) {
    Workspace ws;
    Picture p;
    p.kind = PictureKind::Bitmap;
    p.pixels = Bitmap(c.w, c.h, RGB(5, 6, 7));
    ws.Image1.SetPicture(std::move(p));
    ws.Image2.GetCanvas().FillRect({0, 0, 342, 512});
    ws.Image2.GetCanvas().BrushColor = kWhite;
    // Held across ClearCanvases, so the checks below read the bitmap that was there before: the
    // clear has to paint on it, not put another in its place.
    Bitmap& result = ws.Image2.GetCanvas().GetBitmap();
    for (int y = 0; y < 512; ++y)
      for (int x = 0; x < 342; ++x) result.SetPixel(x, y, RGB(1, 1, 1));
    const Point penBefore = ws.Image1.GetCanvas().PenPos();
    ClearCanvases(ws);
    EXPECT_EQ(ws.Image1.GetCanvas().GetBitmap(), Bitmap(c.w, c.h));
    EXPECT_EQ(ws.Image1.GetCanvas().PenPos(), penBefore);
    // The 100 x 80 source clears only that corner of the result; the 600 x 700 one covers the view
    // and clears all of it.
    for (int y = 0; y < 512; ++y)
      for (int x = 0; x < 342; ++x)
        ASSERT_EQ(result.Pixel(x, y), (x < c.w && y < c.h) ? kWhite : RGB(1, 1, 1))
            << c.w << "x" << c.h << " at " << x << "," << y;
  }
}

TEST(Clearing, ANonBitmapSourceClearsNeitherView) {
  Workspace ws;
  // A mark that would be lost if the result were cleared before the source is found to be no
  // bitmap.
  ws.Image2.GetCanvas().SetPixel(0, 0, kRed);
  Picture icon;
  icon.kind = PictureKind::Icon;
  icon.pixels = Bitmap(4, 4, kRed);
  ws.Image1.SetPicture(std::move(icon));
  EXPECT_THROW(ClearCanvases(ws), EInvalidGraphicOperation);
  EXPECT_EQ(ws.Image2.GetCanvas().Pixel(0, 0), kRed);
}

}  // namespace
}  // namespace fillfront
