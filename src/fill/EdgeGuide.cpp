#include "EdgeGuide.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace fillfront {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kAngleBins = 360;
// A line's votes lie within this many angle bins of its peak.
constexpr int kNearBins = 8;

struct Vote {
  double x, y;
  double angle;     // of the gradient, the edge's normal, in [0, 2 pi)
  double strength;  // the gradient's magnitude
};

int Grey(TColor c) {
  const int r = static_cast<int>(c & 0xFF), g = static_cast<int>((c >> 8) & 0xFF);
  const int b = static_cast<int>((c >> 16) & 0xFF);
  return (77 * r + 150 * g + 29 * b + 128) >> 8;
}

// Chessboard distance to the nearest hole pixel, up to `reach` (reach + 1
// beyond it).
std::vector<std::uint8_t> NearHole(const FillLevel& level, int reach) {
  const int w = level.width, h = level.height;
  std::vector<std::uint8_t> distance(level.hole.size(), static_cast<std::uint8_t>(reach + 1));
  std::vector<std::size_t> front, next;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t i = level.Index(x, y);
      if (level.hole[i] == 0) continue;
      distance[i] = 0;
      // Only the hole's border pixels start the walk outwards.
      bool border = false;
      for (int ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1) && !border; ++ny)
        for (int nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx)
          if (level.hole[level.Index(nx, ny)] == 0) {
            border = true;
            break;
          }
      if (border) front.push_back(i);
    }
  for (int d = 1; d <= reach && !front.empty(); ++d) {
    next.clear();
    for (const std::size_t i : front) {
      const int x = static_cast<int>(i % static_cast<std::size_t>(w));
      const int y = static_cast<int>(i / static_cast<std::size_t>(w));
      for (int ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny)
        for (int nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx) {
          const std::size_t j = level.Index(nx, ny);
          if (distance[j] > d) {
            distance[j] = static_cast<std::uint8_t>(d);
            next.push_back(j);
          }
        }
    }
    front.swap(next);
  }
  return distance;
}

// The votes of the known pixels near the hole (step 1 of EdgeGuide.h).
// Holds a byte of grey and a byte of distance per pixel, and the
// gradients of five rows.
std::vector<Vote> EdgeVotes(const FillLevel& level, const GuideOptions& options) {
  const int w = level.width, h = level.height;
  const std::vector<std::uint8_t> near = NearHole(level, kGuideBand + 3);
  std::vector<std::uint8_t> grey(level.hole.size(), 0);
  for (std::size_t i = 0; i < level.hole.size(); ++i)
    if (near[i] <= kGuideBand + 3 && level.hole[i] == 0)
      grey[i] = static_cast<std::uint8_t>(Grey(level.colours[i]));
  // The Sobel gradient / 4 of the rows a vote's 5 x 5 window reaches,
  // kept for five rows at a time: row y in slot y % 5, with `has` 0 where
  // the 3 x 3 around a pixel is not all known and inside, or the pixel is
  // out of every window's reach.
  const std::size_t width = static_cast<std::size_t>(w);
  std::vector<double> gxs(5 * width, 0), gys(5 * width, 0);
  std::vector<std::uint8_t> has(5 * width, 0);
  const auto fillRow = [&](int y) {
    const std::size_t slot = static_cast<std::size_t>(y % 5) * width;
    std::fill(has.begin() + static_cast<std::ptrdiff_t>(slot),
              has.begin() + static_cast<std::ptrdiff_t>(slot + width), 0);
    if (y < 1 || y + 1 >= h) return;
    const std::uint8_t* up = grey.data() + level.Index(0, y - 1);
    const std::uint8_t* mid = grey.data() + level.Index(0, y);
    const std::uint8_t* down = grey.data() + level.Index(0, y + 1);
    const std::uint8_t* reach = near.data() + level.Index(0, y);
    for (int x = 1; x + 1 < w; ++x) {
      // Under 2: a hole pixel within the 3 x 3.
      if (reach[x] < 2 || reach[x] > kGuideBand + 2) continue;
      gxs[slot + static_cast<std::size_t>(x)] =
          (up[x + 1] + 2 * mid[x + 1] + down[x + 1] - up[x - 1] - 2 * mid[x - 1] - down[x - 1]) / 4.0;
      gys[slot + static_cast<std::size_t>(x)] =
          (down[x - 1] + 2 * down[x] + down[x + 1] - up[x - 1] - 2 * up[x] - up[x + 1]) / 4.0;
      has[slot + static_cast<std::size_t>(x)] = 1;
    }
  };
  std::vector<Vote> votes;
  for (int y = 0; y < std::min(h, 4); ++y) fillRow(y);
  for (int y = 2; y + 2 < h; ++y) {
    fillRow(y + 2);
    const std::size_t row = static_cast<std::size_t>(y % 5) * width;
    for (int x = 2; x + 2 < w; ++x) {
      const std::size_t i = level.Index(x, y);
      if (near[i] > kGuideBand || has[row + static_cast<std::size_t>(x)] == 0) continue;
      const double gx = gxs[row + static_cast<std::size_t>(x)], gy = gys[row + static_cast<std::size_t>(x)];
      const double m = std::hypot(gx, gy);
      if (m < options.minStrength) continue;
      double jxx = 0, jxy = 0, jyy = 0;
      for (int dy = -2; dy <= 2; ++dy) {
        const std::size_t other = static_cast<std::size_t>((y + dy) % 5) * width;
        for (int dx = -2; dx <= 2; ++dx) {
          const std::size_t j = other + static_cast<std::size_t>(x + dx);
          if (has[j] == 0) continue;
          const double ax = gxs[j], ay = gys[j];
          jxx += ax * ax;
          jxy += ax * ay;
          jyy += ay * ay;
        }
      }
      const double trace = jxx + jyy;
      if (trace <= 0) continue;
      const double coherence = std::sqrt((jxx - jyy) * (jxx - jyy) + 4 * jxy * jxy) / trace;
      if (coherence < options.minCoherence) continue;
      // The window's direction, turned to the pixel's own gradient: the
      // two edges of a thin line are two lines.
      double angle = 0.5 * std::atan2(2 * jxy, jxx - jyy);
      if (std::cos(angle) * gx + std::sin(angle) * gy < 0) angle += kPi;
      if (angle < 0) angle += 2 * kPi;
      if (angle >= 2 * kPi) angle -= 2 * kPi;
      votes.push_back({static_cast<double>(x), static_cast<double>(y), angle, m});
    }
  }
  return votes;
}

