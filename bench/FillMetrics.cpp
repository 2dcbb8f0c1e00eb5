/*
 * Scores a filled picture against the untouched one over the pixels of a hole, by colour error,
 * structural similarity, texture and edges. Each measure first reduces the mask to its bounding
 * box; all but the colour error then grow that box by what their windows need and work on a luma
 * array of it, indexed from the box's corner and not the picture's. Both texture measures end in
 * one shared routine, and the edge score carries its raw counts so that several holes can be
 * pooled later. The mask and both pictures are taken to have one common size, and no state is kept
 * between calls.
 */
#include "FillMetrics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Canny.h"

namespace fillfront {

namespace {

// The luma of the pixels of `box`, row after row.
std::vector<double> Luma(const Bitmap& b, const HoleBox& box) {
  // The box must lie within the picture, since the rows are read without a bounds check. Both ends
  // are inclusive, so a box from 3 to 7 is 5 wide; the default box has width 0 and gives an empty
  // array.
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
  // Starts inside out, so that the first row with a hole pixel sets every side through min and
  // max.
  HoleBox box{hole.width, hole.height, -1, -1};
  const auto set = [](std::uint8_t v) { return v != 0; };
  for (int y = 0; y < hole.height; ++y) {
    const std::uint8_t* row = hole.in.data() + static_cast<std::size_t>(y) * hole.width;
    const std::uint8_t* first = std::find_if(row, row + hole.width, set);
    if (first == row + hole.width) continue;
    // The backward scan needs no lower bound: the forward one has just found a nonzero byte in
    // this row, so it stops there at the latest.
    const std::uint8_t* last = row + hole.width - 1;
    while (!*last) --last;
    box.x0 = std::min(box.x0, static_cast<int>(first - row));
    box.x1 = std::max(box.x1, static_cast<int>(last - row));
    box.y0 = std::min(box.y0, y);
    // Rows are visited from the top, so the latest one with a hole pixel is the bottom so far.
    box.y1 = y;
  }
  // The inside-out start box would give negative widths; the default box gives 0 for both sizes.
  if (box.x1 < 0) return {};
  return box;
}

// The sides are clamped one by one, so near a border the box grows less there: 2 to 5 grown by 8
// becomes 0 to 13. An empty box would come out non-empty, which is why callers test Empty() before
// growing.
HoleBox Grown(const HoleBox& box, int margin, int width, int height) {
  return {std::max(0, box.x0 - margin), std::max(0, box.y0 - margin),
          std::min(width - 1, box.x1 + margin), std::min(height - 1, box.y1 + margin)};
}

// Counts the zeros and subtracts, because any nonzero byte marks a hole pixel, not just 1.
long long HolePixels(const HoleMask& hole) {
  return static_cast<long long>(hole.in.size()) -
         static_cast<long long>(std::count(hole.in.begin(), hole.in.end(), 0));
}

double HolePsnr(const Bitmap& filled, const Bitmap& truth, const HoleMask& hole) {
  // For a hole without pixels the box is empty, the loops do not run and the result is infinity.
  const HoleBox box = BoundsOf(hole);
  double sum = 0;
  long long count = 0;
  for (int y = box.y0; y <= box.y1; ++y)
    for (int x = box.x0; x <= box.x1; ++x) {
      if (!hole.At(x, y)) continue;
      const TColor a = filled.Pixel(x, y), b = truth.Pixel(x, y);
      // The three channels weigh the same, so their order within TColor does not matter.
      for (int shift : {0, 8, 16}) {
        const double d = static_cast<double>((a >> shift) & 0xFF) - static_cast<double>((b >> shift) & 0xFF);
        sum += d * d;
      }
      count += 3;
    }
  // Both cases would otherwise divide by zero. As a worked value, an error of 10 in every channel
  // gives a mean square of 100 and 10 log10(650.25), about 28.1 dB.
  if (count == 0 || sum == 0) return std::numeric_limits<double>::infinity();
  return 10.0 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(count)));
}

