#include "FillMetrics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fillfront {

namespace {

// The luma of the pixels of `box`, row after row.
std::vector<double> Luma(const Bitmap& b, const HoleBox& box) {
  std::vector<double> out(static_cast<std::size_t>(box.Width()) * box.Height());
  double* o = out.data();
  for (int y = box.y0; y <= box.y1; ++y) {
    const TColor* row = b.Row(y);
    for (int x = box.x0; x <= box.x1; ++x) {
      const TColor c = row[x];
      *o++ = 0.299 * RedOf(c) + 0.587 * GreenOf(c) + 0.114 * BlueOf(c);
    }
  }
  return out;
}

}  // namespace

HoleBox BoundsOf(const HoleMask& hole) {
  HoleBox box{hole.width, hole.height, -1, -1};
  const auto set = [](std::uint8_t v) { return v != 0; };
  for (int y = 0; y < hole.height; ++y) {
    const std::uint8_t* row = hole.in.data() + static_cast<std::size_t>(y) * hole.width;
    const std::uint8_t* first = std::find_if(row, row + hole.width, set);
    if (first == row + hole.width) continue;
    const std::uint8_t* last = row + hole.width - 1;
    while (!*last) --last;
    box.x0 = std::min(box.x0, static_cast<int>(first - row));
    box.x1 = std::max(box.x1, static_cast<int>(last - row));
    box.y0 = std::min(box.y0, y);
    box.y1 = y;
  }
  if (box.x1 < 0) return {};
  return box;
}

HoleBox Grown(const HoleBox& box, int margin, int width, int height) {
  return {std::max(0, box.x0 - margin), std::max(0, box.y0 - margin),
          std::min(width - 1, box.x1 + margin), std::min(height - 1, box.y1 + margin)};
}

long long HolePixels(const HoleMask& hole) {
  return static_cast<long long>(hole.in.size()) -
         static_cast<long long>(std::count(hole.in.begin(), hole.in.end(), 0));
}

double HolePsnr(const Bitmap& filled, const Bitmap& truth, const HoleMask& hole) {
  const HoleBox box = BoundsOf(hole);
  double sum = 0;
  long long count = 0;
  for (int y = box.y0; y <= box.y1; ++y)
    for (int x = box.x0; x <= box.x1; ++x) {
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
  const HoleBox holeBox = BoundsOf(hole);
  if (holeBox.Empty()) return 1.0;
  constexpr int kHalf = 5;
  const HoleBox box = Grown(holeBox, margin, w, h);
  // Every window pixel within the picture lies in `reach`.
  const HoleBox reach = Grown(box, kHalf, w, h);
  const std::vector<double> a = Luma(filled, reach), b = Luma(truth, reach);
  const int stride = reach.Width();

  double kernel[2 * kHalf + 1];
  double total = 0;
  for (int i = -kHalf; i <= kHalf; ++i) total += kernel[i + kHalf] = std::exp(-(i * i) / (2 * 1.5 * 1.5));
  for (double& k : kernel) k /= total;
  const double c1 = (0.01 * 255) * (0.01 * 255), c2 = (0.03 * 255) * (0.03 * 255);

  double sum = 0;
  long long count = 0;
  for (int y = box.y0; y <= box.y1; ++y)
    for (int x = box.x0; x <= box.x1; ++x) {
      // The window, clipped to the picture and renormalised.
      double weight = 0, ma = 0, mb = 0, aa = 0, bb = 0, ab = 0;
      for (int dy = -kHalf; dy <= kHalf; ++dy)
        for (int dx = -kHalf; dx <= kHalf; ++dx) {
          const int qx = x + dx, qy = y + dy;
          if (qx < 0 || qy < 0 || qx >= w || qy >= h) continue;
          const double k = kernel[dx + kHalf] * kernel[dy + kHalf];
          const std::size_t i = static_cast<std::size_t>(qy - reach.y0) * stride + (qx - reach.x0);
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
  const HoleBox holeBox = BoundsOf(hole);
  if (holeBox.Empty()) return 1.0;
  // The ring lies in `box`; the gradients there read one pixel further.
  const HoleBox box = Grown(holeBox, ring, w, h);
  const HoleBox reach = Grown(box, 1, w, h);
  const std::vector<double> l = Luma(filled, reach);
  const int stride = reach.Width();
  auto at = [&](int x, int y) { return l[static_cast<std::size_t>(y - reach.y0) * stride + (x - reach.x0)]; };
  auto gradient = [&](int x, int y) {
    const int xl = std::max(0, x - 1), xr = std::min(w - 1, x + 1);
    const int yu = std::max(0, y - 1), yd = std::min(h - 1, y + 1);
    const double gx = (at(xr, y) - at(xl, y)) / (xr - xl);
    const double gy = (at(x, yd) - at(x, yu)) / (yd - yu);
    return std::sqrt(gx * gx + gy * gy);
  };
  // Within `ring` of the hole (Chebyshev), by two passes of a separable
  // dilation over the box.
  const int bw = box.Width(), bh = box.Height();
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(bw) * bh, 0), near(rows.size(), 0);
  for (int y = 0; y < bh; ++y)
    for (int x = 0; x < bw; ++x)
      for (int dx = -ring; dx <= ring && !rows[static_cast<std::size_t>(y) * bw + x]; ++dx)
        rows[static_cast<std::size_t>(y) * bw + x] = hole.At(box.x0 + x + dx, box.y0 + y);
  for (int y = 0; y < bh; ++y)
    for (int x = 0; x < bw; ++x)
      for (int dy = -ring; dy <= ring && !near[static_cast<std::size_t>(y) * bw + x]; ++dy)
        near[static_cast<std::size_t>(y) * bw + x] =
            y + dy >= 0 && y + dy < bh && rows[static_cast<std::size_t>(y + dy) * bw + x];
  double inside = 0, around = 0;
  long long nInside = 0, nAround = 0;
  for (int y = 0; y < bh; ++y)
    for (int x = 0; x < bw; ++x) {
      if (hole.At(box.x0 + x, box.y0 + y)) {
        inside += gradient(box.x0 + x, box.y0 + y);
        ++nInside;
      } else if (near[static_cast<std::size_t>(y) * bw + x]) {
        around += gradient(box.x0 + x, box.y0 + y);
        ++nAround;
      }
    }
  if (nInside == 0 || nAround == 0 || around == 0) return 1.0;
  return (inside / static_cast<double>(nInside)) / (around / static_cast<double>(nAround));
}

}  // namespace fillfront
