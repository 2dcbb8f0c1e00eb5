#include "Pyramid.h"

#include <algorithm>
#include <cstdlib>

namespace fillfront {

FillLevel::FillLevel(int w, int h)
    : width(w),
      height(h),
      colours(static_cast<std::size_t>(w) * h + kLevelPadding, kBlack),
      hole(static_cast<std::size_t>(w) * h, 0) {}

FillLevel CropLevel(const Bitmap& picture, const std::vector<std::uint8_t>& hole, int x0, int y0,
                    int width, int height) {
  FillLevel level(width, height);
  const std::size_t pictureWidth = static_cast<std::size_t>(picture.Width());
  for (int y = 0; y < height; ++y) {
    const TColor* in = picture.Row(y0 + y) + x0;
    const std::uint8_t* inHole = hole.data() + static_cast<std::size_t>(y0 + y) * pictureWidth + x0;
    TColor* out = level.Row(y);
    std::uint8_t* outHole = level.hole.data() + level.Index(0, y);
    for (int x = 0; x < width; ++x) {
      const bool h = inHole[x] != 0;
      outHole[x] = h;
      out[x] = h ? kBlack : (in[x] & 0x00FFFFFFu);
    }
  }
  return level;
}

FillLevel Downsample(const FillLevel& fine) {
  FillLevel coarse((fine.width + 1) / 2, (fine.height + 1) / 2);
  for (int y = 0; y < coarse.height; ++y) {
    const int fy0 = 2 * y, fy1 = std::min(2 * y + 1, fine.height - 1);
    for (int x = 0; x < coarse.width; ++x) {
      const int fx0 = 2 * x, fx1 = std::min(2 * x + 1, fine.width - 1);
      int r = 0, g = 0, b = 0, n = 0;
      bool inHole = false;
      for (int fy = fy0; fy <= fy1 && !inHole; ++fy)
        for (int fx = fx0; fx <= fx1; ++fx) {
          const std::size_t i = fine.Index(fx, fy);
          if (fine.hole[i]) {
            inHole = true;
            break;
          }
          const TColor c = fine.colours[i];
          r += RedOf(c);
          g += GreenOf(c);
          b += BlueOf(c);
          ++n;
        }
      const std::size_t i = coarse.Index(x, y);
      coarse.hole[i] = inHole;
      coarse.colours[i] = inHole ? kBlack : RGB((r + n / 2) / n, (g + n / 2) / n, (b + n / 2) / n);
    }
  }
  return coarse;
}

void CarryUp(const FillLevel& coarse, FillLevel& fine) {
  for (int y = 0; y < fine.height; ++y) {
    const TColor* in = coarse.Row(std::min(y / 2, coarse.height - 1));
    TColor* out = fine.Row(y);
    const std::uint8_t* hole = fine.hole.data() + fine.Index(0, y);
    for (int x = 0; x < fine.width; ++x)
      if (hole[x]) out[x] = in[std::min(x / 2, coarse.width - 1)];
  }
}

void SetTexture(FillLevel& level, Rect r, double gain, bool knownOnly) {
  const int w = level.width, h = level.height;
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, w);
  r.bottom = std::min(r.bottom, h);
  if (r.Empty()) return;
  if (gain <= 0) {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) level.colours[level.Index(x, y)] &= 0x00FFFFFFu;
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
    TColor* row = level.Row(y);
    const std::uint8_t* hole = level.hole.data() + level.Index(0, y);
    for (int x = r.left; x < r.right; ++x) {
      if (knownOnly && hole[x]) continue;
      const int* column = across.data() + (x - r.left);
      int sum = 0;
      for (int wy = wy0; wy <= wy1; ++wy) sum += column[static_cast<std::size_t>(wy - y0) * rw];
      const int feature = std::min(255, static_cast<int>(sum * scale + 0.5));
      row[x] = (row[x] & 0x00FFFFFFu) | (static_cast<TColor>(feature) << 24);
    }
  }
}

}  // namespace fillfront