double HoleSsim(const Bitmap& filled, const Bitmap& truth, const HoleMask& hole, int margin) {
  const int w = filled.Width(), h = filled.Height();
  const HoleBox holeBox = BoundsOf(hole);
  if (holeBox.Empty()) return 1.0;
  constexpr int kHalf = 5;
  // Window centres run over `box`, while the windows themselves reach five pixels further.
  const HoleBox box = Grown(holeBox, margin, w, h);
  // Every window pixel within the picture lies in `reach`.
  const HoleBox reach = Grown(box, kHalf, w, h);
  const std::vector<double> a = Luma(filled, reach), b = Luma(truth, reach);
  const int stride = reach.Width();

  double kernel[2 * kHalf + 1];
  double total = 0;
  // The one-dimensional weights are made to sum to 1, so their products over a full 11 x 11 window
  // do too.
  for (int i = -kHalf; i <= kHalf; ++i) total += kernel[i + kHalf] = std::exp(-(i * i) / (2 * 1.5 * 1.5));
  for (double& k : kernel) k /= total;
  // These keep the quotient defined where both windows are flat or black: with no variance and
  // equal means it comes out as 1.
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
          // At a picture corner only 6 x 6 of the 121 window pixels remain, and `weight` falls
          // below 1 accordingly.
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
      // Mean of the squares less the square of the mean; ma and mb must already be divided by the
      // weight here.
      const double va = aa / weight - ma * ma, vb = bb / weight - mb * mb, cov = ab / weight - ma * mb;
      sum += ((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
      ++count;
    }
  return sum / static_cast<double>(count);
}

namespace {

// The mean gradient of the hole pixels that `counted` marks (a mask like
// the hole's; all of them when it is null) over that of the ring.
double TextureRatioOf(const Bitmap& filled, const HoleMask& hole, const HoleMask* counted, int ring) {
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
    // At the picture's border the difference becomes one-sided, and dividing by xr - xl (1 there,
    // 2 elsewhere) keeps the slope in the same unit.
    const int xl = std::max(0, x - 1), xr = std::min(w - 1, x + 1);
    const int yu = std::max(0, y - 1), yd = std::min(h - 1, y + 1);
    const double gx = (at(xr, y) - at(xl, y)) / (xr - xl);
    const double gy = (at(x, yd) - at(x, yu)) / (yd - yu);
    return std::sqrt(gx * gx + gy * gy);
  };
  // Within `ring` of the hole (Chebyshev), by two passes of a separable
  // dilation over the box.
  const int bw = box.Width(), bh = box.Height();
  // `rows` marks pixels with a hole pixel within `ring` in their own row, `near` those with a
  // marked pixel within `ring` in their column. With a ring of 8 and a hole pixel at (20, 20), the
  // first pass marks (28, 20) and the second (28, 12). The first can rely on At() to refuse
  // outside positions; the second indexes the array and checks for itself.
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
      // The hole is tested first because its own pixels are marked in `near` as well. A hole pixel
      // that is not counted is skipped altogether and must not slip into the ring.
      if (hole.At(box.x0 + x, box.y0 + y)) {
        if (counted != nullptr && !counted->At(box.x0 + x, box.y0 + y)) continue;
        inside += gradient(box.x0 + x, box.y0 + y);
        ++nInside;
      } else if (near[static_cast<std::size_t>(y) * bw + x]) {
        around += gradient(box.x0 + x, box.y0 + y);
        ++nAround;
      }
    }
  // No ratio can be formed without counted pixels, without a ring (a hole over the whole picture)
  // or with a flat ring; 1 is the neutral answer.
  if (nInside == 0 || nAround == 0 || around == 0) return 1.0;
  return (inside / static_cast<double>(nInside)) / (around / static_cast<double>(nAround));
}

