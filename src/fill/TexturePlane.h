#pragma once
#include "FillLevel.h"
#include "platform/Bitmap.h"

namespace fillfront {

// The texture feature of every pixel within `r` (clipped to the level):
// the sum over the 5 x 5 pixels around it that lie in the level of
// |dI/dx| + |dI/dy| (central differences of the grey value, the level's
// border repeated), divided by 25 (so a pixel near the border counts
// fewer gradients), times `gain`, at most 255, in the level's texture
// plane; with `knownOnly`, of the pixels outside the hole only.  Within
// the hole the feature is voted like the colour, from the sources' features: a still blurred estimate of a
// busy region then keeps a busy feature, and lies far from smooth
// sources, which keeps votes from blurring texture away (after Newson et
// al., "Video inpainting of complex scenes", 2014).  Gain 0 clears it.
void SetTexture(FillLevel& level, Rect r, double gain, bool knownOnly = false);

}  // namespace fillfront
