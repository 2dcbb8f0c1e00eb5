#include "TexturePlane.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "PushPull.h"
#include "RowWorkers.h"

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
      out[i] = EightGrey(c);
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
    const std::uint8_t* fine = level.fineTexture.empty() ? nullptr : level.fineTexture.data() + level.Index(0, y);
    for (int x = r.left; x < r.right; ++x) {
      if (knownOnly && hole[x]) continue;
      const int* column = across.data() + (x - r.left);
      int sum = 0;
      for (int wy = wy0; wy <= wy1; ++wy) sum += column[static_cast<std::size_t>(wy - y0) * rw];
      int feature = std::min(255, static_cast<int>(sum * scale + 0.5));
      if (fine != nullptr) feature = std::min(255, feature + fine[x]);
      texture[x] = static_cast<std::uint8_t>(feature);
    }
  }
}

namespace {

// body(y) for every row of [0, h), on `workers` when there are some, a
// block of at least minRows rows each (RowWorkers' own least by default):
// each row's work stands alone, so the values are the same either way.
template <typename Body>
void ForRows(RowWorkers* workers, int h, Body body, int minRows = 8) {
  if (workers == nullptr) {
    for (int y = 0; y < h; ++y) body(y);
    return;
  }
  workers->Reduce<int>(
      0, h, 0, [&](int y, int&, std::vector<float>&) { body(y); }, [](int a, int) { return a; }, minRows);
}

}  // namespace

void KnownTexture(FillLevel& finest, double gain, RowWorkers* workers) {
  const int w = finest.width, h = finest.height;
  finest.fineTexture.assign(static_cast<std::size_t>(w) * h, 0);
  if (w <= 0 || h <= 0 || gain <= 0) return;
  constexpr int kReach = 2;
  // Eight times the grey value (as SetTexture), and per pixel the sum of
  // its known differences |dI/dx| + |dI/dy| and how many it has (0 to 2).
  const auto greyAt = [&](std::size_t i) { return EightGrey(finest.colours[i]); };
  // (A sum of two differences of eight greys fits 16 bits, a window's
  // sum over five of them too.)
  std::vector<std::uint16_t> gradient(static_cast<std::size_t>(w) * h, 0);
  std::vector<std::uint8_t> counted(static_cast<std::size_t>(w) * h, 0);
  ForRows(workers, h, [&](int y) {
    for (int x = 0; x < w; ++x) {
      const std::size_t i = finest.Index(x, y);
      int sum = 0, n = 0;
      const std::size_t left = finest.Index(std::max(x - 1, 0), y);
      const std::size_t right = finest.Index(std::min(x + 1, w - 1), y);
      if (!finest.hole[left] && !finest.hole[right]) {
        sum += std::abs(greyAt(right) - greyAt(left));
        ++n;
      }
      const std::size_t up = finest.Index(x, std::max(y - 1, 0));
      const std::size_t down = finest.Index(x, std::min(y + 1, h - 1));
      if (!finest.hole[up] && !finest.hole[down]) {
        sum += std::abs(greyAt(down) - greyAt(up));
        ++n;
      }
      gradient[i] = static_cast<std::uint16_t>(sum);
      counted[i] = static_cast<std::uint8_t>(n);
    }
  });
  // Window sums, columns first then rows, of the differences and of their
  // count; the feature is the mean scaled as SetTexture's (two differences
  // a pixel, 25 pixels a window).
  const std::size_t n = static_cast<std::size_t>(w) * h;
  std::vector<std::uint16_t> across(n);
  std::vector<std::uint8_t> acrossCount(n);
  ForRows(workers, h, [&](int y) {
    for (int x = 0; x < w; ++x) {
      int sum = 0, count = 0;
      for (int wx = std::max(x - kReach, 0); wx <= std::min(x + kReach, w - 1); ++wx) {
        sum += gradient[finest.Index(wx, y)];
        count += counted[finest.Index(wx, y)];
      }
      across[finest.Index(x, y)] = static_cast<std::uint16_t>(sum);
      acrossCount[finest.Index(x, y)] = static_cast<std::uint8_t>(count);
    }
  });
  const double scale = gain / (16.0 * 25.0) * 50.0;
  ForRows(workers, h, [&](int y) {
    for (int x = 0; x < w; ++x) {
      const std::size_t i = finest.Index(x, y);
      if (finest.hole[i]) continue;
      int sum = 0, count = 0;
      for (int wy = std::max(y - kReach, 0); wy <= std::min(y + kReach, h - 1); ++wy) {
        sum += across[finest.Index(x, wy)];
        count += acrossCount[finest.Index(x, wy)];
      }
      const int feature = count == 0 ? 0 : std::min(255, static_cast<int>(sum * scale / count + 0.5));
      finest.fineTexture[i] = static_cast<std::uint8_t>(feature);
    }
  });
}

