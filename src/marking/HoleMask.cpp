/*
 * Makes a hole mask from a picture file and derives a grown hole, a bounding box and a border from
 * such a mask. ReadMaskHole checks the size before HoleFromMaskPicture classifies the pixels by
 * alpha or by grey. GrowHole asks HoleBoxOf where to work and runs DistanceAlongLine over columns
 * and then rows, changing the mask in place. Masks are indexed as y * width + x without a size
 * check, so width and height must match the vector.
 */
#include "HoleMask.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "platform/Exceptions.h"
#include "platform/PhotoFiles.h"

namespace fillfront {

namespace {

// Stands for having no point to measure from; the transform skips such entries, so no square is
// ever added to this value.
constexpr std::int64_t kFar = std::numeric_limits<std::int64_t>::max() / 4;

// The squared distance to the nearest of the points f marks (f[i] = 0 at a
// point, kFar elsewhere) along one line, for every position: the lower
// envelope of parabolas (Felzenszwalb and Huttenlocher's transform).
void DistanceAlongLine(const std::vector<std::int64_t>& f, std::vector<std::int64_t>& d,
                       std::vector<int>& v, std::vector<double>& z) {
  const int n = static_cast<int>(f.size());
  int k = -1;
  for (int q = 0; q < n; ++q) {
    if (f[q] >= kFar) continue;
    double s = 0;
    while (k >= 0) {
      const int p = v[k];
      // Where the parabolas rooted at p and q cross; beyond it q's is the lower. Points at 1 and 5
      // with f = 0 give (25 - 1) / 8 = 3.
      s = (static_cast<double>(f[q] + static_cast<std::int64_t>(q) * q) -
           static_cast<double>(f[p] + static_cast<std::int64_t>(p) * p)) /
          (2.0 * (q - p));
      // When the crossing lies at or before the start of p's own stretch, p is nowhere lowest and
      // is dropped. The first stretch starts at -1e300, so the bottom entry stays.
      if (s > z[k]) break;
      --k;
    }
    ++k;
    v[k] = q;
    z[k] = k == 0 ? -1e300 : s;
  }
  if (k < 0) {
    std::fill(d.begin(), d.end(), kFar);
    return;
  }
  // The stretches lie in increasing order, so j only moves forward and the line takes linear time.
  int j = 0;
  for (int q = 0; q < n; ++q) {
    while (j < k && z[j + 1] < q) ++j;
    const std::int64_t dq = q - v[j];
    d[q] = dq * dq + f[v[j]];
  }
}

}  // namespace

std::vector<std::uint8_t> HoleFromMaskPicture(const Bitmap& colours,
                                              const std::vector<std::uint8_t>& alpha) {
  const std::size_t count =
      static_cast<std::size_t>(colours.Width()) * static_cast<std::size_t>(colours.Height());
  std::vector<std::uint8_t> hole(count, 0);
  // Alpha that is empty or fully opaque says nothing about the hole, so the grey decides instead.
  const bool byAlpha = alpha.size() == count &&
                       std::any_of(alpha.begin(), alpha.end(), [](std::uint8_t a) { return a < 255; });
  const TColor* pixels = colours.Data();
  if (byAlpha) {
    for (std::size_t i = 0; i < count; ++i) hole[i] = alpha[i] < 128 ? 1 : 0;
  } else {
    // grey >= 128, with grey = (299 R + 587 G + 114 B + 500) / 1000 rounded
    // down: the same as 299 R + 587 G + 114 B + 500 >= 128000.
    for (std::size_t i = 0; i < count; ++i) {
      const TColor c = pixels[i];
      const std::uint32_t weighed =
          299u * (c & 0xFFu) + 587u * ((c >> 8) & 0xFFu) + 114u * ((c >> 16) & 0xFFu) + 500u;
      hole[i] = weighed >= 128000u ? 1 : 0;
    }
  }
  return hole;
}

std::vector<std::uint8_t> ReadMaskHole(const std::string& path, int width, int height,
                                       std::uint64_t maxPixels) {
  const DecodedPicture mask = ReadPictureFile(path, maxPixels);
  const int w = mask.pixels.Width(), h = mask.pixels.Height();
  if (w != width || h != height)
    throw Exception("Mask \"" + path + "\" is " + std::to_string(w) + " x " + std::to_string(h) +
                    " pixels, the picture " + std::to_string(width) + " x " +
                    std::to_string(height));
  return HoleFromMaskPicture(mask.pixels, mask.alpha);
}

Rect HoleBoxOf(const std::vector<std::uint8_t>& hole, int width, int height) {
  // Starts inside out, so the first hole pixel sets every side. Right and bottom are exclusive: a
  // lone pixel at (3, 2) gives left 3, top 2, right 4, bottom 3.
  Rect box{width, height, 0, 0};
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = hole.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x)
      if (row[x]) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x + 1);
        box.top = std::min(box.top, y);
        box.bottom = y + 1;
      }
  }
  return box.Empty() ? Rect{} : box;
}