int AngleBin(double angle) {
  return std::clamp(static_cast<int>(angle / (2 * kPi) * kAngleBins), 0, kAngleBins - 1);
}

// The angle between two directions, in [0, pi].
double AngleApart(double a, double b) {
  const double d = std::fmod(std::fabs(a - b), 2 * kPi);
  return std::min(d, 2 * kPi - d);
}

}  // namespace

std::vector<GuideLine> FindGuideLines(const FillLevel& finest, const GuideOptions& options) {
  std::vector<GuideLine> lines;
  const std::vector<Vote> votes = EdgeVotes(finest, options);
  if (votes.size() < static_cast<std::size_t>(2 * options.minSupport)) return lines;
  const int reach = finest.width + finest.height;
  // rho = n . p, with n the edge's normal, pointing to its brighter side.
  const auto rhoOf = [](double angle, double x, double y) {
    return std::cos(angle) * x + std::sin(angle) * y;
  };
  // The accumulator spans the votes' distances only (they lie near the
  // hole), a few bins wider each way.
  int rhoLow = reach, rhoHigh = -reach;
  std::vector<int> voteRho(votes.size());
  for (std::size_t k = 0; k < votes.size(); ++k) {
    voteRho[k] = static_cast<int>(std::lround(rhoOf(votes[k].angle, votes[k].x, votes[k].y)));
    rhoLow = std::min(rhoLow, voteRho[k]);
    rhoHigh = std::max(rhoHigh, voteRho[k]);
  }
  rhoLow -= 4;
  rhoHigh += 4;
  const int rhoBins = rhoHigh - rhoLow + 1;
  std::vector<float> accumulator(static_cast<std::size_t>(kAngleBins) * static_cast<std::size_t>(rhoBins), 0);
  const auto cell = [&](int a, int r) -> float& {
    return accumulator[static_cast<std::size_t>(a) * static_cast<std::size_t>(rhoBins) + static_cast<std::size_t>(r)];
  };
  std::vector<int> voteBin(votes.size());
  for (std::size_t k = 0; k < votes.size(); ++k) {
    voteBin[k] = AngleBin(votes[k].angle);
    cell(voteBin[k], voteRho[k] - rhoLow) += static_cast<float>(votes[k].strength);
  }
  // The peaks, strongest first (then by place, for a fixed order).
  const auto minWeight = static_cast<float>(options.minSupport * options.minStrength);
  std::vector<std::size_t> peaks;
  for (std::size_t at = 0; at < accumulator.size(); ++at)
    if (accumulator[at] >= minWeight) peaks.push_back(at);
  std::sort(peaks.begin(), peaks.end(), [&](std::size_t a, std::size_t b) {
    return accumulator[a] != accumulator[b] ? accumulator[a] > accumulator[b] : a < b;
  });
  std::vector<bool> used(votes.size(), false);
  int attempts = 0;
  for (const std::size_t at : peaks) {
    if (attempts >= 4 * options.maxLines || static_cast<int>(lines.size()) >= options.maxLines) break;
    // A peak within an earlier one's neighbourhood was cleared with it.
    if (accumulator[at] < minWeight) continue;
    ++attempts;
    const int pa = static_cast<int>(at / static_cast<std::size_t>(rhoBins));
    const int pr = static_cast<int>(at % static_cast<std::size_t>(rhoBins));
    for (int da = -3; da <= 3; ++da)
      for (int dr = -3; dr <= 3; ++dr) {
        const int a = (pa + da + kAngleBins) % kAngleBins, r = pr + dr;
        if (r >= 0 && r < rhoBins) cell(a, r) = 0;
      }
    const double angle = (pa + 0.5) * 2 * kPi / kAngleBins;
    const double rho = pr + rhoLow;
    // The votes near this line, the line refitted to them, then the votes
    // on the refitted line and the line refitted again: a bin's angle is
    // half a degree off at most, which is pixels at the far side.
    GuideLine line;
    std::vector<std::size_t> on;
    double mx = 0, my = 0;
    double nx = std::cos(angle), ny = std::sin(angle);
    double nearLine = 4.0;
    // The votes whose direction is near the peak's (a refit turns the
    // line by a degree or two at most): the fits look at these alone.
    std::vector<std::size_t> near;
    for (std::size_t k = 0; k < votes.size(); ++k) {
      const int apart = std::abs(voteBin[k] - pa);
      if (!used[k] && std::min(apart, kAngleBins - apart) <= kNearBins) near.push_back(k);
    }
    for (int fit = 0; fit < 3; ++fit) {
      on.clear();
      const double lineAngle = std::atan2(ny, nx);
      for (const std::size_t k : near) {
        const Vote& v = votes[k];
        if (AngleApart(v.angle, lineAngle) > 4 * kPi / 180) continue;
        const double off = fit == 0 ? rhoOf(angle, v.x, v.y) - rho : nx * (v.x - mx) + ny * (v.y - my);
        if (std::fabs(off) > nearLine) continue;
        on.push_back(k);
      }
      if (on.size() < static_cast<std::size_t>(2 * options.minSupport)) break;
      double sw = 0;
      mx = my = 0;
      for (const std::size_t k : on) {
        sw += votes[k].strength;
        mx += votes[k].strength * votes[k].x;
        my += votes[k].strength * votes[k].y;
      }
      mx /= sw;
      my /= sw;
      double sxx = 0, sxy = 0, syy = 0;
      for (const std::size_t k : on) {
        const Vote& v = votes[k];
        sxx += v.strength * (v.x - mx) * (v.x - mx);
        sxy += v.strength * (v.x - mx) * (v.y - my);
        syy += v.strength * (v.y - my) * (v.y - my);
      }
      const double along = 0.5 * std::atan2(2 * sxy, sxx - syy);
      // The direction along the line, turned so that its normal keeps
      // pointing to the edge's brighter side.
      const double turn = -std::sin(along) * std::cos(angle) + std::cos(along) * std::sin(angle) < 0 ? -1 : 1;
      line.dx = turn * std::cos(along);
      line.dy = turn * std::sin(along);
      nx = -line.dy;
      ny = line.dx;
      nearLine = 1.5;
    }
    if (on.size() < static_cast<std::size_t>(2 * options.minSupport)) continue;
    line.px = mx;
    line.py = my;
    // The runs of hole pixels along the line, across the whole level; the
    // one with the most votes on its weaker side.
    std::vector<double> along;
    for (const std::size_t k : on) along.push_back(line.dx * (votes[k].x - mx) + line.dy * (votes[k].y - my));
    double runBegin = 0, runEnd = 0;
    int bestSupport = -1;
    {
      double begin = 0;
      bool inRun = false;
      for (double s = -reach; s <= reach; s += 0.5) {
        const int x = static_cast<int>(std::lround(mx + s * line.dx));
        const int y = static_cast<int>(std::lround(my + s * line.dy));
        const bool inside = x >= 0 && y >= 0 && x < finest.width && y < finest.height;
        const bool hole = inside && finest.hole[finest.Index(x, y)] != 0;
        if (hole && !inRun) {
          inRun = true;
          begin = s;
        } else if (!hole && inRun) {
          inRun = false;
          int before = 0, after = 0;
          for (const double a : along) {
            before += a < begin ? 1 : 0;
            after += a > s ? 1 : 0;
          }
          if (std::min(before, after) > bestSupport) {
            bestSupport = std::min(before, after);
            runBegin = begin;
            runEnd = s;
          }
        }
      }
    }
    if (bestSupport < options.minSupport) continue;
    // How far the line's pixels reach on both sides.
    double s0 = runBegin, s1 = runEnd;
    for (const double a : along) {
      if (a < runBegin) s0 = std::min(s0, a);
      if (a > runEnd) s1 = std::max(s1, a);
    }
    for (const std::size_t k : on) used[k] = true;
    line.s0 = s0 - kGuideReach;
    line.s1 = s1 + kGuideReach;
    lines.push_back(line);
  }
  // Many lines of one direction, brighter on the same side, are a
  // pattern's edges (stripes, bricks' courses): the repeat offsets keep
  // those in step, and a guide on some of them would tip the rest out of
  // it.
  std::vector<GuideLine> kept;
  for (const GuideLine& line : lines) {
    int alike = 0;
    for (const GuideLine& other : lines)
      alike += line.dx * other.dx + line.dy * other.dy >= std::cos(3 * kPi / 180) ? 1 : 0;
    if (alike < options.patternLines) kept.push_back(line);
  }
  return kept;
}

