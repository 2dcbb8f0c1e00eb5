#include "StreakField.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "TexturePlane.h"

namespace fillfront {

namespace {

// Sums of the tensor's three components and of the gradients counted.
using Tensor = std::array<double, 4>;
// The tensor's three components.
using Components = std::array<double, 3>;

struct Plane {
  int w = 0, h = 0;
  std::vector<Components> sum;
  std::vector<double> weight;
};

}  // namespace

std::vector<float> StreakField(const FillLevel& level) {
  const int w = level.width, h = level.height;
  const std::size_t n = static_cast<std::size_t>(w) * h;
  std::vector<float> out(2 * n, 0.0f);
  if (n == 0) return out;
  auto known = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && !level.hole[level.Index(x, y)]; };
  auto grey = [&](int x, int y) { return EightGrey(level.colours[level.Index(x, y)]) / 8.0; };
  // A known pixel's gradient products, where both of its differences are
  // between known pixels; none elsewhere.
  const auto own = [&](int x, int y) -> Tensor {
    if (!known(x, y) || !known(x - 1, y) || !known(x + 1, y) || !known(x, y - 1) || !known(x, y + 1)) return {};
    const double gx = (grey(x + 1, y) - grey(x - 1, y)) / 2;
    const double gy = (grey(x, y + 1) - grey(x, y - 1)) / 2;
    const double length2 = gx * gx + gy * gy;
    if (length2 < kStreakFloor) return {};
    return {gx * gx / length2, gx * gy / length2, gy * gy / length2, 1};
  };
  // Summed over a square around each known pixel: down the columns (a
  // row of running sums, a row in and a row out at each step), then
  // along each row of them.
  Plane base;
  base.w = w;
  base.h = h;
  base.sum.assign(n, Components{});
  base.weight.assign(n, 0);
  std::vector<Tensor> columns(static_cast<std::size_t>(w), Tensor{});
  for (int row = 0; row < h + kStreakReach; ++row) {
    for (int x = 0; x < w; ++x) {
      Tensor& column = columns[static_cast<std::size_t>(x)];
      if (row < h) {
        const Tensor in = own(x, row);
        for (int k = 0; k < 4; ++k) column[k] += in[k];
      }
      if (row - 2 * kStreakReach - 1 >= 0) {
        const Tensor gone = own(x, row - 2 * kStreakReach - 1);
        for (int k = 0; k < 4; ++k) column[k] -= gone[k];
      }
    }
    const int y = row - kStreakReach;
    if (y < 0) continue;
    Tensor run{};
    for (int x = 0; x < w + kStreakReach; ++x) {
      if (x < w)
        for (int k = 0; k < 4; ++k) run[k] += columns[static_cast<std::size_t>(x)][k];
      if (x - 2 * kStreakReach - 1 >= 0)
        for (int k = 0; k < 4; ++k) run[k] -= columns[static_cast<std::size_t>(x - 2 * kStreakReach - 1)][k];
      const int at = x - kStreakReach;
      if (at >= 0 && known(at, y) && run[3] > 0) {
        const std::size_t i = level.Index(at, y);
        for (int k = 0; k < 3; ++k) base.sum[i][k] = run[k] / run[3];
        base.weight[i] = 1;
      }
    }
  }
  // The hole's pixels (and known ones without a gradient near) take the
  // tensor spread in: push sums of 2 x 2 blocks, pull bilinearly.
  std::vector<Plane> planes;
  planes.push_back(std::move(base));
  while (planes.back().w > 1 || planes.back().h > 1) {
    const Plane& fine = planes.back();
    Plane coarse;
    coarse.w = (fine.w + 1) / 2;
    coarse.h = (fine.h + 1) / 2;
    coarse.sum.assign(static_cast<std::size_t>(coarse.w) * coarse.h, Components{});
    coarse.weight.assign(coarse.sum.size(), 0);
    for (int y = 0; y < fine.h; ++y)
      for (int x = 0; x < fine.w; ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * fine.w + x;
        const std::size_t to = static_cast<std::size_t>(y / 2) * coarse.w + x / 2;
        for (int k = 0; k < 3; ++k) coarse.sum[to][k] += fine.sum[at][k];
        coarse.weight[to] += fine.weight[at];
      }
    planes.push_back(std::move(coarse));
  }
  for (std::size_t l = planes.size() - 1; l-- > 0;) {
    Plane& fine = planes[l];
    const Plane& coarse = planes[l + 1];
    auto value = [&](int x, int y, int k) {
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
        for (int k = 0; k < 3; ++k) {
          const double top = value(x0, y0, k) * (1 - fx) + value(x1, y0, k) * fx;
          const double bottom = value(x0, y1, k) * (1 - fx) + value(x1, y1, k) * fx;
          fine.sum[i][k] = top * (1 - fy) + bottom * fy;
        }
        fine.weight[i] = 1;
      }
  }
  const Plane& spread = planes.front();
  for (std::size_t i = 0; i < n; ++i) {
    const double xx = spread.sum[i][0], xy = spread.sum[i][1], yy = spread.sum[i][2];
    const double trace = xx + yy;
    if (spread.weight[i] <= 0 || trace <= 0) continue;
    const double diff = std::sqrt((xx - yy) * (xx - yy) + 4 * xy * xy);
    const double sure = diff / trace;  // (l1 - l2) / (l1 + l2)
    // The strongest gradients point at angle t; the streaks run across.
    const double t = 0.5 * std::atan2(2 * xy, xx - yy);
    out[2 * i] = static_cast<float>(-std::sin(t) * sure);
    out[2 * i + 1] = static_cast<float>(std::cos(t) * sure);
  }
  return out;
}

}  // namespace fillfront
