/*
 * Paints pixels, lines and filled rectangles on a bitmap, clipping each to its bounds. A line is
 * first cut down to the steps that land on the bitmap, by binary search along the major and then
 * the minor axis, and just those steps are painted. Each painting method merges what it covered
 * into one shared changed rectangle, which TakeChangedRect reads and empties.
 */
#include "Canvas.h"

#include <algorithm>
#include <cstdlib>

namespace fillfront {

void Canvas::SetPixel(std::int64_t x, std::int64_t y, TColor c) {
  if (!bitmap_->Contains(x, y)) return;
  bitmap_->SetPixel(x, y, c);
  const auto xi = static_cast<std::int32_t>(x);
  const auto yi = static_cast<std::int32_t>(y);
  Touch({xi, yi, xi + 1, yi + 1});
}

namespace {

__extension__ using Int128 = __int128;

// Minor-axis offset (in steps of one, always >= 0) at step i.
std::int64_t MinorAt(std::int64_t i, std::int64_t dminor, std::int64_t n) {
  // Adding n before dividing by 2n rounds to the nearest step: with n = 5 and dminor = 2, steps 0
  // to 4 give 0, 0, 1, 1, 2. Both i and dminor can come near 2^32, so the doubled product needs
  // more than 64 bits.
  const Int128 num = static_cast<Int128>(2) * i * dminor + n;
  return static_cast<std::int64_t>(num / (2 * static_cast<Int128>(n)));
}

// The steps i in [lo, hi) whose coordinate start + sign * f(i) lies in
// [0, limit), where f is non-decreasing.  Narrows [lo, hi) by binary search.
template <typename F>
void ClipSteps(std::int64_t& lo, std::int64_t& hi, std::int64_t start, int sign,
               std::int64_t limit, F f) {
  auto inside = [&](std::int64_t i) {
    const std::int64_t c = start + sign * f(i);
    return c >= 0 && c < limit;
  };
  auto beforeRange = [&](std::int64_t i) {  // true while the coordinate has not yet entered
    const std::int64_t c = start + sign * f(i);
    return sign > 0 ? c < 0 : c >= limit;
  };
  // First step that is not before the range.
  std::int64_t a = lo, b = hi;
  // With start -3, sign 1, limit 4 and f(i) = i, the steps [0, 10) narrow to [3, 7).
  while (a < b) {
    const std::int64_t m = a + (b - a) / 2;
    if (beforeRange(m)) a = m + 1; else b = m;
  }
  lo = a;
  // First step from lo on that is past the range.
  a = lo;
  b = hi;
  // Searching from the new lo matters: from there on, inside holds for a run of steps and then
  // fails for good. If it fails at once, hi equals lo and the range is empty.
  while (a < b) {
    const std::int64_t m = a + (b - a) / 2;
    if (inside(m)) a = m + 1; else b = m;
  }
  hi = a;
}

}  // namespace

void Canvas::LineTo(std::int32_t x, std::int32_t y) {
  const std::int64_t x0 = penPos_.x, y0 = penPos_.y;
  penPos_ = {x, y};
  const std::int64_t dx = static_cast<std::int64_t>(x) - x0;
  const std::int64_t dy = static_cast<std::int64_t>(y) - y0;
  const std::int64_t adx = std::llabs(dx), ady = std::llabs(dy);
  const std::int64_t n = std::max(adx, ady);
  if (n == 0) return;
  const int sx = dx < 0 ? -1 : 1;
  const int sy = dy < 0 ? -1 : 1;
  const bool xMajor = adx >= ady;
  const std::int64_t dminor = xMajor ? ady : adx;

  auto majorOffset = [](std::int64_t i) { return i; };
  auto minorOffset = [&](std::int64_t i) { return MinorAt(i, dminor, n); };

  std::int64_t lo = 0, hi = n;
  const std::int64_t w = bitmap_->Width(), h = bitmap_->Height();
  if (xMajor) {
    ClipSteps(lo, hi, x0, sx, w, majorOffset);
    if (lo < hi) ClipSteps(lo, hi, y0, sy, h, minorOffset);
  } else {
    ClipSteps(lo, hi, y0, sy, h, majorOffset);
    if (lo < hi) ClipSteps(lo, hi, x0, sx, w, minorOffset);
  }
  if (lo >= hi) return;

  // At least one step remains here, so these extremes are replaced in the first pass.
  std::int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
  for (std::int64_t i = lo; i < hi; ++i) {
    const std::int64_t minor = MinorAt(i, dminor, n);
    const std::int64_t px = xMajor ? x0 + sx * i : x0 + sx * minor;
    const std::int64_t py = xMajor ? y0 + sy * minor : y0 + sy * i;
    bitmap_->SetPixel(px, py, pen.Color);
    minX = std::min(minX, px);
    maxX = std::max(maxX, px);
    minY = std::min(minY, py);
    maxY = std::max(maxY, py);
  }
  // Painted pixels lie on the bitmap, so the casts lose nothing; the 1 makes right and bottom
  // exclusive.
  Touch({static_cast<std::int32_t>(minX), static_cast<std::int32_t>(minY),
         static_cast<std::int32_t>(maxX + 1), static_cast<std::int32_t>(maxY + 1)});
}

void Canvas::FillRect(const Rect& r) {
  const std::int32_t left = std::max(r.left, 0);
  const std::int32_t top = std::max(r.top, 0);
  const std::int32_t right = std::min(r.right, bitmap_->Width());
  const std::int32_t bottom = std::min(r.bottom, bitmap_->Height());
  // Without this, an inverted rectangle would hand std::fill a reversed range.
  if (right <= left || bottom <= top) return;
  for (std::int32_t y = top; y < bottom; ++y) {
    TColor* row = bitmap_->Row(y);
    std::fill(row + left, row + right, BrushColor);
  }
  Touch({left, top, right, bottom});
}

Rect Canvas::TakeChangedRect() {
  const Rect r = changed_;
  changed_ = {};
  return r;
}

void Canvas::MarkAllChanged() { Touch({0, 0, bitmap_->Width(), bitmap_->Height()}); }

}  // namespace fillfront
