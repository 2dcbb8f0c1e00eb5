#pragma once
#include <cstdint>
#include <vector>

#include "Bitmap.h"

namespace fillfront {

// The orientation tag of an EXIF block (TIFF header first, then IFD0):
// 1 upright, 2 mirrored, 3 upside down, 4 mirrored upside down, 5 to 8 the
// same on their side (6: turn a quarter clockwise to show it upright, 8: a
// quarter anticlockwise).  1 when the block holds no valid tag.  Reads only
// within the block.
int ExifOrientation(const std::vector<std::uint8_t>& exif);

// Sets the orientation tag, where there is one, to 1 (upright), leaving
// every other byte of the block as it was.
void SetExifUpright(std::vector<std::uint8_t>& exif);

// The picture turned upright from how a file with this orientation stores
// it: sides swap for 5 to 8.  `alpha`, when not empty, is turned alike.
Bitmap TurnUpright(const Bitmap& stored, int orientation);
std::vector<std::uint8_t> TurnUpright(const std::vector<std::uint8_t>& alpha, int width,
                                      int height, int orientation);

}  // namespace fillfront