std::vector<std::uint8_t> KnownBusyness(const FillLevel& level, const std::vector<std::uint8_t>& hole) {
  // A 9 x 9 window and its median.  A window of 7 left a thin filament
  // in a smooth sky busy enough (at a quarter of TwoWings' size) that the
  // start carried it on, as the 5 x 5 mean of SetTexture's feature did.
  constexpr int kReach = 4;
  constexpr int kNone = -1;
  const int w = level.width, h = level.height;
  std::vector<std::uint8_t> busy(static_cast<std::size_t>(std::max(w, 0)) * std::max(h, 0), 0);
  if (w <= 0 || h <= 0) return busy;
  const auto grey = [&](std::size_t i) { return EightGrey(level.colours[i]); };
  // Per known pixel, |dI/dx| + |dI/dy| (central differences of the grey,
  // rounded) from the pairs of neighbours outside the hole (the one pair
  // twice where the other reaches into it), at most 255; kNone where it
  // has no such pair.  The median of the rounded values is the rounded
  // median.
  std::vector<std::int16_t> gradient(busy.size(), kNone);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t i = level.Index(x, y);
      if (hole[i]) continue;
      int sum = 0, parts = 0;
      const std::size_t l = level.Index(std::max(x - 1, 0), y), r = level.Index(std::min(x + 1, w - 1), y);
      const std::size_t u = level.Index(x, std::max(y - 1, 0)), d = level.Index(x, std::min(y + 1, h - 1));
      if (!hole[l] && !hole[r]) sum += std::abs(grey(r) - grey(l)), ++parts;
      if (!hole[u] && !hole[d]) sum += std::abs(grey(d) - grey(u)), ++parts;
      // Eight times the grey: an eighth of the sum is the grey's.
      if (parts > 0) gradient[i] = static_cast<std::int16_t>(std::min(255, (sum * 2 / parts + 4) / 8));
    }
  // Along each row, a histogram of the window's values, a column in and a
  // column out at each step, and its lower median followed from the last
  // one (Huang's running median).
  std::array<int, 256> count{};
  for (int y = 0; y < h; ++y) {
    const int y0 = std::max(y - kReach, 0), y1 = std::min(y + kReach, h - 1);
    count.fill(0);
    int values = 0, median = 0, below = 0;  // below: the values under `median`
    const auto column = [&](int x, int step) {
      if (x < 0 || x >= w) return;
      for (int wy = y0; wy <= y1; ++wy) {
        const int g = gradient[level.Index(x, wy)];
        if (g == kNone) continue;
        count[static_cast<std::size_t>(g)] += step;
        values += step;
        if (g < median) below += step;
      }
    };
    for (int x = 0; x < kReach; ++x) column(x, 1);
    for (int x = 0; x < w; ++x) {
      column(x + kReach, 1);
      column(x - kReach - 1, -1);
      if (values == 0 || hole[level.Index(x, y)]) continue;
      const int rank = (values - 1) / 2;
      while (below > rank) below -= count[static_cast<std::size_t>(--median)];
      while (below + count[static_cast<std::size_t>(median)] <= rank) below += count[static_cast<std::size_t>(median++)];
      busy[level.Index(x, y)] = static_cast<std::uint8_t>(median);
    }
  }
  return busy;
}

