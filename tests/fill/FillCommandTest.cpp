#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "FillPictures.h"
#include "analysis/FillFront.h"
#include "fill/FillCommand.h"
#include "grid/OpenCommand.h"
#include "marking/Outline.h"
#include "marking/RegionRemoval.h"
#include "platform/ImageWriters.h"
#include "support/RecordingHost.h"
#include "support/TempDir.h"

namespace fillfront {
namespace {

using testing::Painted;
using testing::RecordingHost;
using testing::TempDir;
using testing::Textured;

// A 40 x 30 picture with a white 3 x 3 block of its own at (2..4, 2..4).
Bitmap PictureWithWhite() {
  Bitmap b = Textured(40, 30, 17);
  for (int y = 2; y < 5; ++y)
    for (int x = 2; x < 5; ++x) b.SetPixel(x, y, kWhite);
  return b;
}

// Presses and drags through the points, as a person outlining in the
// source view.
void Stroke(Workspace& ws, const std::vector<Point>& points) {
  PressOnSource(ws, points[0].x, points[0].y);
  for (std::size_t i = 1; i < points.size(); ++i) MoveOnSource(ws, true, points[i].x, points[i].y);
}

// The confidences of the grid, column after column.
std::vector<float> Confidences(const Workspace& ws) {
  std::vector<float> c;
  if (!ws.grid) return c;
  for (int x = 0; x < ws.grid->Width(); ++x)
    for (int y = 0; y < ws.grid->Height(); ++y) c.push_back((*ws.grid)(x, y).Confidence);
  return c;
}

class FillCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ws.tracePath.reset();
    SaveBmp24(PictureWithWhite(), picture);
  }
  void Open(const std::string& path) {
    host.files.push_back(path);
    OpenCommand(ws, host);
  }
  // A closed 9 x 9 outline at (20..28, 10..18): 32 red pixels, 49 inside.
  void Outline() { Stroke(ws, {{20, 10}, {28, 10}, {28, 18}, {20, 18}, {20, 10}}); }
  // A line of red that encloses nothing.
  void OpenLine() { Stroke(ws, {{33, 3}, {33, 12}}); }
  // An outline leaving a known border of one pixel: no 9 x 9 window is
  // left whole.
  void BigOutline() { Stroke(ws, {{1, 1}, {38, 1}, {38, 28}, {1, 28}, {1, 1}}); }

  TempDir dir;
  const std::string picture = dir / "picture.bmp";
  Workspace ws;
  RecordingHost host;
};

// ------------------------------------------------------------ messages

enum class Act { Open, Outline, OpenLine, BigOutline, Remove, Fill, Clear };

struct MessageCase {
  const char* name;
  std::vector<Act> before;
  const char* message;
  friend std::ostream& operator<<(std::ostream& os, const MessageCase& c) { return os << c.name; }
};

class FillMessages : public FillCommandTest, public ::testing::WithParamInterface<MessageCase> {
 protected:
  void Do(Act act) {
    switch (act) {
      case Act::Open: Open(picture); break;
      case Act::Outline: Outline(); break;
      case Act::OpenLine: OpenLine(); break;
      case Act::BigOutline: BigOutline(); break;
      case Act::Remove: RemoveRegion(ws); break;
      case Act::Fill: FillHole(ws, host); break;
      case Act::Clear: ClearCanvases(ws); break;
    }
  }
};

