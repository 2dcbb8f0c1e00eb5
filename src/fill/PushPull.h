#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace fillfront {

// Fills in a plane's missing values smoothly from the values around them,
// by push-pull: `sum` and `weight` hold, per pixel of a width x height
// plane (row after row), the weighted sum of K values and its weight, 0
// where the pixel has none.  Push: sums of 2 x 2 blocks, level after
// level, until a level is one pixel.  Pull: from the coarsest back, every
// pixel of weight 0 takes its coarser level's value there (the sums over
// the weights; 0 where those are 0 too), bilinearly between the coarser
// pixels' centres, and weight 1.  Pixels of the plane with a weight keep
// their sums.
template <std::size_t K>
void PushPull(int width, int height, std::vector<std::array<double, K>>& sum, std::vector<double>& weight) {
  struct Plane {
    int w = 0, h = 0;
    std::vector<std::array<double, K>> sum;
    std::vector<double> weight;
  };
  std::vector<Plane> planes(1);
  planes.front() = {width, height, std::move(sum), std::move(weight)};
  while (planes.back().w > 1 || planes.back().h > 1) {
    const Plane& fine = planes.back();
    Plane coarse;
    coarse.w = (fine.w + 1) / 2;
    coarse.h = (fine.h + 1) / 2;
    coarse.sum.assign(static_cast<std::size_t>(coarse.w) * coarse.h, std::array<double, K>{});
    coarse.weight.assign(coarse.sum.size(), 0);
    for (int y = 0; y < fine.h; ++y)
      for (int x = 0; x < fine.w; ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * fine.w + x;
        const std::size_t to = static_cast<std::size_t>(y / 2) * coarse.w + x / 2;
        for (std::size_t k = 0; k < K; ++k) coarse.sum[to][k] += fine.sum[at][k];
        coarse.weight[to] += fine.weight[at];
      }
    // (Pushed onto the list: no reference is held across it.)
    planes.push_back(std::move(coarse));
  }
  for (std::size_t l = planes.size() - 1; l-- > 0;) {
    Plane& fine = planes[l];
    const Plane& coarse = planes[l + 1];
    const auto value = [&](int x, int y, std::size_t k) {
      const std::size_t i = static_cast<std::size_t>(y) * coarse.w + x;
      return coarse.weight[i] > 0 ? coarse.sum[i][k] / coarse.weight[i] : 0.0;
    };
    for (int y = 0; y < fine.h; ++y)
      for (int x = 0; x < fine.w; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * fine.w + x;
        if (fine.weight[i] > 0) continue;
        const double cx = std::clamp((x - 0.5) / 2, 0.0, coarse.w - 1.0);
        const double cy = std::clamp((y - 0.5) / 2, 0.0, coarse.h - 1.0);
        const int x0 = static_cast<int>(cx), y0 = static_cast<int>(cy);
        const int x1 = std::min(x0 + 1, coarse.w - 1), y1 = std::min(y0 + 1, coarse.h - 1);
        const double fx = cx - x0, fy = cy - y0;
        for (std::size_t k = 0; k < K; ++k) {
          const double top = value(x0, y0, k) * (1 - fx) + value(x1, y0, k) * fx;
          const double bottom = value(x0, y1, k) * (1 - fx) + value(x1, y1, k) * fx;
          fine.sum[i][k] = top * (1 - fy) + bottom * fy;
        }
        fine.weight[i] = 1;
      }
  }
  sum = std::move(planes.front().sum);
  weight = std::move(planes.front().weight);
}

}  // namespace fillfront
