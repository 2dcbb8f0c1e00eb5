#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "PatchVote.h"
#include "VoteRows.h"

namespace fillfront {

namespace {

constexpr int kChannels = 3;

// A difference between the two guides of a pair, per channel, beyond
// which they are taken to disagree.  Chosen on the benchmark's free-form
// masks at 512 (8, 12, 16, 32 and 64 tried): below it the meld began to
// take texture out, above it the blobs came back.
constexpr float kGuidesDisagree = 16;

// How far from a hole pixel, in the level's pixels, the values that bound
// its melded values lie, and by how much it may pass them.  Chosen on the
// benchmark's free-form masks at 512 (reaches of 6, 8 and 12 pixels and
// margins of 4 and 8 levels tried, all within 0.002 of the edge F1 and
// 0.003 of the texture): the garden's glow was faint at 8, and brighter
// at a reach of 16.
constexpr int kNearReach = 8;
constexpr float kNearMargin = 8;

int Channel(TColor c, int k) { return k == 0 ? RedOf(c) : k == 1 ? GreenOf(c) : BlueOf(c); }

// The melding's linear system over the hole's pixels: per pixel its four
// neighbours' places (another hole pixel's number, or a known pixel whose
// value is fixed), and what the picture says each difference to them
// should be.
struct MeldSystem {
  // Per hole pixel and direction (left, right, up, down): the number of the
  // neighbouring hole pixel, -1 for a known neighbour, -2 for none (past
  // the level's border).
  std::vector<std::array<std::int32_t, 4>> neighbour;
  // Per hole pixel, direction and channel: the value the neighbour should
  // have less the pixel's own (the guide); for a known neighbour, its
  // value less the guide, which is then what the pixel should be.
  std::vector<std::array<float, 4 * kChannels>> pull;
  std::vector<std::array<float, kChannels>> target;  // the nearest vote's values, or the anchor's
  std::vector<std::uint8_t> parity;                  // (x + y) % 2
};

}  // namespace

double ResolveMelded(FillLevel& level, const VoteTally& tally, const MeldOptions& options,
                     RowWorkers& workers) {
  if (tally.kind != VoteKind::Nearest) return Resolve(level, tally, workers);
  const int w = level.width, h = level.height;
  // The hole pixels' numbers, over the box that holds them.
  int bx0 = w, by0 = h, bx1 = -1, by1 = -1;
  for (int y = 0; y < h; ++y) {
    const std::size_t a = tally.rowStart[static_cast<std::size_t>(y)];
    const std::size_t b = tally.rowStart[static_cast<std::size_t>(y) + 1];
    if (a == b) continue;
    by0 = std::min(by0, y), by1 = y;
    bx0 = std::min(bx0, static_cast<int>(tally.pixel[a] - level.Index(0, y)));
    bx1 = std::max(bx1, static_cast<int>(tally.pixel[b - 1] - level.Index(0, y)));
  }
  if (bx1 < 0) return 0.0;
  const int bw = bx1 - bx0 + 1;
  std::vector<std::int32_t> number(static_cast<std::size_t>(bw) * (by1 - by0 + 1), -1);
  for (std::size_t k = 0; k < tally.pixel.size(); ++k) {
    const std::size_t i = tally.pixel[k];
    const int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
    number[static_cast<std::size_t>(y - by0) * bw + (x - bx0)] = static_cast<std::int32_t>(k);
  }
  const auto numberAt = [&](int x, int y) -> std::int32_t {
    if (x < 0 || y < 0 || x >= w || y >= h) return -2;
    if (x < bx0 || x > bx1 || y < by0 || y > by1) return -1;
    return number[static_cast<std::size_t>(y - by0) * bw + (x - bx0)];
  };
  const auto known = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < w && y < h && !level.hole[level.Index(x, y)];
  };