void SetGuide(FillLevel& level, const std::vector<GuideLine>& lines, int l, double gain) {
  level.guide.clear();
  level.guideGain = 0;
  if (lines.empty() || gain <= 0) return;
  level.guideGain = gain;
  level.guide.assign(static_cast<std::size_t>(level.width) * level.height, 0);
  const double k = std::ldexp(1.0, l);
  for (const GuideLine& line : lines) {
    const double nx = -line.dy, ny = line.dx;
    // The segment's box, in this level's pixels, grown by the width.
    const double ax = line.px + line.s0 * line.dx, ay = line.py + line.s0 * line.dy;
    const double bx = line.px + line.s1 * line.dx, by = line.py + line.s1 * line.dy;
    const double grow = (kGuideHalfWidth + 1) * k;
    const int x0 = std::max(0, static_cast<int>(std::floor((std::min(ax, bx) - grow + 0.5) / k)));
    const int x1 = std::min(level.width - 1, static_cast<int>(std::ceil((std::max(ax, bx) + grow + 0.5) / k)));
    const int y0 = std::max(0, static_cast<int>(std::floor((std::min(ay, by) - grow + 0.5) / k)));
    const int y1 = std::min(level.height - 1, static_cast<int>(std::ceil((std::max(ay, by) + grow + 0.5) / k)));
    for (int y = y0; y <= y1; ++y) {
      // The columns of this row within reach of the line: where the
      // distance across it, linear along the row, is below the width
      // (a pixel more each way; the test below decides).
      int from = x0, to = x1;
      if (std::fabs(nx) > 1e-9) {
        const double fy = (y + 0.5) * k - 0.5 - line.py;
        const double a = (-kGuideHalfWidth * k - fy * ny) / nx, b = (kGuideHalfWidth * k - fy * ny) / nx;
        const double lo = (std::min(a, b) + line.px + 0.5) / k - 0.5;
        const double hi = (std::max(a, b) + line.px + 0.5) / k - 0.5;
        from = std::max(x0, static_cast<int>(std::floor(lo)) - 1);
        to = std::min(x1, static_cast<int>(std::ceil(hi)) + 1);
      }
      for (int x = from; x <= to; ++x) {
        // The pixel's centre in the finest level's pixels.
        const double fx = (x + 0.5) * k - 0.5 - line.px, fy = (y + 0.5) * k - 0.5 - line.py;
        const double s = fx * line.dx + fy * line.dy;
        if (s < line.s0 || s > line.s1) continue;
        const double d = std::fabs(fx * nx + fy * ny) / k;
        if (d >= kGuideHalfWidth) continue;
        const auto v = static_cast<std::uint8_t>(std::lround(255 * (1 - d / kGuideHalfWidth)));
        std::uint8_t& g = level.guide[level.Index(x, y)];
        g = std::max(g, v);
      }
    }
  }
}

}  // namespace fillfront
