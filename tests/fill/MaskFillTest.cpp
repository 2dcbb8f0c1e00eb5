/*
 * Checks the library's calls for filling a masked picture against FillPicture, the program's own
 * fill, which serves as the reference. One test passes raw bytes in several layouts through
 * FillHoles; others use FillMaskedPicture to check growing, progress and stopping. Failures arrive
 * as FillError with a code and a text, and a table of bad calls checks both. The comparisons are
 * exact, so they need the fill to give the same result each time for the same input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FillPictures.h"
#include "fill/MaskFill.h"
#include "fill/FillCommand.h"
#include "fill/PictureFill.h"
#include "fillfront/fill.h"
#include "marking/HoleMask.h"

namespace fillfront {
namespace {

using testing::Mask;
using testing::Textured;

constexpr int kW = 64;
constexpr int kH = 48;

// The picture as the library's callers hold it: R, G, B (and a fourth byte
// of noise where asked), rows `stride` bytes apart.
std::vector<std::uint8_t> Bytes(const Bitmap& b, int channels, std::size_t stride) {
  // Bytes that no pixel covers keep 0xAB, so padding between rows is never mistaken for zeros.
  // With 3 channels and a stride of 197, each row has 192 bytes of pixels and 5 of padding.
  std::vector<std::uint8_t> out(stride * b.Height(), 0xAB);
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      std::uint8_t* p = out.data() + y * stride + static_cast<std::size_t>(x) * channels;
      const TColor c = b.Pixel(x, y);
      p[0] = static_cast<std::uint8_t>(RedOf(c));
      p[1] = static_cast<std::uint8_t>(GreenOf(c));
      p[2] = static_cast<std::uint8_t>(BlueOf(c));
      // Wraps at 256, so x = 10, y = 0 gives 310 - 256 = 54. It varies from pixel to pixel, so a
      // fill that let the fourth byte count would be likely to differ from the expected one.
      if (channels == 4) p[3] = static_cast<std::uint8_t>(x * 31 + y);
    }
  return out;
}

class FillHolesTest : public ::testing::Test {
 protected:
  const Bitmap picture = Textured(kW, kH, 11);
  // The second piece touches the left and bottom edges, where patches cannot be centred on the
  // outermost pixels.
  const Mask mask = Mask(kW, kH).Add({20, 15, 34, 27}).Add({0, 40, 6, 48});
};

TEST_F(FillHolesTest, GivesTheFillOfThePictureWhateverItsLayout) {
  // What the program's own fill gives for the same hole.
  Bitmap expected;
  FillRecord record;
  ASSERT_EQ(FillPicture(picture, mask.bits, expected, record), FillOutcome::Filled);

  struct Layout {
    int channels;
    std::size_t stride;
  };
  // A stride of 0 means rows without padding. The three layouts therefore have rows of 192, 197
  // and 256 bytes.
  for (const Layout layout : {Layout{3, 0}, Layout{3, kW * 3 + 5}, Layout{4, 0}}) {
    // The buffer needs the real row length, while the call below still gets the 0, so that the
    // library has to work it out itself.
    const std::size_t stride = layout.stride != 0 ? layout.stride : std::size_t{kW} * layout.channels;
    const std::vector<std::uint8_t> bytes = Bytes(picture, layout.channels, stride);
    std::vector<std::uint8_t> maskBytes(mask.bits.size());
    // 200 is neither 1 nor 255, so the library must take it as hole without expecting a particular
    // value.
    for (std::size_t i = 0; i < maskBytes.size(); ++i) maskBytes[i] = mask.bits[i] ? 200 : 0;
    const Image out = FillHoles({bytes.data(), kW, kH, layout.channels, layout.stride},
                                {maskBytes.data(), kW, kH, 0});
    ASSERT_EQ(out.width, kW);
    ASSERT_EQ(out.height, kH);
    // The result is packed R, G, B even when the input had four channels or padding, so whole
    // buffers can be compared.
    EXPECT_EQ(out.rgb, Bytes(expected, 3, kW * 3)) << layout.channels << " " << layout.stride;
  }
}

TEST_F(FillHolesTest, GrowsTheHoleFirst) {
  std::vector<std::uint8_t> grown = mask.bits;
  GrowHole(grown, kW, kH, 2);
  Bitmap expected;
  FillRecord record;
  ASSERT_EQ(FillPicture(picture, grown, expected, record), FillOutcome::Filled);
  // The first setting is the growth in pixels; the result must match a fill of the hole grown by
  // hand.
  EXPECT_EQ(FillMaskedPicture(picture, mask.bits, FillSettings{2, 0}), expected);
}

TEST_F(FillHolesTest, TheObserverHearsARisingShareAndCanStop) {
  std::vector<double> heard;
  const Bitmap filled = FillMaskedPicture(picture, mask.bits, {}, [&](double share) {
    heard.push_back(share);
    return true;
  });
  // Fatal, because front and back on an empty vector are undefined.
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front(), 0.0);
  EXPECT_EQ(heard.back(), 1.0);
  // Equal neighbours are allowed: the share may stand still but not fall.
  for (std::size_t i = 1; i < heard.size(); ++i) EXPECT_GE(heard[i], heard[i - 1]);
  // Listening must not change the result.
  EXPECT_EQ(filled, FillMaskedPicture(picture, mask.bits));

  try {
    // Returning false at the first call asks for the stop, which arrives as an exception and not
    // as a half-filled picture.
    FillMaskedPicture(picture, mask.bits, {}, [](double) { return false; });
    ADD_FAILURE() << "not stopped";
  } catch (const FillError& e) {
    EXPECT_EQ(e.code(), FillErrorCode::Stopped);
  }
}

struct BadCall {
  const char* name;
  ImageRef picture;
  MaskRef mask;
  FillSettings settings;
  FillErrorCode code;
  const char* says;
};

std::ostream& operator<<(std::ostream& os, const BadCall& c) { return os << c.name; }

// The cases below keep raw pointers into these vectors, so they live at namespace scope. Four
// bytes a pixel is enough for the 3-channel cases too.
const std::vector<std::uint8_t> kPixels(kW * kH * 4, 90);
const std::vector<std::uint8_t> kNoHole(kW * kH, 0);
const std::vector<std::uint8_t> kAllHole(kW * kH, 1);

class BadCalls : public ::testing::TestWithParam<BadCall> {};

TEST_P(BadCalls, AreFillErrorsThatSayWhy) {
  const BadCall& c = GetParam();
  try {
    FillHoles(c.picture, c.mask, c.settings);
    ADD_FAILURE() << "filled";
  } catch (const FillError& e) {
    EXPECT_EQ(e.code(), c.code);
    EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
  }
}

// Several argument errors come with an empty mask, and GrowOutOfRange with a full one, yet
// InvalidArgument is expected: arguments are judged before the hole is. The values sit close to
// their limits, such as a growth of 1001 where 1000 is allowed and a mask one row short; the short
// stride gives 64 bytes where a row needs 192.
INSTANTIATE_TEST_SUITE_P(
    FillHoles, BadCalls,
    ::testing::Values(
        BadCall{"NoPixels", {nullptr, kW, kH}, {kNoHole.data(), kW, kH}, {},
                FillErrorCode::InvalidArgument, "no pixels"},
        BadCall{"TwoChannels", {kPixels.data(), kW, kH, 2}, {kNoHole.data(), kW, kH}, {},
                FillErrorCode::InvalidArgument, "3 or 4 bytes a pixel, not 2"},
        BadCall{"ShortStride", {kPixels.data(), kW, kH, 3, kW}, {kNoHole.data(), kW, kH}, {},
                FillErrorCode::InvalidArgument, "stride"},
        BadCall{"MaskOfAnotherSize", {kPixels.data(), kW, kH}, {kNoHole.data(), kW, kH - 1}, {},
                FillErrorCode::InvalidArgument, "The mask is 64 x 47 pixels, the picture 64 x 48"},
        BadCall{"GrowOutOfRange", {kPixels.data(), kW, kH}, {kAllHole.data(), kW, kH}, {1001, 0},
                FillErrorCode::InvalidArgument, "0 to 1000 pixels, not 1001"},
        BadCall{"EmptyMask", {kPixels.data(), kW, kH}, {kNoHole.data(), kW, kH}, {},
                FillErrorCode::NothingToFill, kNothingToFillMessage},
        BadCall{"MaskOverEverything", {kPixels.data(), kW, kH}, {kAllHole.data(), kW, kH}, {},
                FillErrorCode::NoSource, kNoSourcePatchMessage}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace fillfront
