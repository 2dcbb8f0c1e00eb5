#pragma once
#include <array>

#include "grid/Grid.h"
#include "platform/Bitmap.h"
#include "platform/Colour.h"

namespace fillfront::batch {

inline constexpr const char* kNoConfidenceMapMessage = "No confidence map: open a picture first";

// The viridis colour map (van der Walt and Smith, as matplotlib publishes
// it): 256 sRGB colours from dark purple (#440154) through teal to yellow
// (#fde725), with lightness rising evenly.  Entry i is for the value i/255.
const std::array<TColor, 256>& ViridisTable();

// The colour of a confidence c: entry round(clamp(c, 0, 1) * 255) of the
// table.  A value that is not a number gets the colour of 0.
TColor ViridisColour(float c);

// One pixel per cell: pixel (x, y) has the colour of Grid(x, y).Confidence.
Bitmap ConfidenceHeatMap(const Grid& grid);

}  // namespace fillfront::batch
