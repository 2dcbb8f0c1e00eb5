#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Colour.h"

namespace fillfront {

// A hole given as a mask picture rather than drawn: which pixels it marks,
// grown, its box and its border.  Masks are width x height, row after row,
// 1 = hole, 0 = known picture.

// The hole that a mask picture marks.  Where the picture has an alpha
// channel that is used (some pixel not fully opaque), the hole is what is
// transparent: alpha below 128.  Otherwise it is what is light: a grey
// (0.299 R + 0.587 G + 0.114 B, rounded) of 128 or more, so white is hole
// and black is picture.  `alpha` is empty or holds one value per pixel.
std::vector<std::uint8_t> HoleFromMaskPicture(const Bitmap& colours,
                                              const std::vector<std::uint8_t>& alpha);

// Reads a mask picture file (PhotoFiles.h) that must be width x height and
// gives the hole it marks.  A file of another size is refused with a
// message that gives both sizes; one that cannot be read, as the readers
// refuse it.
std::vector<std::uint8_t> ReadMaskHole(const std::string& path, int width, int height,
                                       std::uint64_t maxPixels);

// Grows the hole by `radius` pixels: every pixel within that Euclidean
// distance of a hole pixel joins it (a disc around each).  Exact, and in
// time that follows the hole's box grown by the radius; radius 0 leaves the
// hole as it is.
void GrowHole(std::vector<std::uint8_t>& hole, int width, int height, int radius);

// The smallest box that holds every hole pixel; empty when there are none.
Rect HoleBoxOf(const std::vector<std::uint8_t>& hole, int width, int height);

// The hole's border: its pixels that touch a known pixel of the picture on
// one of their four sides (the picture's edge is no known pixel).
std::vector<std::uint8_t> HoleBorder(const std::vector<std::uint8_t>& hole, int width, int height);

}  // namespace fillfront
