#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "FillLevels.h"
#include "fill/PatchVote.h"
#include "fill/RowWorkers.h"

namespace fillfront {
namespace {

using testing::Mask;
using testing::Painted;

// A level and a nearest tally whose sources the test chooses: source(x, y)
// gives each hole pixel the known pixel whose values it takes.
struct Chosen {
  FillLevel level;
  VoteTally tally;
};

template <typename Source>
Chosen WithSources(const Bitmap& picture, const Mask& hole, Source source) {
  Chosen c{testing::LevelOf(picture, hole), VoteTally(FillLevel())};
  c.tally = VoteTally(c.level);
  c.tally.kind = VoteKind::Nearest;
  c.tally.nearest.resize(c.tally.pixel.size());
  for (std::size_t k = 0; k < c.tally.pixel.size(); ++k) {
    const int x = static_cast<int>(c.tally.pixel[k] % c.level.width);
    const int y = static_cast<int>(c.tally.pixel[k] / c.level.width);
    const Point s = source(x, y);
    EXPECT_TRUE(s.x >= 0 && s.y >= 0 && s.x < hole.width && s.y < hole.height) << s.x << "," << s.y;
    EXPECT_FALSE(hole(s.x, s.y));
    c.tally.nearest[k] = static_cast<std::int32_t>(c.level.Index(s.x, s.y));
  }
  return c;
}

// A ramp in red, 2 a pixel across; a hole of columns 20..39 in rows 5..14.
// Its left half takes its pixels from 15 to the left, its right half from
// 15 to the right: a plain resolve leaves steps of 30 at the hole's edges
// and of 60 in its middle, where the ramp has none.  Melded, the steps go:
// every difference across is the ramp's 2 again, within 2 (the pull of
// the vote's own values, and rounding).
TEST(VoteMeld, ASeamBetweenTwoSourcesFades) {
  const Bitmap ramp = Painted(60, 20, [](int x, int) { return RGB(20 + 2 * x, 90, 140); });
  Mask hole(60, 20);
  hole.Add(Rect{20, 5, 40, 15});
  const auto source = [](int x, int y) { return x < 30 ? Point{x - 15, y} : Point{x + 15, y}; };

  Chosen plain = WithSources(ramp, hole, source);
  RowWorkers workers(2);
  Resolve(plain.level, plain.tally, workers);
  EXPECT_EQ(RedOf(plain.level.colours[plain.level.Index(30, 8)]) -
                RedOf(plain.level.colours[plain.level.Index(29, 8)]),
            62);

  Chosen melded = WithSources(ramp, hole, source);
  ResolveMelded(melded.level, melded.tally, MeldOptions{}, workers);
  for (int y = 5; y < 15; ++y)
    for (int x = 19; x < 40; ++x) {
      const int step = RedOf(melded.level.colours[melded.level.Index(x + 1, y)]) -
                       RedOf(melded.level.colours[melded.level.Index(x, y)]);
      EXPECT_NEAR(step, 2, 2) << x << "," << y;
      EXPECT_EQ(GreenOf(melded.level.colours[melded.level.Index(x, y)]), 90);
    }
}

// Where the sources join up (every hole pixel from one place, shifted by
// the picture's period), there is no seam to mend: the melded resolve
// gives the plain one's values, texture and all.
TEST(VoteMeld, SourcesThatJoinUpAreLeftAsTheyAre) {
  std::mt19937 random(5);
  std::vector<int> grain(16 * 16);
  for (int& g : grain) g = static_cast<int>(random() % 60);
  const Bitmap tiles = Painted(80, 80, [&](int x, int y) {
    const int g = grain[static_cast<std::size_t>((y % 16) * 16 + x % 16)];
    return RGB(80 + g, 120 - g / 2, 60 + g / 3);
  });
  Mask hole(80, 80);
  hole.Add(Rect{30, 20, 52, 40});
  const auto source = [](int x, int y) { return Point{x, y + 32}; };
  Chosen plain = WithSources(tiles, hole, source);
  Chosen melded = WithSources(tiles, hole, source);
  RowWorkers workers(2);
  Resolve(plain.level, plain.tally, workers);
  ResolveMelded(melded.level, melded.tally, MeldOptions{}, workers);
  EXPECT_EQ(melded.level.colours, plain.level.colours);
  EXPECT_EQ(melded.level.texture, plain.level.texture);
}

// One source a pixel aside from another, at an edge that the other has
// not: green on the left of column 40, red from it on.  Every pixel of a
// hole in the green (columns 10..29 of rows 10..19) takes the green pixel
// ten rows up, but column 20 takes the green pixel beside the edge
// (column 39); a second hole in the red (columns 44..55) takes red from
// above, so that red is among the vote's values.  The vote shows green
// throughout the first hole, and so does the meld: the red beside column
// 39's source is no guide between columns 20 and 21, where the other
// source shows none (their mean put half of the edge there, a red-brown
// blob to the right of column 20).
TEST(VoteMeld, AnEdgeBesideOneSourceOnlyPutsNoBlob) {
  const TColor green = RGB(90, 150, 70), red = RGB(200, 30, 20);
  const Bitmap picture = Painted(60, 30, [&](int x, int) { return x < 40 ? green : red; });
  Mask hole(60, 30);
  hole.Add(Rect{10, 10, 30, 20});
  hole.Add(Rect{44, 10, 56, 20});
  const auto source = [](int x, int y) { return Point{x == 20 ? 39 : x, y - 10}; };
  Chosen melded = WithSources(picture, hole, source);
  RowWorkers workers(2);
  ResolveMelded(melded.level, melded.tally, MeldOptions{}, workers);
  for (int y = 10; y < 20; ++y)
    for (int x = 10; x < 30; ++x) {
      const TColor c = melded.level.colours[melded.level.Index(x, y)];
      EXPECT_NEAR(RedOf(c), 90, 2) << x << "," << y;
      EXPECT_NEAR(GreenOf(c), 150, 2) << x << "," << y;
    }
}

// Two guides that disagree are weighed whole against the vote, not
// channel by channel.  A grey picture; the hole (columns 15..26, rows
// 14..19, from twelve rows up) takes its left part (to column 20) from
// column 10, beside a lighter grey at column 11 (a step of 40 in every
// channel), and its right part from a flat red at column 45 (30 redder).  Between columns 20 and 21 the vote shows a
// step of 30 in red alone; one guide says a grey step of 40, the other
// nothing.  Nearer to the vote, whole, is the flat one: the seam fades
// and red stays level across it.  Channel by channel the red of the grey
// step came with the green and blue of the flat one, a red edge of 40
// that neither source has, and half of the vote's step stood (13 to 17).
TEST(VoteMeld, DisagreeingGuidesAreWeighedWhole) {
  const TColor grey = RGB(100, 100, 100), redder = RGB(130, 100, 100);
  const Bitmap picture = Painted(80, 30, [&](int x, int) {
    if (x == 11) return RGB(140, 140, 140);
    return x >= 40 ? redder : grey;
  });
  Mask hole(80, 30);
  hole.Add(Rect{15, 14, 27, 20});
  const auto source = [](int x, int y) { return Point{x <= 20 ? 10 : 45, y - 12}; };
  Chosen melded = WithSources(picture, hole, source);
  RowWorkers workers(2);
  ResolveMelded(melded.level, melded.tally, MeldOptions{}, workers);
  for (int y = 14; y < 20; ++y) {
    const int step = RedOf(melded.level.colours[melded.level.Index(21, y)]) -
                     RedOf(melded.level.colours[melded.level.Index(20, y)]);
    EXPECT_LE(std::abs(step), 2) << y;
  }
}

// A sharp edge where the sources are, a blurred one where the hole is:
// green left of column 20 and red from it on; from column 40 a ramp from
// green at 50 to red at 70.  A hole in the ramp (columns 56..61) takes
// the green beside the sharp edge (column 19), a second hole in the red
// takes red and, in its top rows, a light green from above (so both are
// among the vote's values, and the hole's range of values holds them).  At the hole's right
// border the guide says the whole of the sharp edge lies between the
// hole and the known ramp beside it, of which only part is there: the
// solve put the rest into the hole, a green brighter than any around it
// (a glow).  Melded, the hole stays within the values near it: no more
// green, nor less red, than the green's, but for the margin.
TEST(VoteMeld, ASharperGuideThanTheVotePutsNoGlowBesideIt) {
  const TColor green = RGB(90, 150, 70), red = RGB(200, 30, 20);
  const Bitmap picture = Painted(80, 20, [&](int x, int y) {
    if (x >= 24 && x < 36 && y < 3) return RGB(120, 230, 110);
    if (x < 40) return x < 20 ? green : red;
    const double t = std::clamp((x - 50) / 20.0, 0.0, 1.0);
    return RGB(static_cast<int>(std::lround(90 + 110 * t)), static_cast<int>(std::lround(150 - 120 * t)),
               static_cast<int>(std::lround(70 - 50 * t)));
  });
  Mask hole(80, 20);
  hole.Add(Rect{56, 5, 62, 15});
  hole.Add(Rect{24, 5, 36, 15});
  const auto source = [](int x, int y) { return Point{x < 40 ? x : 19, y < 10 ? y - 5 : y + 5}; };
  Chosen melded = WithSources(picture, hole, source);
  RowWorkers workers(2);
  ResolveMelded(melded.level, melded.tally, MeldOptions{}, workers);
  for (int y = 5; y < 15; ++y)
    for (int x = 56; x < 62; ++x) {
      const TColor c = melded.level.colours[melded.level.Index(x, y)];
      EXPECT_LE(GreenOf(c), 150 + 8) << x << "," << y;
      EXPECT_GE(RedOf(c), 90 - 8) << x << "," << y;
    }
}

// The melded values never leave the range of the values the vote took
// from the picture, whatever the guides add up to; known pixels stay; one
// thread or several give the same values.
TEST(VoteMeld, StaysInRangeKeepsTheKnownAndIgnoresThreads) {
  std::mt19937 random(9);
  const Bitmap noise = Painted(50, 40, [&](int, int) {
    return RGB(static_cast<int>(random() % 256), static_cast<int>(random() % 256),
               static_cast<int>(random() % 256));
  });
  Mask hole(50, 40);
  hole.Add(Rect{10, 8, 40, 30});
  const auto source = [](int x, int y) { return Point{(x * 7) % 10, (y * 3) % 8}; };
  Chosen one = WithSources(noise, hole, source);
  Chosen two = WithSources(noise, hole, source);
  RowWorkers single(1), pair(2);
  ResolveMelded(one.level, one.tally, MeldOptions{}, single);
  ResolveMelded(two.level, two.tally, MeldOptions{}, pair);
  EXPECT_EQ(one.level.colours, two.level.colours);
  int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
  for (const std::int32_t s : one.tally.nearest) {
    const TColor c = noise.Pixel(s % 50, s / 50);
    const int v[3] = {RedOf(c), GreenOf(c), BlueOf(c)};
    for (int k = 0; k < 3; ++k) low[k] = std::min(low[k], v[k]), high[k] = std::max(high[k], v[k]);
  }
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 50; ++x) {
      const TColor c = one.level.colours[one.level.Index(x, y)];
      if (!hole(x, y)) {
        EXPECT_EQ(c, noise.Pixel(x, y) & 0x00FFFFFFu);
        continue;
      }
      const int v[3] = {RedOf(c), GreenOf(c), BlueOf(c)};
      for (int k = 0; k < 3; ++k) {
        EXPECT_GE(v[k], low[k]);
        EXPECT_LE(v[k], high[k]);
      }
    }
}

// With an anchor (a coarser level's estimate carried up), the hole starts
// from and stays near the anchor's values, not its sources': a flat
// picture whose every hole pixel takes a flat source gives that colour
// plainly, and with a lighter anchor the hole's middle stays lighter
// (the known border pulls only its own neighbourhood), every value
// between the two.
TEST(VoteMeld, StaysNearAnAnchor) {
  const TColor flat = RGB(100, 110, 120), lighter = RGB(180, 150, 60);
  const Bitmap picture = Painted(100, 80, [&](int, int) { return flat; });
  Mask hole(100, 80);
  hole.Add(Rect{30, 20, 70, 60});
  const auto source = [](int x, int y) { return Point{x % 20, y % 15}; };
  RowWorkers workers(2);

  Chosen plain = WithSources(picture, hole, source);
  ResolveMelded(plain.level, plain.tally, MeldOptions{}, workers);
  EXPECT_EQ(plain.level.colours[plain.level.Index(50, 40)], flat);

  Chosen anchored = WithSources(picture, hole, source);
  std::vector<TColor> anchor = anchored.level.colours;
  for (const std::size_t i : anchored.tally.pixel) anchor[i] = lighter;
  MeldOptions options;
  options.anchor = &anchor;
  ResolveMelded(anchored.level, anchored.tally, options, workers);
  const TColor middle = anchored.level.colours[anchored.level.Index(50, 40)];
  EXPECT_GT(RedOf(middle), 140);
  EXPECT_LT(BlueOf(middle), 90);
  for (const std::size_t i : anchored.tally.pixel) {
    const TColor c = anchored.level.colours[i];
    EXPECT_GE(RedOf(c), 100);
    EXPECT_LE(RedOf(c), 180);
    EXPECT_GE(BlueOf(c), 60);
    EXPECT_LE(BlueOf(c), 120);
  }
  // Known pixels stay.
  EXPECT_EQ(anchored.level.colours[anchored.level.Index(29, 40)], flat);
}

}  // namespace
}  // namespace fillfront