  // The guides: between hole pixel p and its neighbour q, what the
  // picture holds between p's source and the pixel beside it, and between
  // q's source and the pixel beside that, averaged where both are known
  // and agree, the one nearer to the vote where they disagree; where
  // neither is known, the nearest vote's own difference.
  MeldSystem s;
  const std::size_t count = tally.pixel.size();
  s.neighbour.resize(count);
  s.pull.resize(count);
  s.target.resize(count);
  s.parity.resize(count);
  const auto valueOf = [&](std::size_t k) {
    const std::int32_t from = tally.nearest[k];
    return from >= 0 ? level.colours[static_cast<std::size_t>(from)] : level.colours[tally.pixel[k]];
  };
  constexpr int kDx[4] = {-1, 1, 0, 0}, kDy[4] = {0, 0, -1, 1};
  ForEachTallied(tally, h, workers, [&](std::size_t k, int y) {
    const int x = static_cast<int>(tally.pixel[k] - level.Index(0, y));
    const TColor own = valueOf(k);
    const TColor anchor = options.anchor != nullptr ? (*options.anchor)[tally.pixel[k]] : own;
    for (int c = 0; c < kChannels; ++c) s.target[k][static_cast<std::size_t>(c)] = static_cast<float>(Channel(anchor, c));
    s.parity[k] = static_cast<std::uint8_t>((x + y) & 1);
    const std::int32_t from = tally.nearest[k];
    const int fx = from >= 0 ? from % w : -1, fy = from >= 0 ? from / w : -1;
    for (int d = 0; d < 4; ++d) {
      const int nx = x + kDx[d], ny = y + kDy[d];
      const std::int32_t n = numberAt(nx, ny);
      s.neighbour[k][static_cast<std::size_t>(d)] = n;
      if (n == -2) continue;
      // What the nearest vote itself holds from p to q.
      const TColor other = n >= 0 ? valueOf(static_cast<std::size_t>(n)) : level.colours[level.Index(nx, ny)];
      float shown[kChannels];
      for (int c = 0; c < kChannels; ++c) shown[c] = static_cast<float>(Channel(other, c) - Channel(own, c));
      float guide[kChannels] = {0, 0, 0};
      int guides = 0;
      // What the picture holds from pixel a to pixel b.  Where the two
      // guides disagree (one source lies at an edge that the other has
      // not, a pixel aside), their mean would put half an edge where the
      // vote shows none, and the solve would spread it into a blob of a
      // colour of neither side: the guide nearer to what the vote shows
      // is taken alone, all its channels (one channel from each would
      // make a hue that neither has).
      const auto addGuide = [&](std::size_t a, std::size_t b) {
        float g[kChannels];
        bool disagree = false;
        float nearer = 0, farther = 0;  // this guide's and the first's distance to the vote
        for (int c = 0; c < kChannels; ++c) {
          g[c] = static_cast<float>(Channel(level.colours[b], c) - Channel(level.colours[a], c));
          disagree = disagree || std::abs(g[c] - guide[c]) > kGuidesDisagree;
          nearer += std::abs(g[c] - shown[c]);
          farther += std::abs(guide[c] - shown[c]);
        }
        for (int c = 0; c < kChannels; ++c) {
          if (guides == 0 || !disagree) guide[c] += g[c];
          else guide[c] = 2 * (nearer < farther ? g[c] : guide[c]);  // halved with the mean below
        }
        ++guides;
      };
      // p's source and the pixel beside it.
      if (from >= 0 && known(fx + kDx[d], fy + kDy[d]))
        addGuide(static_cast<std::size_t>(from), level.Index(fx + kDx[d], fy + kDy[d]));
      // q's source and the pixel beside it, towards p.
      const std::int32_t qfrom = n >= 0 ? tally.nearest[static_cast<std::size_t>(n)] : -1;
      if (qfrom >= 0 && known(qfrom % w - kDx[d], qfrom / w - kDy[d]))
        addGuide(level.Index(qfrom % w - kDx[d], qfrom / w - kDy[d]), static_cast<std::size_t>(qfrom));
      for (int c = 0; c < kChannels; ++c) {
        const float g = guides > 0 ? guide[c] / static_cast<float>(guides) : shown[c];
        // For a known neighbour: the value the pixel should have.
        s.pull[k][static_cast<std::size_t>(4 * c + d)] =
            n >= 0 ? g : static_cast<float>(Channel(other, c)) - g;
      }
    }
  });

