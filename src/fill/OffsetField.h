#pragma once
#include <optional>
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
  // Where the level's hole started as a lattice's copy (LatticeStart.h):
  // its period, at this level's scale.
  std::optional<Point> lattice;

  OffsetField() = default;
  OffsetField(int w, int h)
      : width(w), height(h), offset(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {}
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * width + x; }
  Point At(int x, int y) const { return offset[Index(x, y)]; }
};

// The field of a level twice as wide and high as `coarser`'s (width x
// height): every pixel takes the offset of the coarser pixel over it,
// doubled, as PatchSearch::SeedFrom seeds a search.
inline OffsetField DoubledField(const OffsetField& coarser, int width, int height) {
  OffsetField field(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (x / 2 < coarser.width && y / 2 < coarser.height) {
        const Point o = coarser.At(x / 2, y / 2);
        field.offset[field.Index(x, y)] = Point{2 * o.x, 2 * o.y};
      }
  return field;
}

}  // namespace fillfront
