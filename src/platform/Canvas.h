#pragma once
#include <cstdint>

#include "Bitmap.h"
#include "Colour.h"

namespace fillfront {

struct Pen {
  int Width = 1;
  TColor Color = kBlack;
};

// Drawing on one bitmap: pixel access, a pen with a position, and a solid
// brush for FillRect.  The canvas remembers the rectangle that its writes
// changed, so a view can repaint only that.
class Canvas {
 public:
  explicit Canvas(Bitmap& bitmap) : bitmap_(&bitmap) {}

  Pen pen;
  TColor BrushColor = kWhite;

  Bitmap& GetBitmap() { return *bitmap_; }
  const Bitmap& GetBitmap() const { return *bitmap_; }

  TColor Pixel(std::int64_t x, std::int64_t y) const { return bitmap_->Pixel(x, y); }
  void SetPixel(std::int64_t x, std::int64_t y, TColor c);

  Point PenPos() const { return penPos_; }
  void MoveTo(std::int32_t x, std::int32_t y) { penPos_ = {x, y}; }

  // Paints, in the pen colour, a one-pixel-wide 8-connected line from the
  // pen position towards (x, y): the start pixel is painted and the end
  // pixel is not.  Pixels outside the bitmap are skipped without being
  // visited, so a line towards a far-away point costs only the pixels it
  // paints.  The pen position becomes (x, y).
  //
  // Step i (0 <= i < n, n the larger of |dx| and |dy|) moves i along the
  // major axis and round(i * |dminor| / n) along the minor one, halves
  // rounding away from the start.
  void LineTo(std::int32_t x, std::int32_t y);

  // Fills the rectangle, clipped to the bitmap, with the brush colour.
  void FillRect(const Rect& r);

  // The rectangle changed since the last call, and forget it.
  Rect TakeChangedRect();
  // Marks the whole bitmap as changed (after a pass that wrote rows directly).
  void MarkAllChanged();

 private:
  void Touch(const Rect& r) { changed_ = Union(changed_, r); }

  Bitmap* bitmap_;
  Point penPos_;
  Rect changed_;
};

}  // namespace fillfront
