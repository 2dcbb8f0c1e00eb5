/*
 * Tests the steps that turn a mask picture into a hole: choosing hole pixels by grey or alpha,
 * growing them by a radius, and finding the border and the enclosing box. Masks are flat byte
 * vectors, row after row, with nonzero for hole; FromText and ToText convert them to drawings so
 * that expectations and failures can be read as pictures. Growing is also compared with a slow
 * count over random masks.
 */
#include "marking/HoleMask.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace fillfront {
namespace {

// Masks drawn as text: '#' hole, '.' picture.
std::vector<std::uint8_t> FromText(const std::vector<std::string>& rows) {
  // The width is not stored, so the rows must be equally long and the caller passes the matching
  // width on.
  std::vector<std::uint8_t> m;
  for (const std::string& row : rows)
    for (const char c : row) m.push_back(c == '#' ? 1 : 0);
  return m;
}

// The width must divide the size of the mask, or the last row would read past its end.
std::vector<std::string> ToText(const std::vector<std::uint8_t>& m, int width) {
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < m.size(); i += static_cast<std::size_t>(width)) {
    std::string row;
    for (int x = 0; x < width; ++x) row += m[i + static_cast<std::size_t>(x)] ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

struct MaskPixel {
  const char* name;
  TColor colour;
  int alpha;  // -1: the picture has no alpha channel
  // Whether the second pixel is transparent, which makes the alpha channel count for the whole
  // picture.
  bool usedAlphaElsewhere;
  bool hole;
};

// Lets GoogleTest print the case by its name.
std::ostream& operator<<(std::ostream& os, const MaskPixel& p) { return os << p.name; }

class MaskPixels : public ::testing::TestWithParam<MaskPixel> {};

// The first pixel of a 2 x 1 mask picture is the one asked about; the
// second is opaque black, or transparent when alpha is used elsewhere.
TEST_P(MaskPixels, AreHoleByGreyOrByAlpha) {
  const MaskPixel& p = GetParam();
  Bitmap colours(2, 1, kBlack);
  colours.SetPixel(0, 0, p.colour);
  std::vector<std::uint8_t> alpha;
  // With -1 the vector stays empty, which is how a picture without alpha is passed.
  if (p.alpha >= 0)
    alpha = {static_cast<std::uint8_t>(p.alpha),
             static_cast<std::uint8_t>(p.usedAlphaElsewhere ? 0 : 255)};
  EXPECT_EQ(HoleFromMaskPicture(colours, alpha)[0], p.hole ? 1 : 0);
}

// Once some pixel is transparent, alpha alone decides and grey is ignored: white with alpha 128 is
// picture, black with alpha 0 is hole. If all alpha is 255, grey decides again, with the limit
// between 127 and 128.
INSTANTIATE_TEST_SUITE_P(
    HoleMask, MaskPixels,
    ::testing::Values(MaskPixel{"White", kWhite, -1, false, true},
                      MaskPixel{"Black", kBlack, -1, false, false},
                      MaskPixel{"Grey128", RGB(128, 128, 128), -1, false, true},
                      MaskPixel{"Grey127", RGB(127, 127, 127), -1, false, false},
                      // 0.299 * 255 = 76: pure red is dark; pure green (150) light.
                      MaskPixel{"Red", RGB(255, 0, 0), -1, false, false},
                      MaskPixel{"Green", RGB(0, 255, 0), -1, false, true},
                      MaskPixel{"OpaqueAlphaGoesByGrey", kWhite, 255, false, true},
                      MaskPixel{"TransparentIsHole", kBlack, 0, true, true},
                      MaskPixel{"Alpha127IsHole", kWhite, 127, true, true},
                      MaskPixel{"Alpha128IsPicture", kWhite, 128, true, false},
                      MaskPixel{"OpaqueWhiteBesideTransparent", kWhite, 255, true, false}),
    [](const auto& row) { return std::string(row.param.name); });

// Every pixel within the radius of a hole pixel, counted one by one.
std::vector<std::uint8_t> GrownByHand(const std::vector<std::uint8_t>& hole, int w, int h, int r) {
  // Written to a separate mask, so that pixels just added do not grow in turn.
  std::vector<std::uint8_t> out(hole.size(), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int v = 0; v < h && !out[static_cast<std::size_t>(y) * w + x]; ++v)
        for (int u = 0; u < w; ++u)
          if (hole[static_cast<std::size_t>(v) * w + u] &&
              (u - x) * (u - x) + (v - y) * (v - y) <= r * r) {
            // One hole pixel in reach is enough: the break leaves the inner loop, and the
            // condition on out ends the loop over v.
            out[static_cast<std::size_t>(y) * w + x] = 1;
            break;
          }
  return out;
}

TEST(GrowHole, IsTheDiscAroundEveryHolePixel) {
  std::mt19937 random(5);
  for (int trial = 0; trial < 60; ++trial) {
    const int w = 1 + static_cast<int>(random() % 23);
    const int h = 1 + static_cast<int>(random() % 17);
    // Radius 0 is included and must leave the mask unchanged.
    const int r = static_cast<int>(random() % 7);
    std::vector<std::uint8_t> hole(static_cast<std::size_t>(w) * h, 0);
    // Zero pixels gives an empty mask, which must stay empty; the same pixel may also be drawn
    // twice.
    const int pixels = static_cast<int>(random() % 4);
    for (int i = 0; i < pixels; ++i) hole[random() % hole.size()] = 1;
    // Computed first, because GrowHole changes the mask in place.
    const std::vector<std::uint8_t> expected = GrownByHand(hole, w, h, r);
    GrowHole(hole, w, h, r);
    ASSERT_EQ(ToText(hole, w), ToText(expected, w)) << w << " x " << h << ", radius " << r;
  }
}

TEST(GrowHole, ADiscOfRadiusTwo) {
  std::vector<std::uint8_t> hole = FromText({".......", ".......", ".......", "...#...",
                                             ".......", ".......", "......."});
  GrowHole(hole, 7, 7, 2);
  // The limit is inclusive: offset (2, 0) has squared distance 4 and belongs to the disc, (1, 1)
  // has 2 and does too, (2, 1) has 5 and does not.
  EXPECT_EQ(ToText(hole, 7), (std::vector<std::string>{".......", "...#...", "..###..",
                                                       ".#####.", "..###..", "...#...",
                                                       "......."}));
}

TEST(HoleBorder, IsTheHolesPixelsBesideKnownPictureNotBesideTheEdge) {
  const std::vector<std::uint8_t> hole = FromText({"####....",
                                                   "####..#.",
                                                   "####....",
                                                   "........"});
  // The block touches the top and left edges, and its pixels there are no border unless known
  // picture lies beside them. The lone pixel is its own border.
  EXPECT_EQ(ToText(HoleBorder(hole, 8, 4), 8), (std::vector<std::string>{"...#....",
                                                                          "...#..#.",
                                                                          "####....",
                                                                          "........"}));
  // Right and bottom are exclusive: the hole covers x 0 to 6 and y 0 to 2, the lone pixel at x = 6
  // included.
  EXPECT_EQ(HoleBoxOf(hole, 8, 4), (Rect{0, 0, 7, 3}));
  // Without a hole pixel the box is empty.
  EXPECT_TRUE(HoleBoxOf(FromText({"...", "..."}), 3, 2).Empty());
}

}  // namespace
}  // namespace fillfront