std::vector<std::uint8_t> CarriedDown(const std::vector<std::uint8_t>& plane, const FillLevel& fine,
                                      const FillLevel& coarse) {
  std::vector<std::uint8_t> carried(static_cast<std::size_t>(coarse.width) * coarse.height, 0);
  if (plane.size() != static_cast<std::size_t>(fine.width) * fine.height) return carried;
  for (int y = 0; y < coarse.height; ++y)
    for (int x = 0; x < coarse.width; ++x) {
      const std::size_t i = coarse.Index(x, y);
      if (coarse.hole[i]) continue;
      int sum = 0, n = 0;
      for (int fy = 2 * y; fy <= std::min(2 * y + 1, fine.height - 1); ++fy)
        for (int fx = 2 * x; fx <= std::min(2 * x + 1, fine.width - 1); ++fx) {
          sum += plane[fine.Index(fx, fy)];
          ++n;
        }
      if (n > 0) carried[i] = static_cast<std::uint8_t>((sum + n / 2) / n);
    }
  return carried;
}

void CarryTextureDown(const FillLevel& fine, FillLevel& coarse) {
  coarse.fineTexture = CarriedDown(fine.fineTexture, fine, coarse);
}

namespace {

// TextureBesideLoneEdges for the rows [y0, y1) of `finest`, into `out`.
// The sums are of integers, so any split of the rows gives the same
// values.
void LoneEdgeRows(const FillLevel& finest, int y0, int y1, std::vector<std::uint8_t>& out) {
  const int w = finest.width, h = finest.height;
  constexpr int kReach = kLoneEdgeReach;
  constexpr int kRows = 2 * kReach + 1;
  const auto greyAt = [&](int x, int y) { return EightGrey(finest.colours[finest.Index(x, y)]); };
  const auto known = [&](int x, int y) { return !finest.hole[finest.Index(x, y)]; };
  // Per row in the window's ring: along the row, the sums over the
  // window's width of each pixel's two differences of eight greys
  // (between known pixels; 0 where one of the pair is in the hole or past
  // the border) and of their length, rounded.
  struct Sums {
    std::vector<std::int32_t> gx, gy, length;
  };
  const std::size_t width = static_cast<std::size_t>(w);
  std::vector<Sums> ring(kRows);
  std::vector<std::int32_t> dx(width), dy(width), len(width);
  const auto rowSums = [&](int y, Sums& s) {
    for (int x = 0; x < w; ++x) {
      int gx = 0, gy = 0;
      if (x > 0 && x + 1 < w && known(x - 1, y) && known(x + 1, y)) gx = greyAt(x + 1, y) - greyAt(x - 1, y);
      if (y > 0 && y + 1 < h && known(x, y - 1) && known(x, y + 1)) gy = greyAt(x, y + 1) - greyAt(x, y - 1);
      dx[static_cast<std::size_t>(x)] = gx;
      dy[static_cast<std::size_t>(x)] = gy;
      len[static_cast<std::size_t>(x)] = static_cast<std::int32_t>(std::lround(std::sqrt(static_cast<double>(gx * gx + gy * gy))));
    }
    s.gx.assign(width, 0);
    s.gy.assign(width, 0);
    s.length.assign(width, 0);
    std::int32_t sx = 0, sy = 0, sl = 0;
    for (int x = 0; x < w + kReach; ++x) {
      if (x < w) {
        const std::size_t i = static_cast<std::size_t>(x);
        sx += dx[i], sy += dy[i], sl += len[i];
      }
      if (x >= kRows) {
        const std::size_t i = static_cast<std::size_t>(x - kRows);
        sx -= dx[i], sy -= dy[i], sl -= len[i];
      }
      if (x >= kReach) {
        const std::size_t i = static_cast<std::size_t>(x - kReach);
        s.gx[i] = sx, s.gy[i] = sy, s.length[i] = sl;
      }
    }
  };
  // The window's sums, slid down the rows: a row enters as the window
  // reaches it and leaves from the ring's slot that the next row takes.
  std::vector<std::int64_t> cx(width, 0), cy(width, 0), cl(width, 0);
  const auto add = [&](const Sums& s, int sign) {
    for (std::size_t x = 0; x < width; ++x) {
      cx[x] += sign * s.gx[x];
      cy[x] += sign * s.gy[x];
      cl[x] += sign * s.length[x];
    }
  };
  const int first = std::max(0, y0 - kReach);
  for (int y = first; y < y1 + kReach; ++y) {
    Sums& slot = ring[static_cast<std::size_t>(y % kRows)];
    if (y - kRows >= first) add(slot, -1);
    if (y < h) {
      rowSums(y, slot);
      add(slot, 1);
    }
    const int at = y - kReach;
    if (at < y0) continue;
    for (int x = 0; x < w; ++x) {
      const std::size_t i = finest.Index(x, at);
      if (finest.hole[i] || finest.fineTexture[i] == 0) continue;
      const double total = static_cast<double>(cl[static_cast<std::size_t>(x)]);
      const double sx = static_cast<double>(cx[static_cast<std::size_t>(x)]);
      const double sy = static_cast<double>(cy[static_cast<std::size_t>(x)]);
      const double oneWay = total > 0 ? std::min(1.0, std::sqrt(sx * sx + sy * sy) / total) : 0;
      const double keep = std::clamp((kLoneEdgeAt - oneWay) / (kLoneEdgeAt - kLoneEdgeFrom), 0.0, 1.0);
      out[i] = static_cast<std::uint8_t>(std::lround(finest.fineTexture[i] * keep));
    }
  }
}

}  // namespace

