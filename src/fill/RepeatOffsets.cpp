/*
 * Matches hole-free patches of a level with similar ones elsewhere and turns the shifts between
 * them into a ranked list. KnownCentres supplies the usable patch centres; RepeatOffsets samples
 * them on a grid, starts from random matches, improves these in alternating passes and then counts
 * votes. The slots of `match` and `best` carry the state between these stages, with -1 for no
 * match yet. One generator serves all draws in turn, so reordering the loops changes the result
 * for a given seed.
 */
#include "RepeatOffsets.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "PatchDistance.h"
#include "SplitMix.h"

namespace fillfront {

namespace {

// An offset and its opposite as one: x > 0, or x == 0 and y > 0.
Point Canonical(Point o) { return (o.x < 0 || (o.x == 0 && o.y < 0)) ? Point{-o.x, -o.y} : o; }

}  // namespace

// A summed-area table with an extra zero row and column counts the hole pixels under a patch in
// four lookups, whatever r is. With r = 1 and x = 5 the patch spans columns 4 to 6: the table's
// column 7 minus its column 4. Centres nearer than r to a border stay 0.
std::vector<std::uint8_t> KnownCentres(const FillLevel& level, int r) {
  const int w = level.width, h = level.height;
  std::vector<std::uint8_t> known(static_cast<std::size_t>(w) * h, 0);
  std::vector<int> sum(static_cast<std::size_t>(w + 1) * (h + 1), 0);
  const auto at = [&](int x, int y) -> int& { return sum[static_cast<std::size_t>(y) * (w + 1) + x]; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      at(x + 1, y + 1) = at(x, y + 1) + at(x + 1, y) - at(x, y) + (level.hole[level.Index(x, y)] != 0);
  for (int y = r; y < h - r; ++y)
    for (int x = r; x < w - r; ++x)
      known[level.Index(x, y)] =
          at(x + r + 1, y + r + 1) - at(x - r, y + r + 1) - at(x + r + 1, y - r) + at(x - r, y - r) == 0;
  return known;
}

// Keeps the order, so shares gathered with the offsets still line up by index.
std::vector<Point> Doubled(const std::vector<Point>& offsets) {
  std::vector<Point> d;
  d.reserve(offsets.size());
  for (const Point& o : offsets) d.push_back(Point{2 * o.x, 2 * o.y});
  return d;
}

std::vector<Point> RepeatOffsets(const FillLevel& level, const RepeatOptions& options,
                                 std::uint64_t seed, std::vector<double>* shares) {
  if (shares != nullptr) shares->clear();
  const int r = std::clamp(options.radius, 1, 4);
  const int w = level.width, h = level.height;
  const int side = 2 * r + 1;
  if (w < 2 * side || h < 2 * side || options.count <= 0) return {};
  const std::vector<std::uint8_t> known = KnownCentres(level, r);
  std::vector<std::int32_t> centres;
  for (std::size_t i = 0; i < known.size(); ++i)
    if (known[i]) centres.push_back(static_cast<std::int32_t>(i));
  if (centres.size() < 2) return {};

  // The samples: known centres on a grid of `step` pixels, so that a large
  // level costs no more than a small one.
  const double ratio = static_cast<double>(centres.size()) / std::max(1, options.samples);
  // Rounded up so the grid is not too dense: 100,000 centres for 10,000 samples give a root of
  // 3.16 and a step of 4.
  const int step = std::max(1, static_cast<int>(std::ceil(std::sqrt(ratio))));
  const int gw = (w + step - 1) / step, gh = (h + step - 1) / step;
  std::vector<std::int32_t> match(static_cast<std::size_t>(gw) * gh, -1);
  std::vector<std::uint32_t> best(match.size(), std::numeric_limits<std::uint32_t>::max());
  const PatchDistance distance(level, r);
  SplitMix random{seed};
  const auto sampleAt = [&](int gx, int gy) { return level.Index(gx * step, gy * step); };
  // Patches closer than one side overlap, and a patch moved by a pixel or two would largely match
  // itself, flooding the counts with tiny offsets.
  const auto far = [&](std::size_t a, std::size_t b) {
    const int dx = static_cast<int>(b % w) - static_cast<int>(a % w);
    const int dy = static_cast<int>(b / w) - static_cast<int>(a / w);
    return std::max(std::abs(dx), std::abs(dy)) >= side;
  };
  // A slot's match changes only here. The bounds come first because propagation can point outside
  // the level, where Index would name a wrong pixel. Only a strictly smaller distance wins, so
  // ties keep the earlier match.
  const auto tryMatch = [&](std::size_t slot, std::size_t at, int sx, int sy) {
    if (sx < r || sy < r || sx >= w - r || sy >= h - r) return;
    const std::size_t candidate = level.Index(sx, sy);
    if (!known[candidate] || !far(at, candidate) ||
        static_cast<std::int32_t>(candidate) == match[slot])
      return;
    const std::uint32_t d = distance(at, candidate, best[slot]);
    if (d < best[slot]) {
      best[slot] = d;
      match[slot] = static_cast<std::int32_t>(candidate);
    }
  };
  for (int gy = 0; gy < gh; ++gy)
    for (int gx = 0; gx < gw; ++gx) {
      const std::size_t at = sampleAt(gx, gy);
      if (!known[at]) continue;
      for (int k = 0; k < 4 && match[static_cast<std::size_t>(gy) * gw + gx] < 0; ++k) {
        const std::size_t c = static_cast<std::size_t>(centres[random.Below(centres.size())]);
        tryMatch(static_cast<std::size_t>(gy) * gw + gx, at, static_cast<int>(c % w), static_cast<int>(c / w));
      }
    }
  const int searchRadius = std::max(w, h);
  for (int pass = 0; pass < options.passes; ++pass) {
    // Even passes run right and down, odd ones left and up, so the neighbours at gx - dir and gy -
    // dir are already updated and a good offset can cross the grid in one pass.
    const int dir = pass % 2 == 0 ? 1 : -1;
    for (int k = 0; k < gh; ++k) {
      const int gy = dir > 0 ? k : gh - 1 - k;
      for (int j = 0; j < gw; ++j) {
        const int gx = dir > 0 ? j : gw - 1 - j;
        const std::size_t slot = static_cast<std::size_t>(gy) * gw + gx;
        const std::size_t at = sampleAt(gx, gy);
        if (!known[at]) continue;
        // Propagation: the neighbours' matches, shifted back by the step.
        for (const auto& [nx, ny] : {std::pair{gx - dir, gy}, std::pair{gx, gy - dir}}) {
          if (nx < 0 || ny < 0 || nx >= gw || ny >= gh) continue;
          // With step 4, a neighbour at x = 40 matched to 100 suggests 104 for the sample at 44:
          // the same offset of 60.
          const std::int32_t n = match[static_cast<std::size_t>(ny) * gw + nx];
          if (n >= 0)
            tryMatch(slot, at, n % w + (gx - nx) * step, n / w + (gy - ny) * step);
        }
        if (match[slot] < 0) continue;
        for (int reach = searchRadius; reach >= 1; reach /= 2) {
          // Read again at each reach, so the shrinking window follows a match that has just
          // improved.
          const int bx = match[slot] % w, by = match[slot] / w;
          tryMatch(slot, at, random.Between(std::max(r, bx - reach), std::min(w - 1 - r, bx + reach)),
                   random.Between(std::max(r, by - reach), std::min(h - 1 - r, by + reach)));
        }
      }
    }
  }

  // Count the offsets, then each with its eight neighbours, and keep the
  // peaks.
  std::vector<std::pair<std::int64_t, int>> counted;
  std::vector<std::int64_t> keys;
  // Offsets stay below max(w, h) and their neighbours reach it at most, so each part plus span / 2
  // fits in 0 to span - 1 and the key can be undone. For a longer side of 100 the span is 203, and
  // (12, -3) becomes 113 * 203 + 98 = 23037.
  const std::int64_t span = 2LL * std::max(w, h) + 3;
  const auto key = [&](Point o) { return (static_cast<std::int64_t>(o.x) + span / 2) * span + (o.y + span / 2); };
  for (std::size_t slot = 0; slot < match.size(); ++slot) {
    if (match[slot] < 0) continue;
    const std::size_t at = sampleAt(static_cast<int>(slot % gw), static_cast<int>(slot / gw));
    const Point o = Canonical(Point{match[slot] % w - static_cast<int>(at % w),
                                    match[slot] / w - static_cast<int>(at / w)});
    keys.push_back(key(o));
  }
  if (keys.empty()) return {};
  const std::size_t matched = keys.size();
  std::sort(keys.begin(), keys.end());
  for (std::size_t i = 0; i < keys.size();) {
    std::size_t j = i;
    while (j < keys.size() && keys[j] == keys[i]) ++j;
    counted.emplace_back(keys[i], static_cast<int>(j - i));
    i = j;
  }
  const auto countOf = [&](std::int64_t k) {
    const auto it = std::lower_bound(counted.begin(), counted.end(), std::pair<std::int64_t, int>{k, 0});
    return it != counted.end() && it->first == k ? it->second : 0;
  };
  struct Peak {
    Point offset;
    int votes;
  };
  std::vector<Peak> peaks;
  for (const auto& [k, n] : counted) {
    const Point o{static_cast<int>(k / span - span / 2), static_cast<int>(k % span - span / 2)};
    int votes = 0;
    // Neighbours are folded too, which matters at x = 0: (-1, 8) beside (0, 8) was counted as (1,
    // -8).
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) votes += countOf(key(Canonical(Point{o.x + dx, o.y + dy})));
    peaks.push_back(Peak{o, votes});
  }
  std::sort(peaks.begin(), peaks.end(), [](const Peak& a, const Peak& b) {
    if (a.votes != b.votes) return a.votes > b.votes;
    return a.offset.x != b.offset.x ? a.offset.x < b.offset.x : a.offset.y < b.offset.y;
  });
  const int least = std::max(3, static_cast<int>(std::ceil(options.minShare * static_cast<double>(matched))));
  std::vector<Point> kept;
  for (const Peak& p : peaks) {
    if (p.votes < least || static_cast<int>(kept.size()) >= options.count) break;
    // Offsets at most 2 apart share neighbours, so keeping both would count the same matches
    // twice. The opposite is compared as well, for peaks across the fold at x = 0.
    const bool near = std::any_of(kept.begin(), kept.end(), [&](const Point& q) {
      return std::max(std::abs(q.x - p.offset.x), std::abs(q.y - p.offset.y)) <= 2 ||
             std::max(std::abs(q.x + p.offset.x), std::abs(q.y + p.offset.y)) <= 2;
    });
    if (near) continue;
    kept.push_back(p.offset);
    if (shares != nullptr) shares->push_back(static_cast<double>(p.votes) / static_cast<double>(matched));
  }
  return kept;
}

}  // namespace fillfront