  // Red-black over-relaxed Gauss-Seidel on
  //   sum over neighbours (u_q - u_p - g_pq)^2 + screen * (u_p - t_p)^2,
  // from the target's values: the pixels of one colour of the
  // chessboard read only the other's, so any number of threads gives the
  // same values.
  std::vector<std::array<float, kChannels>> u(s.target);
  const float screen = static_cast<float>(options.screen);
  const float omega = static_cast<float>(options.relaxation);
  for (int sweep = 0; sweep < options.sweeps; ++sweep)
    for (int colour = 0; colour < 2; ++colour)
      ForEachTallied(tally, h, workers, [&](std::size_t k, int) {
        if (s.parity[k] != colour) return;
        float sum[kChannels] = {0, 0, 0};
        float weight = screen;
        for (int d = 0; d < 4; ++d) {
          const std::int32_t n = s.neighbour[k][static_cast<std::size_t>(d)];
          if (n == -2) continue;
          weight += 1;
          for (int c = 0; c < kChannels; ++c) {
            const float pull = s.pull[k][static_cast<std::size_t>(4 * c + d)];
            sum[c] += n >= 0 ? u[static_cast<std::size_t>(n)][static_cast<std::size_t>(c)] - pull : pull;
          }
        }
        for (int c = 0; c < kChannels; ++c) {
          float& v = u[k][static_cast<std::size_t>(c)];
          const float solved = (sum[c] + screen * s.target[k][static_cast<std::size_t>(c)]) / weight;
          v += omega * (solved - v);
        }
      });