// The squared Euclidean distance transform of one line, after Felzenszwalb
// and Huttenlocher, "Distance transforms of sampled functions" (2012):
// out[q] = min over p of (q - p)^2 + f[p].
void LineDistances(const std::vector<double>& f, std::vector<double>& out) {
  // Builds the lower envelope of the parabolas rooted at the samples: v holds the roots that are
  // on it, from left to right, and parabola v[i] is the lowest from z[i] to z[i + 1]. k is the
  // index of the last one, -1 while there is none.
  const int n = static_cast<int>(f.size());
  std::vector<int> v(static_cast<std::size_t>(n));
  std::vector<double> z(static_cast<std::size_t>(n) + 1);
  constexpr double kFar = std::numeric_limits<double>::infinity();
  int k = -1;
  for (int q = 0; q < n; ++q) {
    // An infinite sample can never be the minimum, and two of them would make the crossing below
    // not a number.
    if (f[q] == kFar) continue;
    for (;;) {
      if (k < 0) {
        v[0] = q;
        z[0] = -kFar;
        z[1] = kFar;
        k = 0;
        break;
      }
      const int p = v[k];
      // Where the parabolas of p and q cross: with f = 0 at both 0 and 3 this is 9 / 6 = 1.5,
      // halfway between.
      const double s = ((f[q] + double(q) * q) - (f[p] + double(p) * p)) / (2.0 * (q - p));
      // The new parabola takes over before the last one's span begins, so the last is lowest
      // nowhere; drop it and compare with the one before.
      if (s <= z[k]) {
        --k;
        continue;
      }
      ++k;
      v[k] = q;
      z[k] = s;
      z[k + 1] = kFar;
      break;
    }
  }
  out.assign(f.size(), kFar);
  // No finite sample on the line: every distance stays infinite, for the second pass to lower.
  if (k < 0) return;
  int j = 0;
  // j only moves forward, and the infinite end of the last span stops it, so the whole line takes
  // linear time.
  for (int q = 0; q < n; ++q) {
    while (z[j + 1] < q) ++j;
    const double d = q - v[j];
    out[q] = d * d + f[v[j]];
  }
}

}  // namespace

double TextureRatio(const Bitmap& filled, const HoleMask& hole, int ring) {
  return TextureRatioOf(filled, hole, nullptr, ring);
}

double CentreTexture(const Bitmap& filled, const HoleMask& hole, double share, int ring) {
  const HoleBox holeBox = BoundsOf(hole);
  if (holeBox.Empty()) return 1.0;
  // The nearest pixel outside the hole lies in the box grown by one: the
  // frame around the box is all outside.
  const HoleBox box = Grown(holeBox, 1, hole.width, hole.height);
  const int bw = box.Width(), bh = box.Height();
  constexpr double kFar = std::numeric_limits<double>::infinity();
  // Squared distances split into a vertical and a horizontal part, so transforming the columns and
  // then the rows of that result is exact. If the nearest outside pixel is 3 rows and 4 columns
  // away, the row pass arrives at 9 + 16 = 25.
  std::vector<double> d(static_cast<std::size_t>(bw) * bh), line, out;
  for (int y = 0; y < bh; ++y)
    for (int x = 0; x < bw; ++x)
      d[static_cast<std::size_t>(y) * bw + x] = hole.At(box.x0 + x, box.y0 + y) ? kFar : 0.0;
  line.resize(static_cast<std::size_t>(bh));
  for (int x = 0; x < bw; ++x) {
    for (int y = 0; y < bh; ++y) line[y] = d[static_cast<std::size_t>(y) * bw + x];
    LineDistances(line, out);
    for (int y = 0; y < bh; ++y) d[static_cast<std::size_t>(y) * bw + x] = out[y];
  }
  line.resize(static_cast<std::size_t>(bw));
  // A value stays infinite only when the hole covers the whole picture. `deepest` is then 0, all
  // hole pixels count, and the ratio ends as 1 for want of a ring.
  double deepest = 0;
  for (int y = 0; y < bh; ++y) {
    std::copy_n(d.begin() + static_cast<std::ptrdiff_t>(y) * bw, bw, line.begin());
    LineDistances(line, out);
    std::copy(out.begin(), out.end(), d.begin() + static_cast<std::ptrdiff_t>(y) * bw);
    for (double v : out)
      if (v != kFar) deepest = std::max(deepest, v);
  }
  // Squared distances: the threshold squared too.
  const double limit = share * share * deepest;
  // With a share of 0.4 and a deepest pixel 10 away, the limit is 0.16 x 100 = 16, so pixels more
  // than 4 from the edge are marked.
  HoleMask centre{hole.width, hole.height, std::vector<std::uint8_t>(hole.in.size(), 0)};
  for (int y = 0; y < bh; ++y)
    for (int x = 0; x < bw; ++x)
      if (hole.At(box.x0 + x, box.y0 + y) && d[static_cast<std::size_t>(y) * bw + x] > limit)
        centre.in[static_cast<std::size_t>(box.y0 + y) * hole.width + box.x0 + x] = 1;
  return TextureRatioOf(filled, hole, &centre, ring);
}

