/*
 * Joins rectangles into bounding boxes and allocates bitmap pixels, reporting failed allocation as
 * EOutOfMemory.
 */
#include "Bitmap.h"

#include <new>

#include "Exceptions.h"

namespace fillfront {

Rect Union(const Rect& a, const Rect& b) {
  // An empty rectangle's coordinates must not stretch the box.
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
          a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}

Bitmap::Bitmap(int width, int height, TColor fill) {
  // A zero or negative side leaves the bitmap 0 x 0.
  if (width <= 0 || height <= 0) return;
  try {
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  } catch (const std::length_error&) {
    // The count exceeds what a vector can hold.
    throw EOutOfMemory();
  }
  width_ = width;
  height_ = height;
}

}  // namespace fillfront
