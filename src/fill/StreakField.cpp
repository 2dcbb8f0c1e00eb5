#include "StreakField.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "PushPull.h"
#include "TexturePlane.h"

namespace fillfront {

namespace {

// Sums of the tensor's three components and of the gradients counted.
using Tensor = std::array<double, 4>;
// The tensor's three components.
using Components = std::array<double, 3>;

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
  std::vector<Components> sum(n, Components{});
  std::vector<double> weight(n, 0);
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
        for (int k = 0; k < 3; ++k) sum[i][k] = run[k] / run[3];
        weight[i] = 1;
      }
    }
  }
  // The hole's pixels (and known ones without a gradient near) take the
  // tensor spread in from around.
  PushPull(w, h, sum, weight);
  for (std::size_t i = 0; i < n; ++i) {
    const double xx = sum[i][0], xy = sum[i][1], yy = sum[i][2];
    const double trace = xx + yy;
    if (weight[i] <= 0 || trace <= 0) continue;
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