  // No value beyond those the vote took from the picture (and the anchor
  // held): a guide's differences summed along a long way may overshoot
  // them.
  std::array<float, kChannels> low{255, 255, 255}, high{0, 0, 0};
  const auto widen = [&](int c, float v) {
    low[static_cast<std::size_t>(c)] = std::min(low[static_cast<std::size_t>(c)], v);
    high[static_cast<std::size_t>(c)] = std::max(high[static_cast<std::size_t>(c)], v);
  };
  for (std::size_t k = 0; k < count; ++k)
    for (int c = 0; c < kChannels; ++c) widen(c, s.target[k][static_cast<std::size_t>(c)]);
  // The targets are the nearest vote's values unless anchored.
  if (options.anchor != nullptr)
    for (std::size_t k = 0; k < count; ++k) {
      const TColor own = valueOf(k);
      for (int c = 0; c < kChannels; ++c) widen(c, static_cast<float>(Channel(own, c)));
    }
  // Nor far beyond the values near it: where a guide's edge is sharper
  // than the vote's (sources from an edge in focus, a blurred edge in the
  // hole), the solve puts the difference beside it, a glow of a colour
  // brighter than any around.  A seam's fade stays within the values on
  // its two sides.  The range of the values the hole stays near (the
  // vote's, or the anchor's) and of the known pixels within kNearReach of
  // each hole pixel, widened by kNearMargin: rows first, then columns at
  // the hole's pixels.
  const int ex0 = std::max(0, bx0 - kNearReach), ey0 = std::max(0, by0 - kNearReach);
  const int ex1 = std::min(w - 1, bx1 + kNearReach), ey1 = std::min(h - 1, by1 + kNearReach);
  const int ew = ex1 - ex0 + 1;
  // Per pixel of the box grown by the reach: the least and the most of
  // each channel along its row within reach, only where a hole pixel's
  // column reads it (its own within reach above and below: a large box
  // may hold a thin stroke).
  const std::size_t grown = static_cast<std::size_t>(ew) * (ey1 - ey0 + 1);
  std::vector<std::array<std::uint8_t, 2 * kChannels>> along(grown);
  std::vector<std::uint8_t> read(grown, 0);
  for (std::size_t k = 0; k < count; ++k) {
    const int x = static_cast<int>(tally.pixel[k] % w), y = static_cast<int>(tally.pixel[k] / w);
    for (int yy = std::max(ey0, y - kNearReach); yy <= std::min(ey1, y + kNearReach); ++yy)
      read[static_cast<std::size_t>(yy - ey0) * ew + (x - ex0)] = 1;
  }
  // The value a pixel bounds its neighbours by: a known pixel's own, a
  // hole pixel's target.
  const auto referenceAt = [&](int x, int y) {
    std::array<int, kChannels> v;
    const std::int32_t n = numberAt(x, y);
    for (int c = 0; c < kChannels; ++c)
      v[static_cast<std::size_t>(c)] =
          n < 0 ? Channel(level.colours[level.Index(x, y)], c)
                : static_cast<int>(std::lround(s.target[static_cast<std::size_t>(n)][static_cast<std::size_t>(c)]));
    return v;
  };
  workers.Reduce<int>(
      ey0, ey1 + 1, 0,
      [&](int y, int&, std::vector<float>&) {
        const std::uint8_t* wanted = read.data() + static_cast<std::size_t>(y - ey0) * ew;
        if (std::find(wanted, wanted + ew, 1) == wanted + ew) return;
        std::vector<std::array<int, kChannels>> row(static_cast<std::size_t>(ew));
        for (int x = ex0; x <= ex1; ++x) row[static_cast<std::size_t>(x - ex0)] = referenceAt(x, y);
        for (int x = 0; x < ew; ++x) {
          if (!wanted[x]) continue;
          std::array<std::uint8_t, 2 * kChannels>& a = along[static_cast<std::size_t>(y - ey0) * ew + x];
          for (int c = 0; c < kChannels; ++c) {
            int least = 255, most = 0;
            for (int xx = std::max(0, x - kNearReach); xx <= std::min(ew - 1, x + kNearReach); ++xx) {
              const int v = row[static_cast<std::size_t>(xx)][static_cast<std::size_t>(c)];
              least = std::min(least, v);
              most = std::max(most, v);
            }
            a[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(least);
            a[static_cast<std::size_t>(kChannels + c)] = static_cast<std::uint8_t>(most);
          }
        }
      },
      [](int, int) { return 0; });
  const auto nearRange = [&](std::size_t k, float* least, float* most) {
    const int x = static_cast<int>(tally.pixel[k] % w), y = static_cast<int>(tally.pixel[k] / w);
    for (int c = 0; c < kChannels; ++c) least[c] = 255, most[c] = 0;
    for (int yy = std::max(ey0, y - kNearReach); yy <= std::min(ey1, y + kNearReach); ++yy) {
      const std::array<std::uint8_t, 2 * kChannels>& a = along[static_cast<std::size_t>(yy - ey0) * ew + (x - ex0)];
      for (int c = 0; c < kChannels; ++c) {
        least[c] = std::min(least[c], static_cast<float>(a[static_cast<std::size_t>(c)]));
        most[c] = std::max(most[c], static_cast<float>(a[static_cast<std::size_t>(kChannels + c)]));
      }
    }
    for (int c = 0; c < kChannels; ++c) least[c] -= kNearMargin, most[c] += kNearMargin;
  };
  // Every hole pixel takes its melded values, rounded, within both
  // ranges; its texture feature from its source.
  return ApplyTallied(level, tally, workers, [&](std::size_t k, TColor& colour, std::uint8_t& texture) {
    float least[kChannels], most[kChannels];
    nearRange(k, least, most);
    int v[kChannels];
    for (int c = 0; c < kChannels; ++c) {
      const float lo = std::max(low[static_cast<std::size_t>(c)], least[c]);
      const float hi = std::max(lo, std::min(high[static_cast<std::size_t>(c)], most[c]));
      v[c] = static_cast<int>(std::lround(std::clamp(u[k][static_cast<std::size_t>(c)], lo, hi)));
    }
    colour = RGB(v[0], v[1], v[2]);
    if (tally.nearest[k] >= 0) texture = level.texture[static_cast<std::size_t>(tally.nearest[k])];
  });
}

}  // namespace fillfront
