/*
 * Turns a grey picture into a mask of edge pixels in passes over the whole picture, each reading
 * the finished buffer of the one before. Smoothed blurs first, so that the differences taken next
 * answer to contours more than to noise. CannyEdges then takes gradients of the blurred values,
 * grades their local maxima as weak or strong, and spreads from the strong ones into the result.
 * The buffers share one layout, index y * w + x, and nothing is kept between calls.
 */
#include "Canny.h"

#include <algorithm>
#include <cmath>

namespace fillfront {

namespace {

// The picture blurred by a Gaussian of `sigma`, separably, the border
// repeated; the kernel reaches 3 sigma.
std::vector<double> Smoothed(const GreyPicture& grey, double sigma) {
  const int w = grey.width, h = grey.height;
  // The default sigma of 1.2 gives a reach of 4, so 9 weights.
  const int reach = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
  std::vector<double> kernel(static_cast<std::size_t>(2 * reach + 1));
  double total = 0;
  for (int i = -reach; i <= reach; ++i)
    total += kernel[static_cast<std::size_t>(i + reach)] = std::exp(-(i * i) / (2 * sigma * sigma));
  // Weights that sum to 1 leave a flat area at its own grey, so the thresholds keep their meaning
  // whatever the sigma.
  for (double& k : kernel) k /= total;
  std::vector<double> across(grey.value.size()), out(grey.value.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double s = 0;
      for (int i = -reach; i <= reach; ++i)
        s += kernel[static_cast<std::size_t>(i + reach)] * grey.At(std::clamp(x + i, 0, w - 1), y);
      across[static_cast<std::size_t>(y) * w + x] = s;
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double s = 0;
      for (int i = -reach; i <= reach; ++i)
        s += kernel[static_cast<std::size_t>(i + reach)] *
             across[static_cast<std::size_t>(std::clamp(y + i, 0, h - 1)) * w + x];
      out[static_cast<std::size_t>(y) * w + x] = s;
    }
  return out;
}

}  // namespace

std::vector<std::uint8_t> CannyEdges(const GreyPicture& grey, const CannyOptions& options) {
  const int w = grey.width, h = grey.height;
  std::vector<std::uint8_t> edges(static_cast<std::size_t>(w) * h, 0);
  if (w <= 0 || h <= 0) return edges;
  const std::vector<double> s = Smoothed(grey, options.sigma);
  const auto at = [&](int x, int y) {
    return s[static_cast<std::size_t>(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)];
  };
  std::vector<double> gx(s.size()), gy(s.size()), magnitude(s.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * w + x;
      // The sums are not divided by their weights: a ramp of 1 grey per pixel gives 8, so the
      // default thresholds of 40 and 100 stand for slopes of 5 and 12.5.
      gx[i] = (at(x + 1, y - 1) + 2 * at(x + 1, y) + at(x + 1, y + 1)) -
              (at(x - 1, y - 1) + 2 * at(x - 1, y) + at(x - 1, y + 1));
      gy[i] = (at(x - 1, y + 1) + 2 * at(x, y + 1) + at(x + 1, y + 1)) -
              (at(x - 1, y - 1) + 2 * at(x, y - 1) + at(x + 1, y - 1));
      magnitude[i] = std::hypot(gx[i], gy[i]);
    }
  const auto m = [&](int x, int y) {
    return x < 0 || y < 0 || x >= w || y >= h ? 0.0 : magnitude[static_cast<std::size_t>(y) * w + x];
  };
  // Thinning: a pixel stays when its magnitude is no less than its two
  // neighbours' along the gradient's direction, rounded to one of four
  // (0, 45, 90, 135 degrees); of a plateau the first along the direction.
  std::vector<std::uint8_t> kind(s.size(), 0);  // 0 none, 1 weak, 2 strong
  constexpr double kTan22 = 0.41421356237309503;  // tan(22.5 degrees)
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * w + x;
      const double g = magnitude[i];
      if (g <= options.low) continue;
      const double ax = std::fabs(gx[i]), ay = std::fabs(gy[i]);
      int dx, dy;
      // Multiplying instead of dividing ay by ax keeps a zero gradient component from needing a
      // case of its own.
      if (ay <= kTan22 * ax) {
        dx = 1, dy = 0;
      } else if (ax <= kTan22 * ay) {
        dx = 0, dy = 1;
      } else {
        dx = 1, dy = (gx[i] > 0) == (gy[i] > 0) ? 1 : -1;
      }
      // Strict on one side and not on the other: of two equal neighbours of 120 the first passes
      // and the second fails, so the line stays one pixel wide.
      if (g > m(x - dx, y - dy) && g >= m(x + dx, y + dy)) kind[i] = g > options.high ? 2 : 1;
    }
  // Hysteresis: from every strong pixel through its 8-connected weak ones.
  std::vector<int> stack;
  for (std::size_t i = 0; i < kind.size(); ++i) {
    if (kind[i] != 2 || edges[i]) continue;
    edges[i] = 1;
    stack.push_back(static_cast<int>(i));
    while (!stack.empty()) {
      const int p = stack.back();
      stack.pop_back();
      const int px = p % w, py = p / w;
      for (int ny = std::max(0, py - 1); ny <= std::min(h - 1, py + 1); ++ny)
        for (int nx = std::max(0, px - 1); nx <= std::min(w - 1, px + 1); ++nx) {
          const std::size_t n = static_cast<std::size_t>(ny) * w + nx;
          if (kind[n] != 0 && !edges[n]) {
            // Marked when pushed, not when popped, so a pixel enters the stack once at most.
            edges[n] = 1;
            stack.push_back(static_cast<int>(n));
          }
        }
    }
  }
  return edges;
}

}  // namespace fillfront