std::vector<std::uint8_t> TextureBesideLoneEdges(const FillLevel& finest, RowWorkers* workers) {
  const int h = finest.height;
  const std::size_t n = static_cast<std::size_t>(finest.width) * h;
  std::vector<std::uint8_t> out(n, 0);
  if (finest.fineTexture.size() != n || n == 0) return out;
  // Bands of rows, each sliding its own window: a band of fewer rows than
  // some four windows' heights would cost more than it saves.
  constexpr int kBandRows = 8 * kLoneEdgeReach;
  const int bands = workers == nullptr ? 1 : std::clamp(h / kBandRows, 1, static_cast<int>(workers->Threads()));
  const auto band = [&](int b) {
    LoneEdgeRows(finest, static_cast<int>(static_cast<long long>(h) * b / bands),
                 static_cast<int>(static_cast<long long>(h) * (b + 1) / bands), out);
  };
  ForRows(workers, bands, band, 1);
  return out;
}

void SpreadTexture(FillLevel& level) { SpreadTexture(level, level.fineTexture); }

void SpreadTexture(FillLevel& level, const std::vector<std::uint8_t>& from) {
  const std::size_t n = static_cast<std::size_t>(level.width) * level.height;
  // (A copy: `from` may be the level's own features, which change below.)
  const std::vector<std::uint8_t> values = from.size() == n ? from : level.fineTexture;
  if (level.fineTexture.size() != n) level.fineTexture.assign(n, 0);
  std::vector<std::array<double, 1>> sum(n, {0.0});
  std::vector<double> weight(n, 0);
  // What `from` leaves out of the known features, on the mean, is given
  // back to every hole pixel alike.
  double evenly = 0;
  long long known = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (!level.hole[i]) {
      sum[i][0] = values.size() == n ? values[i] : 0;
      weight[i] = 1;
      evenly += static_cast<double>(level.fineTexture[i]) - sum[i][0];
      ++known;
    }
  if (known == 0) return;
  evenly = std::max(0.0, evenly / static_cast<double>(known));
  // Every hole pixel takes the known features around it, spread smoothly.
  PushPull(level.width, level.height, sum, weight);
  for (std::size_t i = 0; i < n; ++i)
    if (level.hole[i])
      level.fineTexture[i] = static_cast<std::uint8_t>(std::clamp(sum[i][0] + evenly + 0.5, 0.0, 255.0));
}

}  // namespace fillfront