TEST_P(FillMessages, SayWhatHappened) {
  const MessageCase& c = GetParam();
  for (Act act : c.before) Do(act);
  host.messages.clear();
  const Bitmap before = ws.Image2.GetCanvas().GetBitmap();
  const Bitmap source = ws.Image1.GetCanvas().GetBitmap();
  const std::optional<RemovedRegion> removed = ws.removed;
  const std::optional<Bitmap> filledBefore = ws.filled;
  const std::vector<float> confidences = Confidences(ws);
  const std::size_t lastSteps = ws.lastFill.steps.size();

  FillHole(ws, host);
  EXPECT_EQ(host.messages, (std::vector<std::string>{c.message}));
  const Bitmap& after = ws.Image2.GetCanvas().GetBitmap();
  // The fill keeps to its own picture: the grid is left alone.
  EXPECT_EQ(Confidences(ws), confidences);
  if (std::string(c.message) != kFillDoneMessage) {
    // Nothing changed.
    EXPECT_EQ(after, before);
    EXPECT_EQ(ws.removed.has_value(), removed.has_value());
    if (removed && ws.removed) {
      EXPECT_EQ(ws.removed->painted, removed->painted);
      EXPECT_EQ(ws.removed->hole, removed->hole);
    }
    EXPECT_EQ(ws.filled, filledBefore);
    EXPECT_EQ(ws.lastFill.steps.size(), lastSteps);
    return;
  }
  // Filled: the hole is gone and known picture now; nothing else changed.
  ASSERT_TRUE(ws.removed.has_value());
  ASSERT_TRUE(ws.filled.has_value());
  const Bitmap& filled = *ws.filled;
  ASSERT_EQ(filled.Width(), ws.W());
  ASSERT_EQ(filled.Height(), ws.H());
  EXPECT_FALSE(ws.lastFill.steps.empty());
  for (int y = 0; y < ws.H(); ++y)
    for (int x = 0; x < ws.W(); ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * ws.W() + x;
      const bool wasHole = removed->hole[i] != 0;
      if (!wasHole) {
        EXPECT_EQ(filled.Pixel(x, y), source.Pixel(x, y)) << x << "," << y;
        EXPECT_EQ(after.Pixel(x, y), before.Pixel(x, y)) << x << "," << y;
      } else {
        EXPECT_NE(filled.Pixel(x, y), kRed) << x << "," << y;
        EXPECT_EQ(after.Pixel(x, y), filled.Pixel(x, y)) << x << "," << y;
      }
      EXPECT_EQ(ws.removed->painted[i], 0) << x << "," << y;
      EXPECT_EQ(ws.removed->hole[i], 0) << x << "," << y;
    }
  // The picture's own white block is no hole.
  for (int y = 2; y < 5; ++y)
    for (int x = 2; x < 5; ++x) EXPECT_EQ(filled.Pixel(x, y), kWhite);
  // Beyond the working area the result view is left alone.
  for (int y = 0; y < after.Height(); ++y)
    for (int x = 0; x < after.Width(); ++x)
      if (x >= ws.W() || y >= ws.H()) {
        ASSERT_EQ(after.Pixel(x, y), before.Pixel(x, y));
      }
  const std::optional<Hole> left = HoleOf(ws);
  ASSERT_TRUE(left.has_value());
  EXPECT_TRUE(left->Empty());
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, FillMessages,
    ::testing::Values(
        MessageCase{"NoPicture", {}, kNoGridMessage},
        MessageCase{"OutlinedWithoutAPicture", {Act::Outline, Act::Remove}, kNoGridMessage},
        MessageCase{"OpenedOnly", {Act::Open}, kNothingRemovedMessage},
        MessageCase{"OutlinedNotRemoved", {Act::Open, Act::Outline}, kNothingRemovedMessage},
        MessageCase{"RemovedWithoutRed", {Act::Open, Act::Remove}, kNothingToFillMessage},
        MessageCase{"Removed", {Act::Open, Act::Outline, Act::Remove}, kFillDoneMessage},
        MessageCase{"RedThatEnclosesNothing", {Act::Open, Act::OpenLine, Act::Remove},
                    kFillDoneMessage},
        MessageCase{"FilledTwice", {Act::Open, Act::Outline, Act::Remove, Act::Fill},
                    kNothingToFillMessage},
        MessageCase{"RemovedAgainAfterAFill",
                    {Act::Open, Act::Outline, Act::Remove, Act::Fill, Act::Remove},
                    kFillDoneMessage},
        MessageCase{"ClearedAfterRemoval", {Act::Open, Act::Outline, Act::Remove, Act::Clear},
                    kNothingRemovedMessage},
        MessageCase{"OpenedAgainAfterRemoval", {Act::Open, Act::Outline, Act::Remove, Act::Open},
                    kNothingRemovedMessage},
        MessageCase{"NoWholeSourceWindow", {Act::Open, Act::BigOutline, Act::Remove},
                    kNoSourcePatchMessage}),
    [](const auto& tp) { return std::string(tp.param.name); });

// ------------------------------------------------------------ what the hole is

TEST_F(FillCommandTest, TheHoleIsWhatRemovalPaintedAndTheOutline) {
  Open(picture);
  Outline();
  RemoveRegion(ws);
  // Red put into the result view after the removal is no part of the
  // picture, so no part of its hole.
  Canvas& result = ws.Image2.GetCanvas();
  result.SetPixel(35, 25, kRed);
  const std::optional<Hole> hole = HoleOf(ws);
  ASSERT_TRUE(hole.has_value());
  ASSERT_EQ(hole->width, 40);
  ASSERT_EQ(hole->height, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool outline = (x >= 20 && x <= 28 && (y == 10 || y == 18)) ||
                           (y >= 10 && y <= 18 && (x == 20 || x == 28));
      const bool inside = x > 20 && x < 28 && y > 10 && y < 18;
      EXPECT_EQ(hole->mask[static_cast<std::size_t>(y) * 40 + x], outline || inside ? 1 : 0)
          << x << "," << y;
    }
  FillHole(ws, host);
  EXPECT_EQ(host.messages.back(), kFillDoneMessage);
  EXPECT_NE(result.Pixel(24, 10), kRed);
  EXPECT_EQ(result.Pixel(35, 25), kRed);
}

