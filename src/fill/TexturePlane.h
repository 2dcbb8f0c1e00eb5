#pragma once
#include "FillLevel.h"
#include "platform/Bitmap.h"

namespace fillfront {

// The texture feature of every pixel within `r` (clipped to the level):
// the sum over the 5 x 5 pixels around it that lie in the level of
// |dI/dx| + |dI/dy| (central differences of the grey value, the level's
// border repeated), divided by 25 (so a pixel near the border counts
// fewer gradients), times `gain`, at most 255, in the level's texture
// plane (plus the level's fineTexture where it has one, again at most
// 255); with `knownOnly`, of the pixels outside the hole only.  Within
// the hole the feature is voted like the colour, from the sources' features: a still blurred estimate of a
// busy region then keeps a busy feature, and lies far from smooth
// sources, which keeps votes from blurring texture away (after Newson et
// al., "Video inpainting of complex scenes", 2014).  Gain 0 clears it.
void SetTexture(FillLevel& level, Rect r, double gain, bool knownOnly = false);

// The grey the texture feature is taken from, eight times over: 2 R + 5 G
// + B.
inline int EightGrey(TColor c) { return 2 * RedOf(c) + 5 * GreenOf(c) + BlueOf(c); }

// The finest level's texture at every level.  A level's own gradients
// miss a grain finer than its pixels, so a sharp region and a blurred one
// look alike there, and a fill could take its texture from either.  These
// set a level's fineTexture plane (allocating it), which SetTexture then
// adds to the level's own feature:
// - KnownTexture gives each known pixel of the finest level the feature
//   SetTexture would give it, but from known pixels only (a difference is
//   taken where both of its pixels are known, the window's mean over the
//   differences it holds), without reading the hole at all; 0 to the
//   hole's pixels, and 0 to all with gain 0;
// - CarryTextureDown gives each known pixel of the next coarser level the
//   mean of the fine features of the 2 x 2 pixels it covers;
// - SpreadTexture gives each hole pixel of a level a fine feature spread
//   smoothly from the known pixels around the hole (pushed down a pyramid
//   of means of the known features, pulled back up bilinearly): what the
//   hole's surroundings say about how busy it is, before any source is
//   chosen.  Nothing changes where the level has no known pixel.
void KnownTexture(FillLevel& finest, double gain);
void CarryTextureDown(const FillLevel& fine, FillLevel& coarse);
void SpreadTexture(FillLevel& level);

// How busy the level is around each pixel outside `hole`, as a texture
// rather than as an edge: the median, over the pixels within 4 of it
// (a 9 x 9 window cut to the level) that have one, of |dI/dx| + |dI/dy|
// (central differences of the grey, only between pixels outside the hole;
// the one pair twice where the other reaches into it), at most 255.  A
// lone edge or line in a smooth region covers less than half of any
// window and leaves it 0; a grain, blurred or sharp, is as busy all over.
// 0 in the hole, which is never read.
std::vector<std::uint8_t> KnownBusyness(const FillLevel& level, const std::vector<std::uint8_t>& hole);

}  // namespace fillfront