void GrowHole(std::vector<std::uint8_t>& hole, int width, int height, int radius) {
  if (radius <= 0) return;
  const Rect box = HoleBoxOf(hole, width, height);
  if (box.Empty()) return;
  // Only pixels within the radius of the hole's box can join it.
  const int left = std::max(0, box.left - radius);
  const int top = std::max(0, box.top - radius);
  const int right = std::min(width, box.right + radius);
  const int bottom = std::min(height, box.bottom + radius);
  const int w = right - left;
  const int h = bottom - top;
  // Squared distance to the nearest hole pixel: along each column first,
  // then along each row over those.
  std::vector<std::int64_t> column(static_cast<std::size_t>(w) * h);
  const int longest = std::max(w, h);
  std::vector<std::int64_t> f, d;
  std::vector<int> v(static_cast<std::size_t>(longest));
  std::vector<double> z(static_cast<std::size_t>(longest) + 1);
  f.resize(static_cast<std::size_t>(h));
  d.resize(static_cast<std::size_t>(h));
  // The hole is only read in this pass and written in the next, so pixels that join never act as
  // sources themselves.
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y)
      f[y] = hole[static_cast<std::size_t>(top + y) * width + left + x] ? 0 : kFar;
    DistanceAlongLine(f, d, v, z);
    for (int y = 0; y < h; ++y) column[static_cast<std::size_t>(y) * w + x] = d[y];
  }
  f.resize(static_cast<std::size_t>(w));
  d.resize(static_cast<std::size_t>(w));
  // Compared as squares, with no root: for radius 2, a pixel 1 across and 1 down has 2 <= 4 and
  // joins, one 2 across and 1 down has 5 and does not.
  const std::int64_t reach = static_cast<std::int64_t>(radius) * radius;
  for (int y = 0; y < h; ++y) {
    std::copy_n(column.begin() + static_cast<std::ptrdiff_t>(y) * w, w, f.begin());
    DistanceAlongLine(f, d, v, z);
    std::uint8_t* row = hole.data() + static_cast<std::size_t>(top + y) * width + left;
    for (int x = 0; x < w; ++x)
      if (d[x] <= reach) row[x] = 1;
  }
}

std::vector<std::uint8_t> HoleBorder(const std::vector<std::uint8_t>& hole, int width,
                                     int height) {
  std::vector<std::uint8_t> border(hole.size(), 0);
  auto known = [&](int x, int y) {
    // The bounds come first so that nothing outside the vector is read.
    return x >= 0 && y >= 0 && x < width && y < height &&
           !hole[static_cast<std::size_t>(y) * width + x];
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      if (hole[i] && (known(x - 1, y) || known(x + 1, y) || known(x, y - 1) || known(x, y + 1)))
        border[i] = 1;
    }
  return border;
}

}  // namespace fillfront
