#pragma once
#include "FillLevel.h"
#include "platform/Bitmap.h"

namespace fillfront {

class RowWorkers;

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
//   hole's pixels, and 0 to all with gain 0 (with `workers`, rows at
//   once, the same values);
// - CarryTextureDown gives each known pixel of the next coarser level the
//   mean of the fine features of the 2 x 2 pixels it covers;
// - SpreadTexture gives each hole pixel of a level a fine feature spread
//   smoothly from the known pixels around the hole (pushed down a pyramid
//   of means of the known features, pulled back up bilinearly): what the
//   hole's surroundings say about how busy it is, before any source is
//   chosen.  Nothing changes where the level has no known pixel.
void KnownTexture(FillLevel& finest, double gain, RowWorkers* workers = nullptr);
void CarryTextureDown(const FillLevel& fine, FillLevel& coarse);
void SpreadTexture(FillLevel& level);

// What the hole's fine features are spread from, in place of the known
// pixels' own.  A lone step edge (a petal's rim against a smooth yellow)
// gives the pixels along it a feature ten or twenty times their
// surroundings', which, spread smoothly, reached far into a large hole as
// a plume; the search then took its sources from beside the edge and drew
// a faint ghost of it over the smooth middle.  A grain, a meadow's blades
// or the stripes of a pattern are busy over an area, their gradients
// pointing every way; a lone step edge's all point one way.  So
// TextureBesideLoneEdges gives each known pixel of `finest` its fine
// feature (fineTexture) times (kLoneEdgeAt - R) / (kLoneEdgeAt -
// kLoneEdgeFrom), within 0 and 1, where R is the length of the sum of
// the gradients (central differences of the grey, between known pixels
// only) over the pixels within kLoneEdgeReach of it (a square cut to the
// level) over the sum of their lengths: near 1 beside a lone edge, well
// under kLoneEdgeFrom in a grain, noise or blades, which keep their
// feature whole.  0 in the hole, whose colours are never read.
// CarriedDown takes such a plane a level coarser as CarryTextureDown
// takes the fine features.  SpreadTexture with `from` (one value per
// pixel of its level) spreads the hole's features from those values, and
// adds to every hole pixel alike the mean over the known pixels of what
// they lack of their own features: the hole as busy on the whole as its
// surroundings, with no plume in an edge's wake.  With `workers`, bands
// of rows at once, the same values.
inline constexpr int kLoneEdgeReach = 15;
inline constexpr double kLoneEdgeFrom = 0.7;
inline constexpr double kLoneEdgeAt = 0.95;
std::vector<std::uint8_t> TextureBesideLoneEdges(const FillLevel& finest, RowWorkers* workers = nullptr);
std::vector<std::uint8_t> CarriedDown(const std::vector<std::uint8_t>& plane, const FillLevel& fine,
                                      const FillLevel& coarse);
void SpreadTexture(FillLevel& level, const std::vector<std::uint8_t>& from);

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
