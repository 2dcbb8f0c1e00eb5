#include "TexturePlane.h"

#include <algorithm>
#include <cstdlib>

namespace fillfront {

void SetTexture(FillLevel& level, Rect r, double gain, bool knownOnly) {
  const int w = level.width, h = level.height;
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, w);
  r.bottom = std::min(r.bottom, h);
  if (r.Empty()) return;
  if (gain <= 0) {
    for (int y = r.top; y < r.bottom; ++y)
      std::fill_n(level.texture.data() + level.Index(r.left, y), r.right - r.left, std::uint8_t{0});
    return;
  }
  constexpr int kReach = 2;
  // Gradient sums over the rectangle grown by the window's reach.
  const int x0 = std::max(0, r.left - kReach), x1 = std::min(w, r.right + kReach);
  const int y0 = std::max(0, r.top - kReach), y1 = std::min(h, r.bottom + kReach);
  const int gw = x1 - x0, gh = y1 - y0;
  // Eight times the grey value, over the gradients' rectangle and one pixel
  // around it, where the level's border pixels stand for those past it.
  const int sw = gw + 2;
  std::vector<int> grey(static_cast<std::size_t>(sw) * (gh + 2));
  for (int j = 0; j < gh + 2; ++j) {
    const TColor* row = level.Row(std::clamp(y0 - 1 + j, 0, h - 1));
    int* out = grey.data() + static_cast<std::size_t>(j) * sw;
    for (int i = 0; i < sw; ++i) {
      const TColor c = row[std::clamp(x0 - 1 + i, 0, w - 1)];
      out[i] = 2 * RedOf(c) + 5 * GreenOf(c) + BlueOf(c);
    }
  }
  std::vector<int> gradient(static_cast<std::size_t>(gw) * gh);
  for (int j = 0; j < gh; ++j) {
    const int* above = grey.data() + static_cast<std::size_t>(j) * sw + 1;
    const int* at = above + sw;
    const int* below = at + sw;
    int* out = gradient.data() + static_cast<std::size_t>(j) * gw;
    for (int i = 0; i < gw; ++i) out[i] = std::abs(at[i + 1] - at[i - 1]) + std::abs(below[i] - above[i]);
  }
  // The 5 x 5 window sums (cut to the level), as sums over 5 rows of sums
  // over 5 columns: integers, so the same sums in far fewer steps.
  const int rw = r.right - r.left;
  std::vector<int> across(static_cast<std::size_t>(rw) * gh);
  for (int j = 0; j < gh; ++j) {
    const int* g = gradient.data() + static_cast<std::size_t>(j) * gw;
    int* out = across.data() + static_cast<std::size_t>(j) * rw;
    for (int x = r.left; x < r.right; ++x) {
      int sum = 0;
      for (int wx = std::max(x - kReach, 0); wx <= std::min(x + kReach, w - 1); ++wx) sum += g[wx - x0];
      out[x - r.left] = sum;
    }
  }
  // Eight times the grey, twice the step: the mean of 25 sums is 16 * 25
  // times the feature's unit.
  const double scale = gain / (16.0 * 25.0);
  for (int y = r.top; y < r.bottom; ++y) {
    const int wy0 = std::max(y - kReach, 0), wy1 = std::min(y + kReach, h - 1);
    std::uint8_t* texture = level.texture.data() + level.Index(0, y);
    const std::uint8_t* hole = level.hole.data() + level.Index(0, y);
    for (int x = r.left; x < r.right; ++x) {
      if (knownOnly && hole[x]) continue;
      const int* column = across.data() + (x - r.left);
      int sum = 0;
      for (int wy = wy0; wy <= wy1; ++wy) sum += column[static_cast<std::size_t>(wy - y0) * rw];
      const int feature = std::min(255, static_cast<int>(sum * scale + 0.5));
      texture[x] = static_cast<std::uint8_t>(feature);
    }
  }
}

}  // namespace fillfront