namespace {

// The recall, precision and F1 of the counts: 1 each when neither side
// has an edge, 0 for the side that has none when the other has some.
EdgeScore Scored(long long truthEdges, long long found, long long fillEdges, long long right) {
  EdgeScore score;
  score.truthEdges = truthEdges;
  score.found = found;
  score.fillEdges = fillEdges;
  score.right = right;
  // The ratios of a fresh score are already 1.
  if (truthEdges == 0 && fillEdges == 0) return score;
  score.recall = truthEdges == 0 ? 0 : static_cast<double>(found) / static_cast<double>(truthEdges);
  score.precision = fillEdges == 0 ? 0 : static_cast<double>(right) / static_cast<double>(fillEdges);
  // Found 80 of 100 and right 30 of 50 give recall 0.8, precision 0.6 and F1 0.96 / 1.4, about
  // 0.69. With both at 0 the quotient would be 0 / 0.
  const double sum = score.recall + score.precision;
  score.f1 = sum == 0 ? 0 : 2 * score.recall * score.precision / sum;
  return score;
}

}  // namespace

EdgeScore EdgeF1(const Bitmap& filled, const Bitmap& truth, const HoleMask& hole, int reach) {
  EdgeScore score;
  const HoleBox holeBox = BoundsOf(hole);
  if (holeBox.Empty()) return score;
  // Room around the hole for the smoothing, the gradients and the reach,
  // so that the edges near the hole's border are those of the picture.
  const CannyOptions canny;
  // With a sigma of 1.2 and a reach of 2 this is 4 + 1 + 2 + 2 = 9 pixels.
  const int margin = static_cast<int>(std::ceil(3 * canny.sigma)) + 1 + reach + 2;
  const HoleBox box = Grown(holeBox, margin, filled.Width(), filled.Height());
  const int bw = box.Width(), bh = box.Height();
  const auto edgesOf = [&](const Bitmap& b) {
    GreyPicture grey{bw, bh, Luma(b, box)};
    return CannyEdges(grey, canny);
  };
  // Both edge maps cover the same box, so one index means the same pixel in each.
  const std::vector<std::uint8_t> ours = edgesOf(filled), theirs = edgesOf(truth);
  const auto inHole = [&](int x, int y) { return hole.At(box.x0 + x, box.y0 + y); };
  // How many edge pixels of `a` in the hole have one of `b` within reach.
  const auto matched = [&](const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                           long long& count) {
    long long found = 0;
    count = 0;
    for (int y = 0; y < bh; ++y)
      for (int x = 0; x < bw; ++x) {
        // Only the pixel of `a` has to be in the hole; its partner in `b` may lie outside, so an
        // edge shifted across the border still matches.
        if (!a[static_cast<std::size_t>(y) * bw + x] || !inHole(x, y)) continue;
        ++count;
        bool near = false;
        for (int dy = -reach; dy <= reach && !near; ++dy)
          for (int dx = -reach; dx <= reach && !near; ++dx) {
            // A disc and not a square: with a reach of 2, offset (1, 1) counts (2 <= 4) but (2, 1)
            // does not (5 > 4).
            const int qx = x + dx, qy = y + dy;
            near = dx * dx + dy * dy <= reach * reach && qx >= 0 && qy >= 0 && qx < bw && qy < bh &&
                   b[static_cast<std::size_t>(qy) * bw + qx];
          }
        found += near;
      }
    return found;
  };
  long long truthEdges = 0, fillEdges = 0;
  // The same search with the roles swapped: truth edges looked up in the fill give the recall,
  // fill edges looked up in the truth the precision.
  const long long found = matched(theirs, ours, truthEdges);
  const long long right = matched(ours, theirs, fillEdges);
  return Scored(truthEdges, found, fillEdges, right);
}

// Sums the counts before dividing: 900 of 1000 edges found in one hole and 0 of 10 in another give
// a recall of 0.89, where the mean of the two would be 0.45. An empty list scores 1.
double PooledEdgeF1(const std::vector<EdgeScore>& scores) {
  long long truthEdges = 0, fillEdges = 0, found = 0, right = 0;
  for (const EdgeScore& s : scores) {
    truthEdges += s.truthEdges;
    fillEdges += s.fillEdges;
    found += s.found;
    right += s.right;
  }
  return Scored(truthEdges, found, fillEdges, right).f1;
}

}  // namespace fillfront
