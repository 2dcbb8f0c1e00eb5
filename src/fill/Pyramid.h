#pragma once
#include <cstdint>
#include <vector>

#include "platform/Bitmap.h"

namespace fillfront {

// One level of the coarse-to-fine fill: colours and hole over width x
// height, row after row.  Colours are 0xTTBBGGRR: R, G, B as in a Bitmap,
// and in the top byte a texture feature (SetTexture), so that patch
// distances weigh how busy a patch is beside its colours.  The row buffer
// reaches kLevelPadding pixels past the last pixel, so that a patch row may
// be read a few pixels wide.  A hole pixel's colour is the fill's current
// estimate of it (black before there is one).
struct FillLevel {
  int width = 0;
  int height = 0;
  std::vector<TColor> colours;
  std::vector<std::uint8_t> hole;  // 1 = in the hole

  FillLevel() = default;
  FillLevel(int w, int h);
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * width + x; }
  TColor* Row(int y) { return colours.data() + Index(0, y); }
  const TColor* Row(int y) const { return colours.data() + Index(0, y); }
};

inline constexpr int kLevelPadding = 8;

// The rectangle [x0, x0 + width) x [y0, y0 + height) of the picture and of
// its hole mask (picture-sized, row after row, nonzero = hole).  Only the
// colours of pixels outside the hole are read.
FillLevel CropLevel(const Bitmap& picture, const std::vector<std::uint8_t>& hole, int x0, int y0,
                    int width, int height);

// The next coarser level: half the size, rounded up.  Each of its pixels
// covers 2 x 2 pixels of `fine` (fewer at the right and bottom border); it
// is in the hole when any of them is, otherwise its colour is their mean,
// each channel rounded to the nearest (halves up).  No hole pixel of `fine`
// is read.
FillLevel Downsample(const FillLevel& fine);

// Carries a coarser estimate up: every hole pixel of `fine` takes the
// colour of the `coarse` pixel that covers it.  Known pixels stay.
void CarryUp(const FillLevel& coarse, FillLevel& fine);

// The texture feature of every pixel within `r` (clipped to the level):
// the sum over the 5 x 5 pixels around it that lie in the level of
// |dI/dx| + |dI/dy| (central differences of the grey value, the level's
// border repeated), divided by 25 (so a pixel near the border counts
// fewer gradients), times
// `gain`, at most 255, in the colour's top byte; with `knownOnly`, of the
// pixels outside the hole only.  Within the hole the feature is voted like
// the colour, from the sources' features: a still blurred estimate of a
// busy region then keeps a busy feature, and lies far from smooth
// sources, which keeps votes from blurring texture away (after Newson et
// al., "Video inpainting of complex scenes", 2014).  Gain 0 clears it.
void SetTexture(FillLevel& level, Rect r, double gain, bool knownOnly = false);

// The colour without the feature.
constexpr TColor ColourOnly(TColor c) { return c & 0x00FFFFFFu; }

}  // namespace fillfront
