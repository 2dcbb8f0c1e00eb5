#pragma once
#include <cstdint>
#include <vector>

#include "FillLevel.h"
#include "platform/Bitmap.h"

namespace fillfront {

// The rectangle [x0, x0 + width) x [y0, y0 + height) of the picture and of
// its hole mask (picture-sized, row after row, nonzero = hole).  Only the
// colours of pixels outside the hole are read.
FillLevel CropLevel(const Bitmap& picture, const std::vector<std::uint8_t>& hole, int x0, int y0,
                    int width, int height);

// The next coarser level: half the size, rounded up, without texture.  Each of its pixels
// covers 2 x 2 pixels of `fine` (fewer at the right and bottom border); it
// is in the hole when any of them is, otherwise its colour is their mean,
// each channel rounded to the nearest (halves up).  No hole pixel of `fine`
// is read.
FillLevel Downsample(const FillLevel& fine);

// Carries a coarser estimate up: every hole pixel of `fine` takes the
// colour and the texture feature of the `coarse` pixel that covers it.
// Known pixels stay.
void CarryUp(const FillLevel& coarse, FillLevel& fine);

}  // namespace fillfront
