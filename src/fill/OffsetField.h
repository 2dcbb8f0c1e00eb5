#pragma once
#include <vector>

#include "platform/Bitmap.h"

namespace fillfront {

// The handoff from one stage of the coarse-to-fine fill to the next: for
// each pixel of a level, the offset from the patch centred there to the
// source patch it takes its values from (dx, dy); (0, 0) where it has
// none (a patch is never its own source: a source patch holds no hole
// pixel, and a patch that needs one holds some).
struct OffsetField {
  int width = 0;
  int height = 0;
  std::vector<Point> offset;  // row after row
  // The offsets by which the level repeats itself (RepeatOffsets.h), at
  // this level's scale: handed on with the field, doubled at each finer
  // level.
  std::vector<Point> repeats;

  OffsetField() = default;
  OffsetField(int w, int h)
      : width(w), height(h), offset(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {}
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * width + x; }
  Point At(int x, int y) const { return offset[Index(x, y)]; }
};

}  // namespace fillfront
