#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "batch/ConfidenceHeatMap.h"

namespace fillfront::batch {
namespace {

TColor Hex(std::uint32_t rgb) {
  return RGB(static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF),
             static_cast<int>(rgb & 0xFF));
}

struct ColourCase {
  float value;
  std::uint32_t rgb;  // 0xRRGGBB
  friend std::ostream& operator<<(std::ostream& os, const ColourCase& c) { return os << c.value; }
};

class ViridisColourOf : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ViridisColourOf, IsThePublishedColour) {
  EXPECT_EQ(ViridisColour(GetParam().value), Hex(GetParam().rgb)) << GetParam().value;
}

constexpr float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(Ends, ViridisColourOf,
                         ::testing::Values(ColourCase{0.0f, 0x440154}, ColourCase{1.0f, 0xfde725},
                                           ColourCase{-0.0f, 0x440154}));

// The colour map's well-known quarter and middle colours (entries 64 and 128).
INSTANTIATE_TEST_SUITE_P(Inside, ViridisColourOf,
                         ::testing::Values(ColourCase{0.25f, 0x3b528b},
                                           ColourCase{0.5f, 0x21918c}));

// Out of range: clamped; not a number: the colour of 0.
INSTANTIATE_TEST_SUITE_P(Clamped, ViridisColourOf,
                         ::testing::Values(ColourCase{-0.5f, 0x440154}, ColourCase{-kInf, 0x440154},
                                           ColourCase{1.5f, 0xfde725}, ColourCase{kInf, 0xfde725},
                                           ColourCase{std::numeric_limits<float>::quiet_NaN(),
                                                      0x440154}));

// Rounded to the nearest of the 256 entries: just below and above the
// halfway point between entries 0 and 1, and between 254 and 255.
INSTANTIATE_TEST_SUITE_P(NearestEntry, ViridisColourOf,
                         ::testing::Values(ColourCase{0.49f / 255.0f, 0x440154},
                                           ColourCase{0.51f / 255.0f, 0x440256},
                                           ColourCase{254.49f / 255.0f, 0xfbe723},
                                           ColourCase{254.51f / 255.0f, 0xfde725}));

// CIE L* of an sRGB colour.
double Lightness(TColor c) {
  auto linear = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  const double y =
      0.2126 * linear(RedOf(c)) + 0.7152 * linear(GreenOf(c)) + 0.0722 * linear(BlueOf(c));
  const double f = y > 216.0 / 24389.0 ? std::cbrt(y) : (24389.0 / 27.0 * y + 16.0) / 116.0;
  return 116.0 * f - 16.0;
}

// A mistyped entry shows up as a jump in a channel or in lightness: the
// published map changes each channel by at most 3 between neighbours and
// its lightness rises throughout (rounding to 8 bits may dip it by a few
// hundredths).
TEST(ViridisTableShape, IsSmoothAndRisesInLightness) {
  const auto& table = ViridisTable();
  for (std::size_t i = 1; i < table.size(); ++i) {
    EXPECT_LE(std::abs(RedOf(table[i]) - RedOf(table[i - 1])), 3) << i;
    EXPECT_LE(std::abs(GreenOf(table[i]) - GreenOf(table[i - 1])), 3) << i;
    EXPECT_LE(std::abs(BlueOf(table[i]) - BlueOf(table[i - 1])), 3) << i;
    const double rise = Lightness(table[i]) - Lightness(table[i - 1]);
    EXPECT_GT(rise, -0.1) << i;
    EXPECT_LT(rise, 1.0) << i;
  }
  EXPECT_LT(Lightness(table.front()), 20.0);
  EXPECT_GT(Lightness(table.back()), 85.0);
}

TEST(ConfidenceHeatMap, HasOnePixelPerCellInGridOrder) {
  auto grid = Grid::Build(3, 2);
  (*grid)(2, 0).Confidence = 1.0f;
  (*grid)(0, 1).Confidence = 0.5f;
  const Bitmap map = ConfidenceHeatMap(*grid);
  ASSERT_EQ(map.Width(), 3);
  ASSERT_EQ(map.Height(), 2);
  const TColor zero = Hex(0x440154);
  EXPECT_EQ(map.Pixel(0, 0), zero);
  EXPECT_EQ(map.Pixel(1, 0), zero);
  EXPECT_EQ(map.Pixel(2, 0), Hex(0xfde725));
  EXPECT_EQ(map.Pixel(0, 1), Hex(0x21918c));
  EXPECT_EQ(map.Pixel(1, 1), zero);
  EXPECT_EQ(map.Pixel(2, 1), zero);
}

}  // namespace
}  // namespace fillfront::batch
