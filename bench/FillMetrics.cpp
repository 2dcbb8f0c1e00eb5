#include "FillMetrics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fillfront {

namespace {

std::vector<double> Luma(const Bitmap& b) {
  std::vector<double> out(static_cast<std::size_t>(b.Width()) * b.Height());
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const TColor c = b.Pixel(x, y);
      out[static_cast<std::size_t>(y) * b.Width() + x] =
          0.299 * RedOf(c) + 0.587 * GreenOf(c) + 0.114 * BlueOf(c);
    }
  return out;
}

}  // namespace

double HolePsnr(const Bitmap& filled, const Bitmap& truth, const HoleMask& hole) {
  double sum = 0;
  long long count = 0;
  for (int y = 0; y < hole.height; ++y)
    for (int x = 0; x < hole.width; ++x) {
      if (!hole.At(x, y)) continue;
      const TColor a = filled.Pixel(x, y), b = truth.Pixel(x, y);
      for (int shift : {0, 8, 16}) {
        const double d = static_cast<double>((a >> shift) & 0xFF) - static_cast<double>((b >> shift) & 0xFF);
        sum += d * d;
      }
      count += 3;
    }
  if (count == 0 || sum == 0) return std::numeric_limits<double>::infinity();
  return 10.0 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(count)));
}

double HoleSsim(const Bitmap& filled, const Bitmap& truth, const HoleMask& hole, int margin) {
  const int w = filled.Width(), h = filled.Height();
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < hole.height; ++y)
    for (int x = 0; x < hole.width; ++x)
      if (hole.At(x, y)) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  if (x1 < 0) return 1.0;
  x0 = std::max(0, x0 - margin);
  y0 = std::max(0, y0 - margin);
  x1 = std::min(w - 1, x1 + margin);
  y1 = std::min(h - 1, y1 + margin);

  const std::vector<double> a = Luma(filled), b = Luma(truth);
  constexpr int kHalf = 5;
  double kernel[2 * kHalf + 1];
  double total = 0;
  for (int i = -kHalf; i <= kHalf; ++i) total += kernel[i + kHalf] = std::exp(-(i * i) / (2 * 1.5 * 1.5));
  for (double& k : kernel) k /= total;
  const double c1 = (0.01 * 255) * (0.01 * 255), c2 = (0.03 * 255) * (0.03 * 255);

  double sum = 0;
  long long count = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      // The window, clipped to the picture and renormalised.
      double weight = 0, ma = 0, mb = 0, aa = 0, bb = 0, ab = 0;
      for (int dy = -kHalf; dy <= kHalf; ++dy)
        for (int dx = -kHalf; dx <= kHalf; ++dx) {
          const int qx = x + dx, qy = y + dy;
          if (qx < 0 || qy < 0 || qx >= w || qy >= h) continue;
          const double k = kernel[dx + kHalf] * kernel[dy + kHalf];
          const std::size_t i = static_cast<std::size_t>(qy) * w + qx;
          weight += k;
          ma += k * a[i];
          mb += k * b[i];
          aa += k * a[i] * a[i];
          bb += k * b[i] * b[i];
          ab += k * a[i] * b[i];
        }
      ma /= weight;
      mb /= weight;
      const double va = aa / weight - ma * ma, vb = bb / weight - mb * mb, cov = ab / weight - ma * mb;
      sum += ((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
      ++count;
    }
  return sum / static_cast<double>(count);
}

double TextureRatio(const Bitmap& filled, const HoleMask& hole, int ring) {
  const int w = filled.Width(), h = filled.Height();
  const std::vector<double> l = Luma(filled);
  auto gradient = [&](int x, int y) {
    const int xl = std::max(0, x - 1), xr = std::min(w - 1, x + 1);
    const int yu = std::max(0, y - 1), yd = std::min(h - 1, y + 1);
    const double gx = (l[static_cast<std::size_t>(y) * w + xr] - l[static_cast<std::size_t>(y) * w + xl]) / (xr - xl);
    const double gy = (l[static_cast<std::size_t>(yd) * w + x] - l[static_cast<std::size_t>(yu) * w + x]) / (yd - yu);
    return std::sqrt(gx * gx + gy * gy);
  };
  // Distance to the hole, Chebyshev, by two passes of a separable dilation.
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(w) * h, 0), near(rows.size(), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int dx = -ring; dx <= ring && !rows[static_cast<std::size_t>(y) * w + x]; ++dx)
        rows[static_cast<std::size_t>(y) * w + x] = hole.At(x + dx, y);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int dy = -ring; dy <= ring && !near[static_cast<std::size_t>(y) * w + x]; ++dy)
        near[static_cast<std::size_t>(y) * w + x] =
            y + dy >= 0 && y + dy < h && rows[static_cast<std::size_t>(y + dy) * w + x];
  double inside = 0, around = 0;
  long long nInside = 0, nAround = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (hole.At(x, y)) {
        inside += gradient(x, y);
        ++nInside;
      } else if (near[static_cast<std::size_t>(y) * w + x]) {
        around += gradient(x, y);
        ++nAround;
      }
    }
  if (nInside == 0 || nAround == 0 || around == 0) return 1.0;
  return (inside / static_cast<double>(nInside)) / (around / static_cast<double>(nAround));
}

}  // namespace fillfront
