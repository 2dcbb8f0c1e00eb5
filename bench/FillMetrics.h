#pragma once
// How close a filled picture comes to the untouched one, over the hole.
// Every measure reads only the hole's bounding box and a few pixels around
// it, so a small hole in a large picture costs little.
#include <cstdint>
#include <vector>

#include "platform/Bitmap.h"

namespace fillfront {

// hole: width x height bytes over the pictures' top-left, nonzero = filled.
struct HoleMask {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> in;
  bool At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height &&
           in[static_cast<std::size_t>(y) * width + x] != 0;
  }
};

// The smallest rectangle holding every hole pixel; right and bottom
// inclusive.  Empty (x1 < x0) for a hole without pixels.
struct HoleBox {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  bool Empty() const { return x1 < x0 || y1 < y0; }
  int Width() const { return x1 - x0 + 1; }
  int Height() const { return y1 - y0 + 1; }
};
HoleBox BoundsOf(const HoleMask& hole);
// The box grown by `margin` on every side, within a width x height picture.
HoleBox Grown(const HoleBox& box, int margin, int width, int height);

// How many pixels the hole has.
long long HolePixels(const HoleMask& hole);

// Peak signal-to-noise ratio in dB over the hole's pixels, R, G and B
// alike, peak 255; infinity for identical pixels.
double HolePsnr(const Bitmap& filled, const Bitmap& truth, const HoleMask& hole);

// Mean SSIM (Wang et al. 2004: 11 x 11 Gaussian window of sigma 1.5,
// K1 = 0.01, K2 = 0.03, on the luma 0.299 R + 0.587 G + 0.114 B) over the
// pixels of the hole's bounding box grown by `margin`.
double HoleSsim(const Bitmap& filled, const Bitmap& truth, const HoleMask& hole, int margin = 8);

// Mean gradient magnitude (central differences of the luma) inside the hole
// over that in the ring of pixels within `ring` (Chebyshev distance) of it:
// about 1 where the texture matches its surroundings, below for a blur,
// above for seams and blocks.
double TextureRatio(const Bitmap& filled, const HoleMask& hole, int ring = 8);

// The texture ratio over the hole's middle: the mean gradient of the hole
// pixels whose Euclidean distance to the nearest pixel outside the hole
// (within the picture) is above `share` of the deepest hole pixel's,
// against the same ring as TextureRatio's.  A smudge left by averaging
// lies there, where the known picture is farthest.
double CentreTexture(const Bitmap& filled, const HoleMask& hole, double share = 0.4, int ring = 8);

// How well the fill keeps the truth's edges: Canny edges (Canny.h: sigma
// 1.2, thresholds 40 and 100 on the luma) of both pictures; a truth edge
// pixel in the hole is found when the fill has an edge pixel within
// `reach` pixels (Euclidean) of it, and a fill edge pixel in the hole is
// right when the truth has one that near (in or out of the hole).  The F1
// score of the two shares: a blur loses the first, a jumble the second.
// 1 when neither picture has an edge in the hole, 0 when only one has.
struct EdgeScore {
  double recall = 1, precision = 1, f1 = 1;
  long long truthEdges = 0, fillEdges = 0;
  // Of those, the truth's found and the fill's right.
  long long found = 0, right = 0;
};
EdgeScore EdgeF1(const Bitmap& filled, const Bitmap& truth, const HoleMask& hole, int reach = 2);

// The edge F1 of many holes taken together: recall over all their truth
// edge pixels, precision over all their fill edge pixels.  The mean of
// the holes' own F1 weighs a hole whose truth has a dozen edge pixels as
// much as one with thousands, and such a hole's F1 jumps between 0 and 1
// when its one faint edge is found or not; here each hole weighs as many
// edge pixels as it has.  1 when no hole has an edge in either picture,
// 0 when only one picture has any.
double PooledEdgeF1(const std::vector<EdgeScore>& scores);

}  // namespace fillfront
