#include "LatticeStart.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "RepeatOffsets.h"
#include "TexturePlane.h"

namespace fillfront {

namespace {

// Adds the squared grey differences of the known pixels (x, y) and
// (x + d.x, y + d.y), from <= x < to, to `sum` and counts them in
// `pairs`; the caller keeps both rows and every x in the level.
void AddPairs(const FillLevel& level, Point d, int y, int from, int to, double& sum, std::size_t& pairs) {
  for (int x = from; x < to; ++x) {
    const std::size_t a = level.Index(x, y), b = level.Index(x + d.x, y + d.y);
    if (level.hole[a] || level.hole[b]) continue;
    const double diff = EightGrey(level.colours[a]) - EightGrey(level.colours[b]);
    sum += diff * diff;
    ++pairs;
  }
}

// The mean squared grey difference of the known pixels `d` apart, and how
// many pairs there were.
double PairError(const FillLevel& level, Point d, std::size_t& pairs) {
  double sum = 0;
  pairs = 0;
  const int w = level.width, h = level.height;
  for (int y = std::max(0, -d.y); y < std::min(h, h - d.y); ++y)
    AddPairs(level, d, y, std::max(0, -d.x), std::min(w, w - d.x), sum, pairs);
  return pairs == 0 ? 0 : sum / static_cast<double>(pairs);
}

// A run of hole pixels along a row: x0 <= x < x1.
struct HoleRun {
  int y, x0, x1;
};

std::vector<HoleRun> HoleRuns(const FillLevel& level) {
  std::vector<HoleRun> runs;
  for (int y = 0; y < level.height; ++y) {
    const std::uint8_t* row = level.hole.data() + level.Index(0, y);
    for (int x = 0; x < level.width;) {
      if (!row[x]) {
        ++x;
        continue;
      }
      const int x0 = x;
      while (x < level.width && row[x]) ++x;
      runs.push_back(HoleRun{y, x0, x});
    }
  }
  return runs;
}

// The same, of the pairs whose midpoint (x + d.x / 2, y + d.y / 2) is a
// hole pixel, one of `runs`: those that the hole lies between.
double PairErrorAcross(const FillLevel& level, const std::vector<HoleRun>& runs, Point d,
                       std::size_t& pairs) {
  double sum = 0;
  pairs = 0;
  const int w = level.width, h = level.height;
  for (const HoleRun& run : runs) {
    const int y = run.y - d.y / 2;
    if (y < 0 || y >= h || y + d.y < 0 || y + d.y >= h) continue;
    AddPairs(level, d, y, std::max({run.x0 - d.x / 2, 0, -d.x}), std::min({run.x1 - d.x / 2, w, w - d.x}), sum,
             pairs);
  }
  return pairs == 0 ? 0 : sum / static_cast<double>(pairs);
}

// The known grey's statistics that every period is tried against.
struct KnownGrey {
  double variance = 0;
  // Enough pairs that a fit says something about the picture: a tenth of
  // the known pixels.
  std::size_t enough = 0;
};

std::optional<KnownGrey> KnownGreyOf(const FillLevel& level) {
  double mean = 0, square = 0;
  std::size_t known = 0;
  for (std::size_t i = 0; i < level.hole.size(); ++i)
    if (!level.hole[i]) {
      const double g = EightGrey(level.colours[i]);
      mean += g;
      square += g * g;
      ++known;
    }
  if (known < 2) return std::nullopt;
  mean /= static_cast<double>(known);
  const double variance = square / static_cast<double>(known) - mean * mean;
  if (variance <= 0) return std::nullopt;
  return KnownGrey{variance, known / 10};
}

// The error of the known grey repeated by `d` when the level is a lattice
// of it (see LatticePeriod); nothing when it is not.  With `primitive`
// false, `d` need not be the lattice's shortest step that way: half of it
// may fit too (a coarser level's period may span two of a finer one's).
// The fit counts beyond `grain`, what of the difference no copy matches.
std::optional<double> LatticeError(const FillLevel& level, Point d, const KnownGrey& grey,
                                   bool primitive = true, double grain = 0) {
  std::size_t pairs = 0;
  const double error = PairError(level, d, pairs);
  if (pairs < grey.enough || error - grain > kLatticeFit * grey.variance) return std::nullopt;
  if (!primitive) return error;
  std::size_t halfPairs = 0;
  const double half = PairError(level, Point{d.x / 2, d.y / 2}, halfPairs);
  if (halfPairs < grey.enough) return std::nullopt;
  if (error <= 0.25 * half) return error;
  // Alike at half the offset too: lines that run along it (planks, a
  // rail, courses of bricks) if the picture is unlike itself across them,
  // at the offset's length and at half of it; a smooth region, alike every
  // way, is no lattice.
  const Point across{-d.y, d.x};
  std::size_t acrossPairs = 0, halfAcrossPairs = 0;
  const double acrossError = PairError(level, across, acrossPairs);
  const double halfAcrossError = PairError(level, Point{across.x / 2, across.y / 2}, halfAcrossPairs);
  if (acrossPairs < grey.enough || halfAcrossPairs < grey.enough ||
      std::min(acrossError, halfAcrossError) < kLinesAcross * grey.variance)
    return std::nullopt;
  return error;
}

}  // namespace

std::optional<Point> LatticePeriod(const FillLevel& level, const std::vector<Point>& repeats,
                                   int radius) {
  const std::optional<KnownGrey> grey = KnownGreyOf(level);
  if (!grey) return std::nullopt;
  const int side = 2 * radius + 1;
  std::optional<Point> best;
  long long bestLength = 0;
  double bestError = 0;
  for (const Point& r : repeats)
    for (int k = 1; k <= kLatticeDivisions; ++k) {
      const Point d{static_cast<int>(std::lround(static_cast<double>(r.x) / k)),
                    static_cast<int>(std::lround(static_cast<double>(r.y) / k))};
      if (std::max(std::abs(d.x), std::abs(d.y)) < side) break;
      const std::optional<double> error = LatticeError(level, d, *grey);
      if (!error) continue;
      // The shortest such period, which reaches across the hole in the
      // fewest steps (a long one may reach out of the level from most of
      // the hole); of equal lengths the better fit.
      const long long length = static_cast<long long>(d.x) * d.x + static_cast<long long>(d.y) * d.y;
      if (!best || length < bestLength || (length == bestLength && *error < bestError)) {
        best = d;
        bestLength = length;
        bestError = *error;
      }
    }
  return best;
}

std::optional<Point> RefinedPeriod(const FillLevel& level, Point guess) {
  const std::optional<KnownGrey> grey = KnownGreyOf(level);
  if (!grey) return std::nullopt;
  // Lines along the period (planks) hold a grain along them that no copy
  // matches at a finer level (a wood's noise): there the fit counts
  // beyond the grey's difference from one pixel to the next along the
  // period, up to kLatticeGrain of the variance, where half the period
  // fits as well.  A lattice of another kind (courses of bricks, whose
  // half period is the next course) is fitted as it is.
  std::size_t pairs = 0;
  const double down = PairError(level, Point{0, 1}, pairs);
  const double across = PairError(level, Point{1, 0}, pairs);
  std::optional<Point> best;
  double bestError = 0;
  // Of equal fits, the first in this order (row by row from the top left).
  for (int dy = -kLatticeRefineReach; dy <= kLatticeRefineReach; ++dy)
    for (int dx = -kLatticeRefineReach; dx <= kLatticeRefineReach; ++dx) {
      const Point d{guess.x + dx, guess.y + dy};
      if (d.x == 0 && d.y == 0) continue;
      double grain = std::min(std::abs(d.y) >= std::abs(d.x) ? down : across, kLatticeGrain * grey->variance);
      const double half = PairError(level, Point{d.x / 2, d.y / 2}, pairs);
      if (pairs < grey->enough || half - grain > kLatticeFit * grey->variance) grain = 0;
      const std::optional<double> error = LatticeError(level, d, *grey, false, grain);
      if (error && (!best || *error < bestError)) {
        best = d;
        bestError = *error;
      }
    }
  return best;
}

LatticeStep PeriodWithDrift(const FillLevel& level, Point period) {
  LatticeStep step{static_cast<double>(period.x), static_cast<double>(period.y)};
  const std::optional<KnownGrey> grey = KnownGreyOf(level);
  if (!grey || (period.x == 0 && period.y == 0)) return step;
  // Across the period, a pixel at a time: along it, lines fit as well at
  // any offset.
  const Point across = std::abs(period.x) >= std::abs(period.y) ? Point{0, 1} : Point{1, 0};
  const std::vector<HoleRun> holes = HoleRuns(level);
  // The multiple of the period that joins the most known pixels across the
  // hole: the copies from its two sides meet there.
  int k = 0;
  std::size_t most = 0;
  for (int m = 1; m <= kLatticeReach; ++m) {
    std::size_t pairs = 0;
    PairErrorAcross(level, holes, Point{m * period.x, m * period.y}, pairs);
    if (pairs > most) {
      most = pairs;
      k = m;
    }
  }
  if (k == 0 || most < kDriftPairs) return step;
  constexpr int kSide = 2 * kDriftReach + 1;
  double error[kSide];
  for (int j = -kDriftReach; j <= kDriftReach; ++j) {
    std::size_t pairs = 0;
    error[j + kDriftReach] =
        PairErrorAcross(level, holes, Point{k * period.x + j * across.x, k * period.y + j * across.y}, pairs);
    if (pairs < kDriftPairs) return step;
  }
  // Of equal fits the nearest to no drift: a pattern across the period
  // (stripes along it) fits at its own period too.
  int best = 0;
  for (int j = 1; j <= kDriftReach; ++j)
    for (const int d : {-j, j})
      if (error[d + kDriftReach] < error[best + kDriftReach]) best = d;
  // A clear minimum within the reach: where the fit hardly changes across
  // the period (a fence's pickets run across it), there is no drift.
  const double at = error[best + kDriftReach];
  if (best == -kDriftReach || best == kDriftReach ||
      std::min(error[0], error[kSide - 1]) - at < kLatticeFit * grey->variance)
    return step;
  const double before = error[best + kDriftReach - 1], after = error[best + kDriftReach + 1];
  const double bend = before - 2 * at + after;
  const double shift = best + (bend > 0 ? std::clamp(0.5 * (before - after) / bend, -0.5, 0.5) : 0.0);
  step.x += shift * across.x / k;
  step.y += shift * across.y / k;
  return step;
}

std::size_t LatticeFill(FillLevel& level, LatticeStep period, int radius, OffsetField& field) {
  const int w = level.width, h = level.height;
  std::vector<Point> steps;
  for (int k = 1; k <= kLatticeReach; ++k)
    for (const int sign : {1, -1})
      steps.push_back(Point{static_cast<int>(std::lround(sign * k * period.x)),
                            static_cast<int>(std::lround(sign * k * period.y))});
  if (steps.front().x == 0 && steps.front().y == 0) return 0;
  const std::vector<std::uint8_t> source = KnownCentres(level, radius);
  const auto nearest = [&](int x, int y, const auto& usable) -> std::optional<Point> {
    for (const Point& o : steps) {
      const int sx = x + o.x, sy = y + o.y;
      if (sx >= 0 && sy >= 0 && sx < w && sy < h && usable(level.Index(sx, sy))) return o;
    }
    return std::nullopt;
  };
  std::size_t filled = 0;
  const std::vector<std::uint8_t>& hole = level.hole;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t i = level.Index(x, y);
      if (hole[i]) {
        if (const auto o = nearest(x, y, [&](std::size_t j) { return hole[j] == 0; })) {
          level.colours[i] = level.colours[level.Index(x + o->x, y + o->y)];
          ++filled;
        }
      }
      if (field.width == w && field.height == h && x >= radius && y >= radius && x < w - radius &&
          y < h - radius && !source[i]) {
        if (const auto o = nearest(x, y, [&](std::size_t j) { return source[j] != 0; }))
          field.offset[field.Index(x, y)] = *o;
      }
    }
  return filled;
}

}  // namespace fillfront