// A picture larger than the result view, with one hole the view shows in
// part and one beyond it: both are filled in the filled picture, and the
// view changes only where it shows the hole.
TEST_F(FillCommandTest, AHoleBeyondTheViewIsFilledInThePicture) {
  const std::string wide = dir / "wide.bmp";
  SaveBmp24(Textured(420, 560, 23), wide);
  Open(wide);
  Stroke(ws, {{330, 100}, {360, 100}, {360, 130}, {330, 130}, {330, 100}});
  Stroke(ws, {{370, 520}, {400, 520}, {400, 545}, {370, 545}, {370, 520}});
  RemoveRegion(ws);
  ASSERT_EQ(ws.removed->width, 342);
  ASSERT_EQ(ws.removed->holeWidth, 420);
  const RemovedRegion removed = *ws.removed;
  const Bitmap view = ws.Image2.GetCanvas().GetBitmap();
  const Bitmap source = ws.Image1.GetCanvas().GetBitmap();
  FillHole(ws, host);
  ASSERT_EQ(host.messages, (std::vector<std::string>{kFillDoneMessage}));
  ASSERT_TRUE(ws.filled.has_value());
  const Bitmap& filled = *ws.filled;
  const Bitmap& after = ws.Image2.GetCanvas().GetBitmap();
  int filledBeyond = 0;
  for (int y = 0; y < 560; ++y)
    for (int x = 0; x < 420; ++x) {
      const bool hole = removed.hole[static_cast<std::size_t>(y) * 420 + x] != 0;
      ASSERT_NE(filled.Pixel(x, y), kRed) << x << "," << y;
      if (!hole) { ASSERT_EQ(filled.Pixel(x, y), source.Pixel(x, y)) << x << "," << y; }
      if (hole && (x >= 342 || y >= 512)) ++filledBeyond;
      if (x < 342 && y < 512) {
        ASSERT_EQ(after.Pixel(x, y), hole ? filled.Pixel(x, y) : view.Pixel(x, y)) << x << "," << y;
      }
    }
  EXPECT_GT(filledBeyond, 31 * 31);
}

// ------------------------------------------------------------ nothing under the hole is read

// Two pictures that differ only inside the outline: after the removal the
// source views, and the grids that the open command filled from them,
// still differ there; the fills must not.
TEST_F(FillCommandTest, WhatWasUnderTheOutlineChangesNothing) {
  const Bitmap plain = PictureWithWhite();
  Bitmap other = plain;
  std::mt19937 random(5);
  for (int y = 11; y < 18; ++y)
    for (int x = 21; x < 28; ++x)
      other.SetPixel(x, y, RGB(static_cast<int>(random() % 250), static_cast<int>(random() % 256),
                               static_cast<int>(random() % 256)));
  const std::string otherPath = dir / "other.bmp";
  SaveBmp24(other, otherPath);

  Workspace second;
  second.tracePath.reset();
  RecordingHost secondHost;
  Open(picture);
  secondHost.files.push_back(otherPath);
  OpenCommand(second, secondHost);
  for (Workspace* w : {&ws, &second}) {
    Stroke(*w, {{20, 10}, {28, 10}, {28, 18}, {20, 18}, {20, 10}});
    RemoveRegion(*w);
  }
  ASSERT_NE(ws.Image1.GetCanvas().GetBitmap(), second.Image1.GetCanvas().GetBitmap());
  ASSERT_NE((*ws.grid)(24, 14).L, (*second.grid)(24, 14).L);
  ASSERT_EQ(ws.removed->painted, second.removed->painted);

  FillHole(ws, host);
  FillHole(second, secondHost);
  ASSERT_EQ(host.messages.back(), kFillDoneMessage);
  ASSERT_EQ(secondHost.messages.back(), kFillDoneMessage);
  EXPECT_EQ(ws.filled, second.filled);
  const Bitmap& a = ws.Image2.GetCanvas().GetBitmap();
  const Bitmap& b = second.Image2.GetCanvas().GetBitmap();
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  EXPECT_EQ(0, std::memcmp(a.Data(), b.Data(), sizeof(TColor) * a.Width() * a.Height()));
  EXPECT_TRUE(ws.lastFill.steps == second.lastFill.steps);
}

}  // namespace
}  // namespace fillfront
