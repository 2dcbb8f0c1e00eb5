#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "analysis/FillFront.h"
#include "platform/NumText.h"
#include "support/AsciiPicture.h"
#include "support/RecordingHost.h"

namespace fillfront {
namespace {

using testing::FromAscii;
using testing::RecordingHost;
using Art = std::vector<std::string>;

// A workspace whose source view is the picture's size and whose result view
// holds the drawing at its top-left corner, as region removal leaves it.
struct Analysed {
  Workspace ws;
  RecordingHost host;
};

void Draw(Workspace& ws, const Art& art) {
  const Bitmap drawn = FromAscii(art);
  Picture p;
  p.kind = PictureKind::Bitmap;
  p.pixels = Bitmap(drawn.Width(), drawn.Height());
  ws.Image1.SetPicture(std::move(p));
  Canvas& result = ws.Image2.GetCanvas();
  result.FillRect({0, 0, 342, 512});
  for (int y = 0; y < drawn.Height(); ++y)
    for (int x = 0; x < drawn.Width(); ++x) result.SetPixel(x, y, drawn.Pixel(x, y));
  ws.grid = Grid::Build(drawn.Width(), drawn.Height());
}

std::string Cp(int k) { return "cp = " + FloatToStr(static_cast<float>(k / 81.0)); }
std::string Max(int x, int y) { return "max_cp = (" + std::to_string(x) + " " + std::to_string(y) + ")"; }
std::string At(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

std::vector<Point> Path(const Workspace& ws) {
  std::vector<Point> path;
  for (const FrontStep& s : ws.lastFront) path.push_back({s.x, s.y});
  return path;
}

// Messages are: the start, a "cp = " and a "max_cp = (" for each front
// pixel in walk order, and one final message.
void ExpectShape(const RecordingHost& host, const Workspace& ws, const std::string& last) {
  ASSERT_EQ(host.messages.size(), 2 * ws.lastFront.size() + 2);
  EXPECT_EQ(host.messages.front(), At(ws.lastFront[0].x, ws.lastFront[0].y));
  for (std::size_t i = 0; i < ws.lastFront.size(); ++i) {
    const FrontStep& s = ws.lastFront[i];
    EXPECT_EQ(host.messages[1 + 2 * i], "cp = " + FloatToStr(s.cp));
    EXPECT_EQ(host.messages[2 + 2 * i], Max(s.maxX, s.maxY));
  }
  EXPECT_EQ(host.messages.back(), last);
}

const Art kRectangle = {
    "................",
    "................",
    "................",
    "................",
    "................",
    ".....RRRRRR.....",
    ".....RWWWWR.....",
    ".....RWWWWR.....",
    ".....RWWWWR.....",
    ".....RRRRRR.....",
    "................",
    "................",
    "................",
    "................",
    "................",
};

TEST(FillFront, ClosedRectangleIsWalkedClockwiseOnce) {
  Analysed a;
  Draw(a.ws, kRectangle);
  AnalyseFillFront(a.ws, a.host);
  std::vector<Point> expected;
  for (int x = 5; x <= 10; ++x) expected.push_back({x, 5});
  for (int y = 6; y <= 9; ++y) expected.push_back({10, y});
  for (int x = 9; x >= 5; --x) expected.push_back({x, 9});
  for (int y = 8; y >= 6; --y) expected.push_back({5, y});
  EXPECT_EQ(Path(a.ws), expected);
  ExpectShape(a.host, a.ws, "偵測完成");
  EXPECT_EQ(a.host.messages.size(), 2 * 18 + 2u);
  // The start corner's patch: 56 cells of picture, the rest outline or hole.
  EXPECT_EQ(a.host.messages[0], "5,5");
  EXPECT_EQ(a.host.messages[1], "cp = 0.691358029842377");
  EXPECT_EQ(a.host.messages[2], "max_cp = (5 5)");
}

TEST(FillFront, VisitedCellsHoldTheirPatchMeanAndOthersTheMap) {
  Analysed a;
  Draw(a.ws, kRectangle);
  AnalyseFillFront(a.ws, a.host);
  std::map<std::pair<int, int>, float> stored;
  for (const FrontStep& s : a.ws.lastFront) stored[{s.x, s.y}] = s.cp;
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 16; ++x) {
      const float c = (*a.ws.grid)(x, y).Confidence;
      const auto it = stored.find({x, y});
      if (it != stored.end())
        EXPECT_EQ(c, it->second);
      else
        EXPECT_EQ(c, kRectangle[y][x] == '.' ? 1.0f : 0.0f) << x << "," << y;
    }
}

TEST(FillFront, TwoByTwoBlockEndsAfterFourPixels) {
  Analysed a;
  Draw(a.ws, {"..........", "..........", "..........", "..........", "....RR....",
               "....RR....", "..........", "..........", "..........", ".........."});
  AnalyseFillFront(a.ws, a.host);
  EXPECT_EQ(Path(a.ws), (std::vector<Point>{{4, 4}, {5, 4}, {5, 5}, {4, 5}}));
  ExpectShape(a.host, a.ws, "偵測完成");
}

struct StuckCase {
  const char* name;
  Art art;
  std::vector<Point> path;
};

class StuckWalks : public ::testing::TestWithParam<StuckCase> {};

// Outlines that do not close: the walk stops at the pixel where no
// neighbour is acceptable, says where, and does not process it again.
TEST_P(StuckWalks, EndWithTheNotClosedMessage) {
  const StuckCase& c = GetParam();
  Analysed a;
  Draw(a.ws, c.art);
  AnalyseFillFront(a.ws, a.host);
  EXPECT_EQ(Path(a.ws), c.path);
  const Point end = c.path.back();
  ExpectShape(a.host, a.ws, std::string(kNotClosedMessage) + At(end.x, end.y));
}

INSTANTIATE_TEST_SUITE_P(
    Outlines, StuckWalks,
    ::testing::Values(
        StuckCase{"side_by_side", {"......", "..RR..", "......"}, {{2, 1}, {3, 1}}},
        StuckCase{"l_of_three", {"......", "..RR..", "..R...", "......"}, {{2, 1}, {3, 1}, {2, 2}}},
        StuckCase{"open_stroke",
                  {"..........", ".RRRR.....", ".....RR...", ".........."},
                  {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}}),
    [](const auto& tp) { return std::string(tp.param.name); });

// The outline touches itself: the walk passes (4, 4) and (4, 3) twice and
// still comes back to its start.  The second visit sums the first visit's
// stored value in the centre cell, and that later value is what stays.
TEST(FillFront, APixelReachedTwiceIsComputedAgain) {
  Analysed a;
  Draw(a.ws, {"........",
              "........",
              "......R.",
              "....RR..",
              "...RR...",
              "...R.R..",
              "........"});
  AnalyseFillFront(a.ws, a.host);
  EXPECT_EQ(Path(a.ws), (std::vector<Point>{{6, 2}, {5, 3}, {4, 4}, {4, 3}, {3, 4}, {3, 5}, {4, 4},
                                            {4, 3}, {5, 3}}));
  ExpectShape(a.host, a.ws, "偵測完成");
  const FrontStep& first = a.ws.lastFront[2];
  const FrontStep& again = a.ws.lastFront[6];
  EXPECT_NE(first.cp, again.cp);
  EXPECT_EQ((*a.ws.grid)(4, 4).Confidence, again.cp);
}

// A tail that leads into a loop without the start: the walk goes round the
// loop once and stops as soon as it would repeat its state.
TEST(FillFront, ALoopWithoutTheStartEndsWithTheLoopMessage) {
  Analysed a;
  Draw(a.ws, {"........",
              "........",
              "..R.....",
              "..RR....",
              "..RRRR..",
              "....RRR.",
              "........"});
  AnalyseFillFront(a.ws, a.host);
  EXPECT_EQ(Path(a.ws), (std::vector<Point>{{2, 2}, {3, 3}, {4, 4}, {5, 4}, {6, 5}, {5, 5}, {4, 5},
                                            {4, 4}, {5, 4}}));
  ExpectShape(a.host, a.ws, std::string(kLoopMessage) + "6,5");
}

TEST(FillFront, AnIsolatedPixelEndsAtOnce) {
  Analysed a;
  Draw(a.ws, {".....", "..R..", "....."});
  AnalyseFillFront(a.ws, a.host);
  // The patch holds all 15 cells of the picture: 14 of them at 1.
  EXPECT_EQ(a.host.messages, (std::vector<std::string>{"2,1", Cp(14), Max(2, 1), "偵測完成"}));
}

TEST(FillFront, RowsAreSearchedBeforeColumns) {
  Art art(30, std::string(50, '.'));
  art[20][40] = 'R';
  art[21][10] = 'R';
  Analysed a;
  Draw(a.ws, art);
  AnalyseFillFront(a.ws, a.host);
  EXPECT_EQ(a.host.messages.front(), "40,20");
}

TEST(FillFront, WithoutAGridOneMessageAndNothingChanges) {
  Analysed a;
  a.ws.Image2.GetCanvas().SetPixel(3, 3, kRed);
  AnalyseFillFront(a.ws, a.host);
  EXPECT_EQ(a.host.messages, (std::vector<std::string>{kNoGridMessage}));
  EXPECT_FALSE(a.ws.grid);
}

TEST(FillFront, WithoutRedTheMapIsSetAndNoWalkStarts) {
  Analysed a;
  Draw(a.ws, {"....", ".WW.", "...."});
  a.ws.Image2.GetCanvas().SetPixel(0, 0, RGB(254, 0, 0));
  a.ws.Image2.GetCanvas().SetPixel(3, 0, 0xFFFFFE);
  AnalyseFillFront(a.ws, a.host);
  EXPECT_EQ(a.host.messages, (std::vector<std::string>{kNoOutlineMessage}));
  EXPECT_EQ((*a.ws.grid)(1, 1).Confidence, 0.0f);
  EXPECT_EQ((*a.ws.grid)(0, 0).Confidence, 1.0f);
  EXPECT_EQ((*a.ws.grid)(3, 0).Confidence, 1.0f);
}

// A result view white throughout (never written by a removal) and a working
// area larger than it: 0 under the bitmap, 1 beyond it, and no outline.
TEST(FillFront, CellsBeyondTheResultBitmapGetOne) {
  Workspace ws;
  RecordingHost host;
  Picture p;
  p.kind = PictureKind::Bitmap;
  p.pixels = Bitmap(350, 520, kRed);
  ws.Image1.SetPicture(std::move(p));
  ws.grid = Grid::Build(350, 520);
  AnalyseFillFront(ws, host);
  EXPECT_EQ(host.messages, (std::vector<std::string>{kNoOutlineMessage}));
  EXPECT_EQ((*ws.grid)(341, 511).Confidence, 0.0f);
  EXPECT_EQ((*ws.grid)(342, 0).Confidence, 1.0f);
  EXPECT_EQ((*ws.grid)(0, 512).Confidence, 1.0f);
}

// A later pixel equal to the maximum leaves it; a strictly greater one moves
// it at once.  The stroke lies in a removed (white) area, so its patches sum
// to 0 (ties) until they reach the picture at the right, where they grow.
TEST(FillFront, MaximumMovesOnlyOnStrictIncrease) {
  Art art(9, std::string(27, 'W') + "...");
  for (int x = 2; x <= 25; ++x) art[4][x] = 'R';
  Analysed a;
  Draw(a.ws, art);
  AnalyseFillFront(a.ws, a.host);
  ExpectShape(a.host, a.ws, std::string(kNotClosedMessage) + "25,4");
  ASSERT_EQ(a.ws.lastFront.size(), 24u);
  for (int x = 2; x <= 22; ++x) {
    EXPECT_EQ(a.ws.lastFront[x - 2].cp, 0.0f);
    EXPECT_EQ(a.host.messages[2 + 2 * (x - 2)], Max(2, 4)) << "a tie moved the maximum";
  }
  // (23, 4) sees column 27: nine cells at 1.
  EXPECT_EQ(a.host.messages[1 + 2 * 21], Cp(9));
  EXPECT_EQ(a.host.messages[2 + 2 * 21], Max(23, 4));
  EXPECT_EQ(a.host.messages[2 + 2 * 22], Max(24, 4));
  EXPECT_EQ(a.host.messages[2 + 2 * 23], Max(25, 4));
}

TEST(FillFront, RunningTwiceStartsFromTheSameMap) {
  Analysed a;
  Draw(a.ws, kRectangle);
  AnalyseFillFront(a.ws, a.host);
  const auto first = a.host.messages;
  a.host.messages.clear();
  AnalyseFillFront(a.ws, a.host);
  EXPECT_EQ(a.host.messages, first);
}

// Near the edge of the working area the cells outside add nothing, and the
// mean still divides by 81.
TEST(FillFront, PatchesNearTheEdgeCountOnlyCellsThatExist) {
  Analysed a;
  Draw(a.ws, {"RRRR.....", "R..R.....", "RRRR.....", ".........", "........."});
  AnalyseFillFront(a.ws, a.host);
  // Around (0, 0): columns 0..4, rows 0..4 exist; rows 0..2 of columns 0..3
  // are outline or hole ('.' inside the outline is picture, 1).
  int ones = 0;
  for (int y = 0; y <= 4; ++y)
    for (int x = 0; x <= 4; ++x)
      if (!(y <= 2 && x <= 3) || (y == 1 && (x == 1 || x == 2))) ++ones;
  EXPECT_EQ(a.host.messages[1], Cp(ones));
  ExpectShape(a.host, a.ws, "偵測完成");
}

TEST(PatchConfidence, EveryCountOfOnesGivesTheNearestFloat) {
  auto grid = Grid::Build(9, 9);
  for (int k = 0; k <= 81; ++k) {
    for (int i = 0; i < 81; ++i) (*grid)(i % 9, i / 9).Confidence = i < k ? 1.0f : 0.0f;
    const float stored = static_cast<float>(PatchConfidence(*grid, 9, 9, 4, 4));
    const double exact = k / 81.0;
    const float nearest = static_cast<float>(exact);  // double -> float is the nearest
    EXPECT_EQ(stored, nearest) << "k = " << k;
    // and nothing nearer exists on either side
    EXPECT_LE(std::fabs(stored - exact), std::fabs(std::nextafter(stored, 2.0f) - exact));
    EXPECT_LE(std::fabs(stored - exact), std::fabs(std::nextafter(stored, -1.0f) - exact));
  }
}

TEST(PatchConfidence, FactorIsOneEightyFirstInExtendedPrecision) {
  auto grid = Grid::Build(9, 9);
  (*grid)(4, 4).Confidence = 1.0f;
  const long double factor = PatchConfidence(*grid, 9, 9, 4, 4);
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &factor, sizeof factor);
  const unsigned char expected[10] = {0x29, 0x03, 0x4F, 0xB7, 0xE6, 0x87, 0x45, 0xCA, 0xF8, 0x3F};
  EXPECT_EQ(0, std::memcmp(bytes, expected, 10));
}

}  // namespace
}  // namespace fillfront
