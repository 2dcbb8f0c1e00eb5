/*
 * Checks the red line that presses and drags draw on the source view, and the readouts of position
 * and colour that go with it. The tests build a Workspace, send it PressOnSource and MoveOnSource
 * calls, and read back pixels, pen state and readout texts. The flag given to MoveOnSource says
 * whether the button is held: only then does it draw, from the pen position that the press or the
 * previous held move left, so the order of the calls decides the result.
 */
#include <gtest/gtest.h>

#include "marking/Outline.h"
#include "platform/Exceptions.h"

namespace fillfront {
namespace {

Workspace WithPicture(int w, int h, TColor fill) {
  Workspace ws;
  Picture p;
  p.kind = PictureKind::Bitmap;
  p.pixels = Bitmap(w, h, fill);
  ws.Image1.SetPicture(std::move(p));
  return ws;
}

TEST(Outline, PressAndDragsDrawRedWithoutTheEndPixel) {
  Workspace ws = WithPicture(40, 40, RGB(0, 0, 200));
  PressOnSource(ws, 10, 10);
  MoveOnSource(ws, true, 20, 10);
  MoveOnSource(ws, true, 20, 20);
  const Bitmap& b = ws.Image1.GetCanvas().GetBitmap();
  int red = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      if (b.Pixel(x, y) == kRed) {
        ++red;
        EXPECT_TRUE((y == 10 && x >= 10 && x <= 19) || (x == 20 && y >= 10 && y <= 19)) << x << "," << y;
      }
  // (10,10) to (20,10) paints x 10..19 and (20,10) to (20,20) paints y 10..19: ten pixels each,
  // with the corner (20,10) painted once, as the start of the second line.
  EXPECT_EQ(red, 20);
  // The readout shows the end pixel, which the line has not painted.
  EXPECT_EQ(ws.readouts.Label8, "20,20");
  EXPECT_EQ(ws.readouts.Edit1, "0");
  EXPECT_EQ(ws.readouts.Edit2, "0");
  EXPECT_EQ(ws.readouts.Edit3, "200");
  // Back over a painted pixel the readout shows red.
  MoveOnSource(ws, false, 15, 10);
  EXPECT_EQ(ws.readouts.Label8, "15,10");
  EXPECT_EQ(ws.readouts.Edit1, "255");
  EXPECT_EQ(ws.readouts.Edit2, "0");
  EXPECT_EQ(ws.readouts.Edit3, "0");
}

TEST(Outline, PressResetsPenWidthAndOnlyLeftDragsDraw) {
  Workspace ws = WithPicture(20, 20, RGB(1, 2, 3));
  // Any width but 1 would do here: it proves that the press itself sets the width back.
  ws.Image1.GetCanvas().pen.Width = 5;
  PressOnSource(ws, 2, 2);  // as for a right or middle button: the same press
  EXPECT_EQ(ws.Image1.GetCanvas().pen.Width, 1);
  EXPECT_EQ(ws.Image1.GetCanvas().PenPos(), (Point{2, 2}));
  MoveOnSource(ws, false, 15, 15);
  EXPECT_EQ(ws.Image1.GetCanvas().GetBitmap(), Bitmap(20, 20, RGB(1, 2, 3)));
  EXPECT_EQ(ws.Image1.GetCanvas().PenPos(), (Point{2, 2}));
  EXPECT_EQ(ws.readouts.Label8, "15,15");
  EXPECT_EQ(ws.readouts.Edit1, "1");
  EXPECT_EQ(ws.readouts.Edit2, "2");
  EXPECT_EQ(ws.readouts.Edit3, "3");
}

struct OutsideCase {
  int x, y;
  const char* label;
};

class OutsideReadout : public ::testing::TestWithParam<OutsideCase> {};

TEST_P(OutsideReadout, ShowsThePositionAnd255s) {
  const OutsideCase c = GetParam();
  // Inside is 0..9 by 0..7, so 10,0 and 2,8 lie just past the edge. The fill is black so that 255
  // cannot come from the picture.
  Workspace ws = WithPicture(10, 8, RGB(0, 0, 0));
  PressOnSource(ws, 5, 4);
  MoveOnSource(ws, true, c.x, c.y);
  EXPECT_EQ(ws.readouts.Label8, c.label);
  EXPECT_EQ(ws.readouts.Edit1, "255");
  EXPECT_EQ(ws.readouts.Edit2, "255");
  EXPECT_EQ(ws.readouts.Edit3, "255");
  // The line still starts at the pressed pixel, however far outside its end lies.
  EXPECT_EQ(ws.Image1.GetCanvas().Pixel(5, 4), kRed);
}

INSTANTIATE_TEST_SUITE_P(Positions, OutsideReadout,
                         ::testing::Values(OutsideCase{-3, 4, "-3,4"}, OutsideCase{10, 0, "10,0"},
                                           OutsideCase{2, 8, "2,8"}, OutsideCase{-1, -1, "-1,-1"},
                                           OutsideCase{2000000000, -2000000000, "2000000000,-2000000000"}));

TEST(Outline, BeforeAnyOpenTheBlankViewIsDrawnOn) {
  Workspace ws;
  MoveOnSource(ws, false, 0, 0);
  EXPECT_EQ(ws.readouts.Label8, "0,0");
  EXPECT_EQ(ws.readouts.Edit1, "255");
  EXPECT_EQ(ws.Image1.Width(), 342);
  PressOnSource(ws, 0, 0);
  MoveOnSource(ws, true, 3, 0);
  EXPECT_EQ(ws.Image1.GetCanvas().Pixel(2, 0), kRed);
}

TEST(Outline, ANonBitmapPictureFailsAfterLabel8WithoutTheButton) {
  Workspace ws;
  Picture icon;
  icon.kind = PictureKind::Icon;
  icon.pixels = Bitmap(4, 4);
  ws.Image1.SetPicture(std::move(icon));
  EXPECT_THROW(MoveOnSource(ws, false, 1, 2), EInvalidGraphicOperation);
  EXPECT_EQ(ws.readouts.Label8, "1,2");
  // This is the text Edit1 starts with, so the failure came after Label8 was written and before
  // the colour was.
  EXPECT_EQ(ws.readouts.Edit1, "Edit1");
  // With the button held the canvas is used first: nothing is updated.
  EXPECT_THROW(MoveOnSource(ws, true, 3, 3), EInvalidGraphicOperation);
  EXPECT_EQ(ws.readouts.Label8, "1,2");
  EXPECT_THROW(PressOnSource(ws, 0, 0), EInvalidGraphicOperation);
}

}  // namespace
}  // namespace fillfront
