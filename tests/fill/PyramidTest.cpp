#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "FillLevels.h"
#include "FillPictures.h"
#include "fill/Pyramid.h"
#include "fill/RowWorkers.h"
#include "fill/TexturePlane.h"

namespace fillfront {
namespace {

using testing::ColourOf;
using testing::Feature;
using testing::FeatureOf;
using testing::Features;
using testing::LevelOf;
using testing::Mask;
using testing::MaskFromAscii;
using testing::Painted;
using testing::SetFeatures;
using testing::Textured;
using testing::WithNoiseInHole;

void ExpectPadded(const FillLevel& level) {
  EXPECT_GE(level.colours.size(),
            static_cast<std::size_t>(level.width) * level.height + kLevelPadding);
  EXPECT_GE(level.texture.size(),
            static_cast<std::size_t>(level.width) * level.height + kLevelPadding);
  EXPECT_EQ(level.hole.size(), static_cast<std::size_t>(level.width) * level.height);
}

// ------------------------------------------------------------ Downsample

struct DownsampleCase {
  const char* name;
  std::vector<std::vector<TColor>> fine;  // rows
  std::vector<std::string> fineHole;      // '#' in the hole
  std::vector<std::vector<TColor>> coarse;
  std::vector<std::string> coarseHole;
};

void PrintTo(const DownsampleCase& c, std::ostream* os) { *os << c.name; }

FillLevel LevelOfRows(const std::vector<std::vector<TColor>>& rows,
                      const std::vector<std::string>& hole) {
  FillLevel level(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  const Mask mask = MaskFromAscii(hole);
  for (int y = 0; y < level.height; ++y)
    for (int x = 0; x < level.width; ++x) {
      SetFeatures(level, level.Index(x, y), rows[y][x]);
      level.hole[level.Index(x, y)] = mask(x, y) ? 1 : 0;
    }
  return level;
}

// 40 x + y, 50 y + x, 7: every 2 x 2 mean of red and green ends in a half.
TColor Ramp(int x, int y) { return RGB(40 * x + y, 50 * y + x, 7); }

std::vector<std::vector<TColor>> RampRows(int w, int h) {
  std::vector<std::vector<TColor>> rows(static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) rows[y].push_back(Ramp(x, y));
  return rows;
}

const DownsampleCase kDownsampleCases[] = {
    // Left block: red 10 11 10 11 (42 / 4 = 10.5 -> 11), green 10 10 10 11
    // (41 / 4 -> 10), blue 10 11 11 11 (43 / 4 -> 11).  Right block: one
    // pixel of hole, white there.  Bottom row (height 3): pairs only,
    // (1, 2, 3) and (2, 4, 6) -> (2, 3, 5) (1.5 and 4.5 up); (255, 255, 255)
    // and (254, 0, 1) -> (255, 128, 128).
    {"FourByThree",
     {{RGB(10, 10, 10), RGB(11, 10, 11), RGB(0, 100, 0), RGB(0, 101, 0)},
      {RGB(10, 10, 11), RGB(11, 11, 11), RGB(0, 100, 0), kWhite},
      {RGB(1, 2, 3), RGB(2, 4, 6), RGB(255, 255, 255), RGB(254, 0, 1)}},
     {"....", "...#", "...."},
     {{RGB(11, 10, 11), kBlack}, {RGB(2, 3, 5), RGB(255, 128, 128)}},
     {".#", ".."}},
    // The ramp, hole at (3, 1) and (4, 4).  (0, 0): red 0 40 1 41, green
    // 0 1 50 51 -> 20.5, 25.5 -> (21, 26).  The last column covers one
    // pixel per row: (2, 0) from (4, 0), (4, 1): red 160 161, green 4 54
    // -> (161, 29); (2, 1) from (4, 2), (4, 3) -> (163, 129).  The last row
    // covers one row: (0, 2) from (0, 4), (1, 4): red 4 44, green 200 201
    // -> (24, 201); (1, 2) -> (104, 203).  (1, 1): red 82 122 83 123, green
    // 102 103 152 153 -> (103, 128); (0, 1) -> (23, 126).  The corner (2, 2)
    // covers (4, 4) alone, which is hole.
    {"FiveByFive",
     RampRows(5, 5),
     {".....", "...#.", ".....", ".....", "....#"},
     {{RGB(21, 26, 7), kBlack, RGB(161, 29, 7)},
      {RGB(23, 126, 7), RGB(103, 128, 7), RGB(163, 129, 7)},
      {RGB(24, 201, 7), RGB(104, 203, 7), kBlack}},
     {".#.", "...", "..#"}},
    // One pixel alone, and one column.
    {"OneByThree",
     {{RGB(9, 8, 7)}, {RGB(10, 8, 7)}, {RGB(200, 200, 200)}},
     {".", ".", "."},
     {{RGB(10, 8, 7)}, {RGB(200, 200, 200)}},
     {".", "."}},
};

class Downsample : public ::testing::TestWithParam<DownsampleCase> {};

TEST_P(Downsample, HalvesWithRoundedMeansAndAnyHoleChild) {
  const DownsampleCase& c = GetParam();
  FillLevel fine = LevelOfRows(c.fine, c.fineHole);
  const FillLevel coarse = fillfront::Downsample(fine);
  ASSERT_EQ(coarse.width, static_cast<int>(c.coarse[0].size()));
  ASSERT_EQ(coarse.height, static_cast<int>(c.coarse.size()));
  ExpectPadded(coarse);
  const Mask coarseHole = MaskFromAscii(c.coarseHole);
  for (int y = 0; y < coarse.height; ++y)
    for (int x = 0; x < coarse.width; ++x) {
      EXPECT_EQ(coarse.hole[coarse.Index(x, y)] != 0, coarseHole(x, y)) << x << "," << y;
      EXPECT_EQ(Features(coarse, coarse.Index(x, y)), c.coarse[y][x]) << x << "," << y;
    }

  // Other colours under the fine hole: the same coarse level.
  for (std::size_t i = 0; i < fine.hole.size(); ++i)
    if (fine.hole[i]) SetFeatures(fine, i, RGB(3, 250, 77) | Feature(200));
  const FillLevel again = fillfront::Downsample(fine);
  EXPECT_EQ(again.hole, coarse.hole);
  EXPECT_TRUE(std::equal(again.colours.begin(),
                         again.colours.begin() + coarse.width * coarse.height,
                         coarse.colours.begin()));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Downsample, ::testing::ValuesIn(kDownsampleCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

// ------------------------------------------------------------ CropLevel

struct CropCase {
  const char* name;
  int x0, y0, width, height;
};

void PrintTo(const CropCase& c, std::ostream* os) { *os << c.name; }

class CropLevelTest : public ::testing::TestWithParam<CropCase> {};

// The crop holds the picture's colours outside the hole and black in it,
// whatever the picture holds there.
TEST_P(CropLevelTest, CopiesOnlyKnownColours) {
  const CropCase& c = GetParam();
  const Bitmap picture = Textured(14, 11, 3);
  Mask hole(14, 11);
  hole.Add({0, 0, 3, 2}).Add({6, 4, 9, 8}).Add({13, 10, 14, 11}).Set(11, 1);
  const Bitmap noisy = WithNoiseInHole(picture, hole, 8);
  for (const Bitmap* p : {&picture, &noisy}) {
    const FillLevel level = CropLevel(*p, hole.bits, c.x0, c.y0, c.width, c.height);
    ASSERT_EQ(level.width, c.width);
    ASSERT_EQ(level.height, c.height);
    ExpectPadded(level);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const bool inHole = hole(c.x0 + x, c.y0 + y);
        ASSERT_EQ(level.hole[level.Index(x, y)] != 0, inHole) << x << "," << y;
        ASSERT_EQ(Features(level, level.Index(x, y)),
                  inHole ? kBlack : picture.Pixel(c.x0 + x, c.y0 + y))
            << x << "," << y;
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Rectangles, CropLevelTest,
                         ::testing::Values(CropCase{"Whole", 0, 0, 14, 11},
                                           CropCase{"Inside", 4, 2, 7, 7},
                                           CropCase{"BottomRightCorner", 10, 6, 4, 5},
                                           CropCase{"OnePixelOfHole", 11, 1, 1, 1}),
                         [](const auto& tp) { return std::string(tp.param.name); });

// ------------------------------------------------------------ CarryUp

TEST(CarryUp, HolePixelsTakeTheCoarsePixelOverThemAndKnownOnesStay) {
  // 5 x 4 under 3 x 2: the last column lies under the coarse column 2.
  FillLevel coarse(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      SetFeatures(coarse, coarse.Index(x, y), RGB(100 + x, 150 + y, 9) | Feature(10 * x + y + 1));
  const Mask hole = MaskFromAscii({
      "#..##",
      "..#.#",
      "##...",
      ".#..#",
  });
  const Bitmap picture = Painted(5, 4, [](int x, int y) { return RGB(x, y, 200); });
  FillLevel fine = LevelOf(picture, hole);
  std::fill(fine.texture.begin(), fine.texture.end(), std::uint8_t{3});
  const FillLevel before = fine;
  CarryUp(coarse, fine);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(Features(fine, fine.Index(x, y)),
                hole(x, y) ? Features(coarse, coarse.Index(x / 2, y / 2))
                           : Features(before, before.Index(x, y)))
          << x << "," << y;
  EXPECT_EQ(fine.hole, before.hole);
}

// ------------------------------------------------------------ SetTexture

// A 20 x 12 level of grey 0 left of x = 10 and grey 80 from it: the
// central difference of the grey is 40 at x = 9 and x = 10 and 0
// elsewhere, across only.  The 5 x 5 window around a pixel away from the
// top and bottom rows sums 5 rows of that: 400 (mean 16) where it holds
// both columns (x = 8..11), 200 (mean 8) where one (x = 7 and 12), 0
// farther out.
constexpr int kEdge = 10;
int StepMean(int x) {
  const int columns = (std::abs(x - 9) <= 2 ? 1 : 0) + (std::abs(x - 10) <= 2 ? 1 : 0);
  return 8 * columns;
}

FillLevel StepLevel(TColor feature) {
  const Bitmap picture =
      Painted(20, 12, [](int x, int) { return x < kEdge ? RGB(0, 0, 0) : RGB(80, 80, 80); });
  FillLevel level = LevelOf(picture, Mask(20, 12));
  std::fill(level.texture.begin(), level.texture.end(), static_cast<std::uint8_t>(FeatureOf(feature)));
  return level;
}

class StepEdge : public ::testing::TestWithParam<int> {};

TEST_P(StepEdge, FeatureIsTheMeanGradientTimesTheGainAtMost255) {
  const int gain = GetParam();
  FillLevel level = StepLevel(Feature(0x55));
  SetTexture(level, {0, 0, 20, 12}, gain);
  for (int y = 2; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      const TColor c = Features(level, level.Index(x, y));
      ASSERT_EQ(FeatureOf(c), std::min(255, gain * StepMean(x))) << x << "," << y;
      ASSERT_EQ(ColourOf(c), x < kEdge ? RGB(0, 0, 0) : RGB(80, 80, 80)) << x << "," << y;
    }
}

// 4: the default; 20: 320 at the edge, held to 255.
INSTANTIATE_TEST_SUITE_P(Gains, StepEdge, ::testing::Values(1, 3, 4, 10, 20));

TEST(SetTexture, AFlatLevelHasNoFeature) {
  FillLevel level =
      LevelOf(Painted(16, 9, [](int, int) { return RGB(30, 140, 200); }), Mask(16, 9));
  std::fill(level.texture.begin(), level.texture.end(), std::uint8_t{0x55});
  SetTexture(level, {0, 0, 16, 9}, 4.0);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(Features(level, level.Index(x, y)), RGB(30, 140, 200)) << x << "," << y;
}

// Only pixels within the rectangle change; a rectangle reaching past the
// level is clipped to it.
TEST(SetTexture, KeepsToItsRectangle) {
  FillLevel whole = StepLevel(Feature(0x77));
  SetTexture(whole, {0, 0, 20, 12}, 4.0);
  FillLevel beyond = StepLevel(Feature(0x77));
  SetTexture(beyond, {-10, -3, 100, 40}, 4.0);
  EXPECT_EQ(beyond.colours, whole.colours);
  EXPECT_EQ(beyond.texture, whole.texture);

  const FillLevel untouched = StepLevel(Feature(0x77));
  FillLevel part = untouched;
  const Rect r{8, 3, 14, 7};
  SetTexture(part, r, 4.0);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      const std::size_t i = part.Index(x, y);
      ASSERT_EQ(Features(part, i), inside ? Features(whole, i) : Features(untouched, i)) << x << "," << y;
    }
}

// With knownOnly the hole's features are left as they are; the known
// pixels get the same features as without a hole (the hole's estimate is
// the step itself here).
TEST(SetTexture, KnownOnlyLeavesTheHolesFeatures) {
  FillLevel full = StepLevel(Feature(0x33));
  SetTexture(full, {0, 0, 20, 12}, 4.0);
  FillLevel level = StepLevel(Feature(0x33));
  Mask hole(20, 12);
  hole.Add({9, 4, 13, 9}).Set(0, 0);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x) level.hole[level.Index(x, y)] = hole(x, y) ? 1 : 0;
  SetTexture(level, {0, 0, 20, 12}, 4.0, true);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x) {
      const TColor c = Features(level, level.Index(x, y));
      if (hole(x, y))
        ASSERT_EQ(c, ColourOf(Features(full, full.Index(x, y))) | Feature(0x33)) << x << "," << y;
      else
        ASSERT_EQ(c, Features(full, full.Index(x, y))) << x << "," << y;
    }
}

// The feature as defined, summed plainly: the window's 25 gradients (cut
// to the level), each from the grey of the pixels beside it, the level's
// border standing for what lies past it.
int PlainFeature(const FillLevel& level, int x, int y, double gain) {
  const auto grey = [&](int gx, int gy) {
    const TColor c = level.colours[level.Index(std::clamp(gx, 0, level.width - 1),
                                               std::clamp(gy, 0, level.height - 1))];
    return 2 * RedOf(c) + 5 * GreenOf(c) + BlueOf(c);
  };
  int sum = 0;
  for (int wy = std::max(y - 2, 0); wy <= std::min(y + 2, level.height - 1); ++wy)
    for (int wx = std::max(x - 2, 0); wx <= std::min(x + 2, level.width - 1); ++wx)
      sum += std::abs(grey(wx + 1, wy) - grey(wx - 1, wy)) + std::abs(grey(wx, wy + 1) - grey(wx, wy - 1));
  return std::min(255, static_cast<int>(sum * (gain / 400.0) + 0.5));
}

struct TextureCase {
  const char* name;
  int w, h;
  Rect r;
  bool knownOnly;
};

void PrintTo(const TextureCase& c, std::ostream* os) { *os << c.name; }

class TextureOfNoise : public ::testing::TestWithParam<TextureCase> {};

// Noise of every grey, a hole, and rectangles at the level's borders, inside
// it and past it, on levels narrower than a window too.
TEST_P(TextureOfNoise, IsThePlainSumOfTheWindowsGradients) {
  const TextureCase& c = GetParam();
  FillLevel level = LevelOf(Painted(c.w, c.h,
                                    [](int x, int y) {
                                      return RGB((x * 37 + y * 11) % 256, (x * y * 5) % 256,
                                                 (x + 3 * y) * 13 % 256);
                                    }),
                            Mask(c.w, c.h));
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      const std::size_t i = level.Index(x, y);
      level.texture[i] = 0x44;
      level.hole[i] = (x + 2 * y) % 7 == 0 ? 1 : 0;  // its estimate is the colour above
    }
  const FillLevel before = level;
  for (double gain : {1.0, 4.0, 8.0}) {
    level = before;
    SetTexture(level, c.r, gain, c.knownOnly);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const std::size_t i = level.Index(x, y);
        const bool changes = x >= c.r.left && x < c.r.right && y >= c.r.top && y < c.r.bottom &&
                             !(c.knownOnly && level.hole[i]);
        ASSERT_EQ(Features(level, i),
                  changes ? ColourOf(Features(before, i)) | Feature(PlainFeature(before, x, y, gain))
                          : Features(before, i))
            << "gain " << gain << " at " << x << "," << y;
      }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextureOfNoise,
    ::testing::Values(TextureCase{"Whole", 23, 17, {0, 0, 23, 17}, false},
                      TextureCase{"WholeKnownOnly", 23, 17, {0, 0, 23, 17}, true},
                      TextureCase{"Inside", 23, 17, {5, 4, 12, 9}, true},
                      TextureCase{"AtTheTopLeft", 23, 17, {0, 0, 3, 2}, false},
                      TextureCase{"AtTheBottomRight", 23, 17, {21, 15, 23, 17}, false},
                      TextureCase{"PastTheLevel", 23, 17, {-4, -9, 40, 30}, true},
                      TextureCase{"NarrowerThanAWindow", 3, 2, {0, 0, 3, 2}, false},
                      TextureCase{"OnePixel", 1, 1, {0, 0, 1, 1}, false},
                      TextureCase{"OneColumn", 1, 9, {0, 2, 1, 7}, false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(SetTexture, GainZeroClearsTheFeature) {
  FillLevel level = StepLevel(Feature(0x77));
  const Rect r{3, 2, 15, 10};
  SetTexture(level, r, 0.0);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      const TColor c = Features(level, level.Index(x, y));
      ASSERT_EQ(FeatureOf(c), inside ? 0 : 0x77) << x << "," << y;
      ASSERT_EQ(ColourOf(c), x < kEdge ? RGB(0, 0, 0) : RGB(80, 80, 80));
    }
}

// ------------------------------------------------------------ the finest texture

// A noise level (as above) with a hole of a few blocks; the hole's pixels
// hold `under` as their estimate.
FillLevel NoiseWithHole(int w, int h, TColor under) {
  FillLevel level = LevelOf(Painted(w, h,
                                    [](int x, int y) {
                                      return RGB((x * 37 + y * 11) % 256, (x * y * 5) % 256,
                                                 (x + 3 * y) * 13 % 256);
                                    }),
                            Mask(w, h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t i = level.Index(x, y);
      const bool inHole = (x >= 10 && x < 16 && y >= 8 && y < 13) || (x == 3 && y < 4);
      level.hole[i] = inHole ? 1 : 0;
      if (inHole) level.colours[i] = under;
    }
  return level;
}

// Far enough from the hole and the level's border, the fine feature is
// SetTexture's; nearer the hole it does not depend on what the hole holds;
// the hole's pixels get 0, and the level's own feature is left alone.
TEST(KnownTexture, IsTheLevelsFeatureAwayFromTheHoleAndNeverReadsIt) {
  for (double gain : {1.0, 4.0, 16.0}) {
    FillLevel dark = NoiseWithHole(30, 22, RGB(0, 0, 0));
    FillLevel light = NoiseWithHole(30, 22, RGB(255, 255, 255));
    FillLevel reference = NoiseWithHole(30, 22, RGB(0, 0, 0));
    KnownTexture(dark, gain);
    KnownTexture(light, gain);
    SetTexture(reference, {0, 0, 30, 22}, gain);
    EXPECT_EQ(dark.fineTexture, light.fineTexture) << "gain " << gain;
    EXPECT_EQ(dark.texture, NoiseWithHole(30, 22, RGB(0, 0, 0)).texture);
    int compared = 0;
    for (int y = 0; y < 22; ++y)
      for (int x = 0; x < 30; ++x) {
        const std::size_t i = dark.Index(x, y);
        if (dark.hole[i]) {
          ASSERT_EQ(dark.fineTexture[i], 0) << x << "," << y;
          continue;
        }
        bool nearHole = false;
        for (int dy = -3; dy <= 3; ++dy)
          for (int dx = -3; dx <= 3; ++dx) {
            const int nx = std::clamp(x + dx, 0, 29), ny = std::clamp(y + dy, 0, 21);
            nearHole = nearHole || dark.hole[dark.Index(nx, ny)] != 0;
          }
        if (nearHole || x < 2 || y < 2 || x > 27 || y > 19) continue;
        ASSERT_EQ(dark.fineTexture[i], reference.texture[i]) << "gain " << gain << " at " << x << "," << y;
        ++compared;
      }
    EXPECT_GT(compared, 200);
  }
}

// A flat picture beside a hole whose estimate is black: the known pixels
// next to it see no edge (SetTexture would see the black).
TEST(KnownTexture, AFlatRegionBesideTheHoleHasNoFeature) {
  Mask hole(16, 12);
  hole.Add({5, 4, 11, 8});
  FillLevel level = LevelOf(Painted(16, 12, [](int, int) { return RGB(200, 180, 90); }), hole);
  for (std::size_t i = 0; i < level.hole.size(); ++i)
    if (level.hole[i]) level.colours[i] = RGB(0, 0, 0);
  KnownTexture(level, 4.0);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(level.fineTexture[level.Index(x, y)], 0) << x << "," << y;
  FillLevel seen = level;
  SetTexture(seen, {0, 0, 16, 12}, 4.0, true);
  EXPECT_GT(seen.texture[seen.Index(4, 5)], 0);  // the black next door
}

TEST(KnownTexture, GainZeroGivesNoFeature) {
  FillLevel level = NoiseWithHole(20, 16, RGB(0, 0, 0));
  level.fineTexture.assign(level.hole.size(), 0x44);
  KnownTexture(level, 0.0);
  EXPECT_EQ(level.fineTexture, std::vector<std::uint8_t>(level.hole.size(), 0));
}

// How busy the start takes the picture to be: 0 over a flat region and
// along a lone line in it, however sharp; as busy over a grain as its
// typical gradient, blurred or sharp; and nothing under the hole counts.
TEST(KnownBusyness, IsAGrainsTypicalGradientAndNoLoneEdges) {
  const int w = 40, h = 30;
  Mask hole(w, h);
  hole.Add({28, 10, 36, 20});
  struct Case {
    const char* name;
    std::function<TColor(int, int)> colour;
    int least, most;  // the busyness away from the hole and the border
  };
  const auto noise = [](int x, int y, int amplitude) {
    const auto hash = static_cast<std::uint32_t>(x * 73856093u ^ y * 19349663u) * 2654435761u;
    return static_cast<int>((hash >> 24) % (2 * amplitude + 1)) - amplitude;
  };
  const std::vector<Case> cases = {
      {"flat", [](int, int) { return RGB(120, 130, 90); }, 0, 0},
      {"a sharp line across the flat", [](int x, int y) { return y == 14 || x == 9 ? RGB(250, 250, 250) : RGB(40, 40, 40); }, 0, 0},
      {"strong noise", [&](int x, int y) { const int v = 128 + noise(x, y, 40); return RGB(v, v, v); }, 20, 120},
      {"faint noise", [&](int x, int y) { const int v = 128 + noise(x, y, 6); return RGB(v, v, v); }, 2, 20},
  };
  for (const Case& c : cases) {
    FillLevel level = LevelOf(Painted(w, h, c.colour), hole);
    const std::vector<std::uint8_t> busy = KnownBusyness(level, hole.bits);
    ASSERT_EQ(busy.size(), static_cast<std::size_t>(w) * h);
    for (int y = 5; y < h - 5; ++y)
      for (int x = 5; x < 22; ++x) {
        const int b = busy[level.Index(x, y)];
        ASSERT_GE(b, c.least) << c.name << " at " << x << "," << y;
        ASSERT_LE(b, c.most) << c.name << " at " << x << "," << y;
      }
    for (std::size_t i = 0; i < busy.size(); ++i)
      if (hole.bits[i]) {
        ASSERT_EQ(busy[i], 0) << c.name;
      }
    // What lies under the hole changes nothing.
    const FillLevel other = LevelOf(WithNoiseInHole(Painted(w, h, c.colour), hole, 3), hole);
    EXPECT_EQ(KnownBusyness(other, hole.bits), busy) << c.name;
  }
  // The noise's busyness follows its strength.
  FillLevel strong = LevelOf(Painted(w, h, cases[2].colour), hole);
  FillLevel faint = LevelOf(Painted(w, h, cases[3].colour), hole);
  EXPECT_GT(KnownBusyness(strong, hole.bits)[strong.Index(10, 10)],
            4 * KnownBusyness(faint, hole.bits)[faint.Index(10, 10)]);
}

// SetTexture adds the fine feature to the level's own, at most 255.
TEST(SetTexture, AddsTheFineFeature) {
  FillLevel plain = StepLevel(Feature(0));
  SetTexture(plain, {0, 0, 20, 12}, 4.0);
  FillLevel level = StepLevel(Feature(0));
  level.fineTexture.resize(level.hole.size());
  for (std::size_t i = 0; i < level.fineTexture.size(); ++i) level.fineTexture[i] = static_cast<std::uint8_t>(i % 256);
  SetTexture(level, {0, 0, 20, 12}, 4.0);
  for (std::size_t i = 0; i < level.hole.size(); ++i)
    ASSERT_EQ(level.texture[i], std::min(255, plain.texture[i] + level.fineTexture[i])) << i;
}

// Each known coarse pixel takes the rounded mean of the fine features of
// the pixels it covers (one or two at an odd level's last column and
// row); the coarse hole's pixels get 0.
TEST(CarryTextureDown, KnownPixelsTakeTheMeanOfTheirFinePixels) {
  FillLevel fine(5, 3);
  fine.fineTexture = {10, 21, 100, 0, 7, 30, 40, 101, 3, 8, 1, 2, 50, 60, 200};
  FillLevel coarse(3, 2);
  coarse.hole[coarse.Index(1, 0)] = 1;
  CarryTextureDown(fine, coarse);
  const std::vector<std::uint8_t> expected = {25, 0, 8, 2, 55, 200};
  EXPECT_EQ(coarse.fineTexture, expected);
}

// The hole's features spread in from the known ones: a level of one
// feature gives it to any hole; between two regions the hole's features
// lie between theirs and rise from the lower side to the higher; the known
// features stay.  A level with nothing known is left as it is.
struct SpreadCase {
  const char* name;
  int left, right;  // the known features left and right of x = 20
  Rect hole;
};

void PrintTo(const SpreadCase& c, std::ostream* os) { *os << c.name; }

class SpreadTextureTest : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(SpreadTextureTest, FillsTheHoleBetweenItsSurroundings) {
  const SpreadCase& c = GetParam();
  FillLevel level(40, 30);
  level.fineTexture.clear();
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const std::size_t i = level.Index(x, y);
      const bool inHole = x >= c.hole.left && x < c.hole.right && y >= c.hole.top && y < c.hole.bottom;
      level.hole[i] = inHole ? 1 : 0;
      level.fineTexture.push_back(static_cast<std::uint8_t>(inHole ? 0 : (x < 20 ? c.left : c.right)));
    }
  const FillLevel before = level;
  SpreadTexture(level);
  const int low = std::min(c.left, c.right), high = std::max(c.left, c.right);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const std::size_t i = level.Index(x, y);
      const std::vector<std::uint8_t>& f = level.fineTexture;
      if (!level.hole[i]) {
        ASSERT_EQ(f[i], before.fineTexture[i]) << x << "," << y;
        continue;
      }
      ASSERT_GE(f[i], low) << x << "," << y;
      ASSERT_LE(f[i], high) << x << "," << y;
      if (x > c.hole.left && c.left < c.right) {
        ASSERT_GE(f[i] + 1, f[i - 1]) << "falls at " << x << "," << y;
      }
    }
  if (c.left != c.right) {
    const int y = (c.hole.top + c.hole.bottom) / 2;
    EXPECT_LT(level.fineTexture[level.Index(c.hole.left, y)], (low + high) / 2);
    EXPECT_GT(level.fineTexture[level.Index(c.hole.right - 1, y)], (low + high) / 2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Holes, SpreadTextureTest,
    ::testing::Values(SpreadCase{"OneFeature", 37, 37, {12, 9, 30, 22}},
                      SpreadCase{"AtTheCorner", 90, 90, {0, 0, 15, 11}},
                      SpreadCase{"AcrossTwoRegions", 20, 100, {8, 5, 32, 25}},
                      SpreadCase{"TallAcrossTwoRegions", 10, 240, {14, 0, 26, 30}}),
    [](const auto& row) { return std::string(row.param.name); });

// What the hole's features are spread from: a grain's features whole,
// stripes' too (their gradients point both ways), but next to nothing
// along a lone step edge, sharp or blurred, straight or slanted; 0 in the
// hole, whose colours are never read.
TEST(TextureBesideLoneEdges, KeepsAGrainAndDropsALoneStepEdge) {
  const int w = 60, h = 44;
  Mask hole(w, h);
  hole.Add({44, 14, 56, 30});
  const auto noise = [](int x, int y, int amplitude) {
    const auto hash = static_cast<std::uint32_t>(x * 73856093u ^ y * 19349663u) * 2654435761u;
    return static_cast<int>((hash >> 24) % (2 * amplitude + 1)) - amplitude;
  };
  const auto grey = [](int v) { const int c = std::clamp(v, 0, 255); return RGB(c, c, c); };
  const auto ramp = [](double d, double width) { return std::clamp(0.5 + d / width, 0.0, 1.0); };
  struct Case {
    const char* name;
    std::function<TColor(int, int)> colour;
    bool edge;  // a lone step edge through the middle: its pixels lose their feature
  };
  const std::vector<Case> cases = {
      {"noise", [&](int x, int y) { return grey(128 + noise(x, y, 30)); }, false},
      {"stripes", [&](int x, int) { return grey(x % 6 < 3 ? 70 : 190); }, false},
      {"a sharp step", [&](int x, int) { return grey(x < 22 ? 60 : 200); }, true},
      {"a blurred slanted step", [&](int x, int y) { return grey(static_cast<int>(60 + 140 * ramp(x - 22 + 0.4 * (y - 22), 6))); }, true},
  };
  for (const Case& c : cases) {
    FillLevel level = LevelOf(Painted(w, h, c.colour), hole);
    KnownTexture(level, 16.0);
    const std::vector<std::uint8_t> kept = TextureBesideLoneEdges(level);
    ASSERT_EQ(kept.size(), level.fineTexture.size()) << c.name;
    int busy = 0, lost = 0;
    for (int y = 4; y < h - 4; ++y)
      for (int x = 4; x < 40; ++x) {
        const std::size_t i = level.Index(x, y);
        if (level.fineTexture[i] < 20) continue;  // no edge or grain here
        ++busy;
        ASSERT_LE(kept[i], level.fineTexture[i]) << c.name;
        if (kept[i] * 4 < level.fineTexture[i]) ++lost;
      }
    ASSERT_GT(busy, 30) << c.name;
    if (c.edge) {
      EXPECT_EQ(lost, busy) << c.name;
    } else {
      EXPECT_EQ(lost, 0) << c.name;
    }
    for (std::size_t i = 0; i < kept.size(); ++i)
      if (level.hole[i]) {
        ASSERT_EQ(kept[i], 0) << c.name;
      }
    FillLevel other = LevelOf(WithNoiseInHole(Painted(w, h, c.colour), hole, 3), hole);
    other.fineTexture = level.fineTexture;
    EXPECT_EQ(TextureBesideLoneEdges(other), kept) << c.name;
  }
}

// On workers (rows, or bands of rows, at once) the fine texture and what
// the spread keeps of it are as from one pass down the level.
TEST(FineTextureOnWorkers, GivesTheSameValues) {
  const int w = 48, h = 400;
  Mask hole(w, h);
  hole.Add({10, 150, 30, 260});
  const Bitmap picture = Painted(w, h, [](int x, int y) {
    const auto hash = static_cast<std::uint32_t>(x * 73856093u ^ y * 19349663u) * 2654435761u;
    // A slanted step under noise that grows down the level: from a lone
    // edge to a grain, so that how much a pixel keeps changes gradually.
    const int v = x + y / 16 < 36 ? 70 : 180;
    const int amplitude = y / 60;
    const int c = std::clamp(v + static_cast<int>((hash >> 24) % (2 * amplitude + 1)) - amplitude, 0, 255);
    return RGB(c, c, c);
  });
  FillLevel level = LevelOf(picture, hole);
  RowWorkers workers(4);
  FillLevel onWorkers = level;
  KnownTexture(level, 4.0);
  KnownTexture(onWorkers, 4.0, &workers);
  ASSERT_EQ(onWorkers.fineTexture, level.fineTexture);
  const std::vector<std::uint8_t> one = TextureBesideLoneEdges(level);
  EXPECT_EQ(TextureBesideLoneEdges(level, &workers), one);
  // Not all kept, nor all dropped.
  int between = 0;
  for (std::size_t i = 0; i < one.size(); ++i)
    if (!level.hole[i] && one[i] > 0 && one[i] < level.fineTexture[i]) ++between;
  EXPECT_GT(between, 200) << between;
}

// A smooth region with a sharp rim along part of a large hole's border
// (a petal's against its yellow): spread from the rim's own features, the
// hole's features rise from its far side towards the rim in a plume,
// which drew a ghost of the rim over the smooth middle; spread from what
// TextureBesideLoneEdges keeps, with what it leaves out given back
// evenly, the hole is alike all over, and no smoother than the yellow.
TEST(SpreadTexture, ALoneRimAtTheHoleLeavesNoPlume) {
  const int w = 80, h = 80;
  Mask hole(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((x - 36) * (x - 36) + (y - 36) * (y - 36) <= 24 * 24) hole.Add({x, y, x + 1, y + 1});
  const auto noise = [](int x, int y) {
    const auto hash = static_cast<std::uint32_t>(x * 73856093u ^ y * 19349663u) * 2654435761u;
    return static_cast<int>((hash >> 24) % 3) - 1;
  };
  // The rim runs from the lower left to the right, beside the hole's lower
  // right quarter.
  const Bitmap picture = Painted(w, h, [&](int x, int y) {
    return y > 96 - x ? RGB(130, 10, 5) : RGB(245 + noise(x, y), 210, 30);
  });
  FillLevel level = LevelOf(picture, hole);
  KnownTexture(level, 16.0);
  // The smooth yellow's own features, away from the rim.
  int smooth = 0;
  for (int y = 2; y < 12; ++y)
    for (int x = 2; x < 30; ++x) smooth = std::max<int>(smooth, level.fineTexture[level.Index(x, y)]);
  FillLevel plain = level;
  SpreadTexture(plain);
  SpreadTexture(level, TextureBesideLoneEdges(level));
  const auto range = [&](const FillLevel& l) {
    int least = 255, most = 0;
    for (std::size_t i = 0; i < l.hole.size(); ++i)
      if (l.hole[i]) least = std::min<int>(least, l.fineTexture[i]), most = std::max<int>(most, l.fineTexture[i]);
    return most - least;
  };
  // The plume: the plain spread rises towards the rim, far above the
  // hole's far side.
  EXPECT_GT(plain.fineTexture[plain.Index(44, 46)], plain.fineTexture[plain.Index(24, 24)] + 20);
  EXPECT_GT(range(plain), 30);
  EXPECT_LE(range(level), 6);
  // As busy on the whole as the known pixels are (the rim's share given
  // back), not only as the yellow is.
  double known = 0, middle = level.fineTexture[level.Index(36, 36)];
  int count = 0;
  for (std::size_t i = 0; i < level.hole.size(); ++i)
    if (!level.hole[i]) known += level.fineTexture[i], ++count;
  known /= count;
  EXPECT_GT(middle, smooth + 0.6 * (known - smooth)) << "smooth " << smooth << ", known " << known;
  EXPECT_LT(middle, known + 6) << "known " << known;
}

TEST(SpreadTexture, ALevelWithNothingKnownStaysAsItIs) {
  FillLevel level(9, 7);
  std::fill(level.hole.begin(), level.hole.end(), std::uint8_t{1});
  level.fineTexture.assign(level.hole.size(), 0x31);
  const FillLevel before = level;
  SpreadTexture(level);
  EXPECT_EQ(level.fineTexture, before.fineTexture);
}

}  // namespace
}  // namespace fillfront
