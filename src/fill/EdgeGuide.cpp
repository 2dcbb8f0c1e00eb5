#include "EdgeGuide.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <tuple>

namespace fillfront {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kAngleBins = 360;
// A line's votes lie within this many angle bins of its peak.
constexpr int kNearBins = 8;
// Lines of one direction this many of the level's pixels apart or less,
// one after the other, lie on one edge: a blurred edge votes for several.
// Chosen on the benchmark's structure set and free-form masks (3, 5 and
// 8 tried): at 3 the composed planks' joints were a pattern again, at 8
// the composed stripes at full size no longer were (2.8 dB lost).
constexpr double kSameEdgeGap = 5;
// Three edges are evenly spaced where their two gaps differ by at most
// this share of the smaller.  Chosen on the structure set (0.05, 0.1 and
// 0.2 tried): at 0.05 the composed fence's pickets were guided and
// blotted its rail, at 0.2 the composed planks' joints were a pattern.
constexpr double kEvenSpacing = 0.1;
// Two stubs are joined where each turns from the chord between their ends
// by at most kArcTurn degrees, the same way (an edge that bends faster at
// one end, as a petal does towards its tip), or the other way by at most
// kArcMismatch degrees between them (all but straight).  Chosen on the
// structure set (30, 20 and 15 tried), 15 while the arcs were a guide
// alone: at 20 they joined one grass blade to another and one leaf's vein
// to the next, and the start stepped the edge between.  Since the start
// paints a band along each arc first (ArcBand.h), 20 does better there,
// and carries a coffee cup's inner rim through a hole that 15 left
// broken; 25 and 30 change next to nothing more on the benchmarks.
constexpr double kArcTurn = 20;
constexpr double kArcMismatch = 8;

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

// An edge that runs into the hole on one side only: where it meets the
// hole, its direction into the hole, the normal to its brighter side, how
// far its known part reaches back from there, and its mean strength.
struct Stub {
  double ex, ey;
  double tx, ty;
  double nx, ny;
  double known;
  double strength;
};

// Whether the pixel nearest to (x, y) is a hole pixel of the level.
bool InHole(const FillLevel& level, double x, double y) {
  const int ix = static_cast<int>(std::lround(x)), iy = static_cast<int>(std::lround(y));
  return ix >= 0 && iy >= 0 && ix < level.width && iy < level.height &&
         level.hole[level.Index(ix, iy)] != 0;
}

// The signed angle from direction a to direction b.
double Turn(double ax, double ay, double bx, double by) {
  return std::atan2(ax * by - ay * bx, ax * bx + ay * by);
}

// The piece of a guide from (ax, ay) to (bx, by).
GuideLine Piece(double ax, double ay, double bx, double by) {
  GuideLine piece;
  const double length = std::hypot(bx - ax, by - ay);
  piece.px = ax;
  piece.py = ay;
  if (length > 0) {
    piece.dx = (bx - ax) / length;
    piece.dy = (by - ay) / length;
  }
  piece.s0 = 0;
  piece.s1 = length;
  return piece;
}

// A stub's direction as its edge's pixels nearest to where it meets the
// hole give it: near a petal's tip the edge turns faster than a parabola
// through the line's pixels further out can follow, and the pixels next
// to the hole, whose gradients lie a few degrees off that line's, voted
// for another line or for none.  The mean of the gradients' directions
// (weighted by strength) of the pixels within kEntryReach of the entry
// whose normal lies within kEntryTurn of the stub's; their places would
// not do, for a blurred edge's pixels there fill a band as wide as it is
// long, cut off by the hole.  Left as it is where fewer than kEntryVotes
// lie there.
constexpr double kEntryReach = 8;
constexpr double kEntryTurn = 30;
constexpr int kEntryVotes = 8;

void LocalDirection(const std::vector<Vote>& votes, Stub& stub) {
  const double cosTurn = std::cos(kEntryTurn * kPi / 180);
  double sx = 0, sy = 0;
  int count = 0;
  for (const Vote& v : votes) {
    if (std::hypot(v.x - stub.ex, v.y - stub.ey) > kEntryReach) continue;
    const double cx = std::cos(v.angle), cy = std::sin(v.angle);
    if (cx * stub.nx + cy * stub.ny < cosTurn) continue;
    sx += v.strength * cx;
    sy += v.strength * cy;
    ++count;
  }
  const double norm = std::hypot(sx, sy);
  if (count < kEntryVotes || norm <= 0) return;
  stub.nx = sx / norm;
  stub.ny = sy / norm;
  // Along the edge, the way the stub ran.
  const double sign = -stub.ny * stub.tx + stub.nx * stub.ty >= 0 ? 1 : -1;
  stub.tx = -sign * stub.ny;
  stub.ty = sign * stub.nx;
}

// The stub of the line through (mx, my) along (dx, dy) whose pixels `on`
// lie at `along` from there (step 4 of EdgeGuide.h), unless the line meets
// the hole between them, or at both ends, or not within reach; nor one
// that an earlier stub already is.
void AddStub(const FillLevel& finest, double mx, double my, double dx, double dy,
             const std::vector<std::size_t>& on, const std::vector<double>& along,
             const std::vector<Vote>& votes, std::vector<Stub>& stubs) {
  const auto inHole = [&](double s) { return InHole(finest, mx + s * dx, my + s * dy); };
  const double first = *std::min_element(along.begin(), along.end());
  const double last = *std::max_element(along.begin(), along.end());
  for (double s = first; s <= last; s += 0.5)
    if (inHole(s)) return;
  constexpr double kLook = kGuideBand + 4;
  double forward = -1, backward = -1;
  for (double s = 0.5; s <= kLook && forward < 0; s += 0.5)
    if (inHole(last + s)) forward = s;
  for (double s = 0.5; s <= kLook && backward < 0; s += 0.5)
    if (inHole(first - s)) backward = s;
  if ((forward < 0) == (backward < 0)) return;
  // The side's pixels bend: a parabola across the line, fitted to them
  // by weight, gives the edge's place where it meets the hole (the line's
  // own is their mean, half the side further out), and its direction
  // there where the pixels nearest to it are too few to say.
  const double nx = -dy, ny = dx;
  double m[3][4] = {};
  for (std::size_t i = 0; i < on.size(); ++i) {
    const Vote& v = votes[on[i]];
    const double a = along[i], off = nx * (v.x - mx) + ny * (v.y - my);
    const double row[3] = {1, a, a * a};
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) m[r][c] += v.strength * row[r] * row[c];
      m[r][3] += v.strength * row[r] * off;
    }
  }
  double fit[3] = {0, 0, 0};
  {
    // Gaussian elimination with partial pivoting; a flat fit when the
    // pixels leave it undetermined.
    bool solved = true;
    for (int c = 0; c < 3 && solved; ++c) {
      int pivot = c;
      for (int r = c + 1; r < 3; ++r)
        if (std::fabs(m[r][c]) > std::fabs(m[pivot][c])) pivot = r;
      if (std::fabs(m[pivot][c]) < 1e-9 * (1 + std::fabs(m[0][0]))) solved = false;
      if (!solved) break;
      for (int k = 0; k < 4; ++k) std::swap(m[c][k], m[pivot][k]);
      for (int r = 0; r < 3; ++r) {
        if (r == c) continue;
        const double f = m[r][c] / m[c][c];
        for (int k = c; k < 4; ++k) m[r][k] -= f * m[c][k];
      }
    }
    if (solved)
      for (int c = 0; c < 3; ++c) fit[c] = m[c][3] / m[c][c];
  }
  Stub stub;
  const double entry = forward >= 0 ? last + forward : first - backward;
  const double off = fit[0] + fit[1] * entry + fit[2] * entry * entry;
  const double slope = fit[1] + 2 * fit[2] * entry;
  stub.ex = mx + entry * dx + off * nx;
  stub.ey = my + entry * dy + off * ny;
  const double sign = forward >= 0 ? 1 : -1, norm = std::hypot(1.0, slope);
  stub.tx = sign * (dx + slope * nx) / norm;
  stub.ty = sign * (dy + slope * ny) / norm;
  // The normal to the brighter side, as the line's.
  stub.nx = -(dy + slope * ny) / norm;
  stub.ny = (dx + slope * nx) / norm;
  LocalDirection(votes, stub);
  stub.known = last - first + (forward >= 0 ? forward : backward);
  double strength = 0;
  for (const std::size_t k : on) strength += votes[k].strength;
  stub.strength = strength / static_cast<double>(on.size());
  for (const Stub& other : stubs)
    if (std::hypot(other.ex - stub.ex, other.ey - stub.ey) < 3 &&
        other.tx * stub.tx + other.ty * stub.ty > std::cos(5 * kPi / 180) &&
        other.nx * stub.nx + other.ny * stub.ny > 0)
      return;
  stubs.push_back(stub);
}

// Pairs of stubs on two sides of the hole that one arc joins (step 4 of
// EdgeGuide.h), drawn as short straight pieces: each arc, and each stub's
// known part kGuideReach on.
std::vector<GuideLine> JoinStubs(const FillLevel& finest, const std::vector<Stub>& stubs,
                                 std::vector<GuideArc>* arcs) {
  constexpr double kDegree = kPi / 180;
  struct Pair {
    double cost;
    std::size_t a, b;
    double leave, arrive;  // from a's direction to the chord, from the chord to b's
  };
  // The arc from stub a's end to stub b's, leaving a at `leave` from the
  // chord and arriving at b at `arrive` from it.
  const auto arcOf = [](const Stub& a, const Stub& b, double leave, double arrive) {
    return GuideArc{a.ex, a.ey, b.ex, b.ey, leave, arrive};
  };
  std::vector<Pair> pairs;
  for (std::size_t a = 0; a < stubs.size(); ++a)
    for (std::size_t b = a + 1; b < stubs.size(); ++b) {
      const Stub& p = stubs[a];
      const Stub& q = stubs[b];
      const double cx = q.ex - p.ex, cy = q.ey - p.ey;
      const double length = std::hypot(cx, cy);
      if (length < 4) continue;
      // From p's direction to the chord, and from the chord to the
      // direction the arc arrives at q in: of one sign for an arc (equal
      // for a circle's), of two for an S, which two edges out of line
      // would make.
      const double leave = Turn(p.tx, p.ty, cx, cy), arrive = Turn(cx, cy, -q.tx, -q.ty);
      if (std::fabs(leave) > kArcTurn * kDegree || std::fabs(arrive) > kArcTurn * kDegree) continue;
      if (leave * arrive < 0 && std::fabs(leave - arrive) > kArcMismatch * kDegree) continue;
      // The same side brighter, going along; of a like strength.
      const double sideP = p.tx * p.ny - p.ty * p.nx, sideQ = -q.tx * q.ny + q.ty * q.nx;
      if ((sideP > 0) != (sideQ > 0)) continue;
      if (std::max(p.strength, q.strength) > 2 * std::min(p.strength, q.strength)) continue;
      // The arc lies in the hole, most of it.
      int samples = 0, inside = 0;
      for (double u = 0.05; u < 1; u += 0.05) {
        double x, y;
        ArcPoint(arcOf(p, q, leave, arrive), u, x, y);
        ++samples;
        inside += InHole(finest, x, y) ? 1 : 0;
      }
      if (4 * inside < 3 * samples) continue;
      const double cost = std::fabs(leave - arrive) + 0.25 * (std::fabs(leave) + std::fabs(arrive));
      pairs.push_back({cost, a, b, leave, arrive});
    }
  std::sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) {
    if (x.cost != y.cost) return x.cost < y.cost;
    return x.a != y.a ? x.a < y.a : x.b < y.b;
  });
  std::vector<bool> taken(stubs.size(), false);
  std::vector<GuideLine> pieces;
  for (const Pair& pair : pairs) {
    if (taken[pair.a] || taken[pair.b]) continue;
    taken[pair.a] = taken[pair.b] = true;
    const Stub& p = stubs[pair.a];
    const Stub& q = stubs[pair.b];
    const GuideArc arc = arcOf(p, q, pair.leave, pair.arrive);
    if (arcs != nullptr) arcs->push_back(arc);
    const double length = std::hypot(q.ex - p.ex, q.ey - p.ey);
    const int steps = std::max(2, static_cast<int>(std::ceil(length / 3)));
    double x0 = p.ex, y0 = p.ey;
    for (int k = 1; k <= steps; ++k) {
      double x1, y1;
      ArcPoint(arc, static_cast<double>(k) / steps, x1, y1);
      pieces.push_back(Piece(x0, y0, x1, y1));
      x0 = x1;
      y0 = y1;
    }
    for (const Stub* stub : {&p, &q}) {
      const double back = stub->known + kGuideReach;
      pieces.push_back(
          Piece(stub->ex, stub->ey, stub->ex - back * stub->tx, stub->ey - back * stub->ty));
    }
  }
  return pieces;
}

}  // namespace

void ArcPoint(const GuideArc& arc, double u, double& x, double& y) {
  const double cx = arc.bx - arc.ax, cy = arc.by - arc.ay;
  const double c0 = std::cos(arc.leave), s0 = std::sin(arc.leave);
  const double c1 = std::cos(arc.arrive), s1 = std::sin(arc.arrive);
  const double t0x = c0 * cx + s0 * cy, t0y = -s0 * cx + c0 * cy;
  const double t1x = c1 * cx - s1 * cy, t1y = s1 * cx + c1 * cy;
  const double u2 = u * u, u3 = u2 * u;
  const double h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u;
  const double h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
  x = h00 * arc.ax + h10 * t0x + h01 * arc.bx + h11 * t1x;
  y = h00 * arc.ay + h10 * t0y + h01 * arc.by + h11 * t1y;
}

std::vector<GuideLine> FindGuideLines(const FillLevel& finest, const GuideOptions& options,
                                      std::vector<GuideArc>* arcs) {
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
  std::vector<Stub> stubs;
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
        const bool hole = InHole(finest, mx + s * line.dx, my + s * line.dy);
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
    if (bestSupport < options.minSupport) {
      if (options.arcs) AddStub(finest, mx, my, line.dx, line.dy, on, along, votes, stubs);
      continue;
    }
    // How far the line's pixels reach on both sides.
    double s0 = runBegin, s1 = runEnd;
    for (const double a : along) {
      if (a < runBegin) s0 = std::min(s0, a);
      if (a > runEnd) s1 = std::max(s1, a);
    }
    line.r0 = runBegin;
    line.r1 = runEnd;
    for (std::size_t q = 0; q < along.size(); ++q) {
      if (along[q] < runBegin) line.before += votes[on[q]].strength;
      if (along[q] > runEnd) line.after += votes[on[q]].strength;
    }
    for (const std::size_t k : on) used[k] = true;
    line.s0 = s0 - kGuideReach;
    line.s1 = s1 + kGuideReach;
    lines.push_back(line);
  }
  // Many lines of one direction, brighter on the same side, are a
  // pattern's edges (stripes, bricks' courses): the repeat offsets keep
  // those in step, and a guide on some of them would tip the rest out of
  // it.  But a soft edge is found as several lines a pixel or two apart,
  // so the lines are also counted by the edges they lie on (a run of them
  // each within kSameEdgeGap of the next is one edge, at the run's mean):
  // many lines on fewer edges than that are a pattern's only where the
  // edges are fewer than three or three of them are evenly spaced (a
  // fence's pickets).  A rail's or planks' few edges, unevenly apart, are
  // kept.
  // Lines within 3 degrees of each other share a direction; a point's
  // offset across a line is measured along the line's normal.
  const auto parallel = [](const GuideLine& a, const GuideLine& b) {
    return a.dx * b.dx + a.dy * b.dy >= std::cos(3 * kPi / 180);
  };
  const auto offset = [](const GuideLine& line, double x, double y) { return -line.dy * x + line.dx * y; };
  std::vector<GuideLine> kept;
  for (const GuideLine& line : lines) {
    std::vector<double> across;
    for (const GuideLine& other : lines)
      if (parallel(line, other)) across.push_back(offset(line, other.px, other.py));
    std::sort(across.begin(), across.end());
    std::vector<double> edges;
    double sum = 0;
    for (std::size_t k = 0, first = 0; k < across.size(); ++k) {
      sum += across[k];
      if (k + 1 == across.size() || across[k + 1] - across[k] > kSameEdgeGap) {
        edges.push_back(sum / static_cast<double>(k + 1 - first));
        sum = 0;
        first = k + 1;
      }
    }
    bool even = edges.size() < 3;
    for (std::size_t i = 0; i < edges.size() && !even; ++i)
      for (std::size_t j = i + 1; j < edges.size() && !even; ++j)
        for (std::size_t k = j + 1; k < edges.size() && !even; ++k) {
          const double near = edges[j] - edges[i], far = edges[k] - edges[j];
          even = std::fabs(far - near) <= kEvenSpacing * std::min(near, far);
        }
    const int many = options.patternLines;
    // As many lines of this direction as a pattern's: a pattern's, or a soft edge's.
    const bool manyLines = static_cast<int>(across.size()) >= many;
    if (manyLines && (static_cast<int>(edges.size()) >= many || even)) continue;  // a pattern's
    // Of a soft edge's lines, where its direction has as many as a
    // pattern's, the strongest (found first) alone.
    const bool weaker = manyLines && std::any_of(kept.begin(), kept.end(), [&](const GuideLine& other) {
      return parallel(line, other) &&
             std::fabs(offset(line, other.px - line.px, other.py - line.py)) <= kSameEdgeGap;
    });
    if (!weaker) kept.push_back(line);
  }
  if (options.arcs) {
    // A stub beside a line kept, along it, is what is left of that line's
    // edge further out.
    std::vector<Stub> free;
    for (const Stub& stub : stubs) {
      bool beside = false;
      for (const GuideLine& line : kept)
        beside = beside || (std::fabs(-line.dy * (stub.ex - line.px) + line.dx * (stub.ey - line.py)) < 4 &&
                            std::fabs(line.dx * stub.tx + line.dy * stub.ty) > std::cos(15 * kPi / 180));
      if (!beside) free.push_back(stub);
    }
    const std::vector<GuideLine> joined = JoinStubs(finest, free, arcs);
    kept.insert(kept.end(), joined.begin(), joined.end());
  }
  return kept;
}

namespace {

// Whether the colours beside a line of `level` (kAlikeOffset pixels off
// it, on its brighter side and on its darker) are alike where it runs
// into the hole and where it comes out: their means, over the line's known
// pixels before the hole and over those after it, within kAlikeDistance
// (RGB) on each side.  Where a side has fewer than kAlikeSamples such
// pixels on either end, it says nothing against the line.
constexpr double kAlikeOffset = 3;
constexpr double kAlikeDistance = 60;
constexpr int kAlikeSamples = 4;

bool AlikeAcross(const FillLevel& level, const GuideLine& line) {
  double first = line.s1, last = line.s0;
  for (double t = line.s0; t <= line.s1; t += 0.5)
    if (InHole(level, line.px + t * line.dx, line.py + t * line.dy)) {
      first = std::min(first, t);
      last = std::max(last, t);
    }
  if (first > last) return true;
  const double nx = -line.dy, ny = line.dx;
  // [end][side][channel]: end 0 before the hole, 1 after; side 0 the
  // brighter one.
  double sum[2][2][3] = {};
  int count[2][2] = {};
  for (double t = line.s0; t <= line.s1; t += 1) {
    if (t >= first && t <= last) continue;
    const int end = t < first ? 0 : 1;
    for (int side = 0; side < 2; ++side) {
      const double off = side == 0 ? kAlikeOffset : -kAlikeOffset;
      const int x = static_cast<int>(std::lround(line.px + t * line.dx + off * nx));
      const int y = static_cast<int>(std::lround(line.py + t * line.dy + off * ny));
      if (x < 0 || y < 0 || x >= level.width || y >= level.height || level.hole[level.Index(x, y)] != 0)
        continue;
      const TColor c = level.colours[level.Index(x, y)];
      sum[end][side][0] += RedOf(c);
      sum[end][side][1] += GreenOf(c);
      sum[end][side][2] += BlueOf(c);
      ++count[end][side];
    }
  }
  for (int side = 0; side < 2; ++side) {
    if (count[0][side] < kAlikeSamples || count[1][side] < kAlikeSamples) continue;
    double d2 = 0;
    for (int ch = 0; ch < 3; ++ch) {
      const double d = sum[0][side][ch] / count[0][side] - sum[1][side][ch] / count[1][side];
      d2 += d * d;
    }
    if (d2 > kAlikeDistance * kAlikeDistance) return false;
  }
  return true;
}

}  // namespace

std::vector<GuideLine> FindCoarseGuideLines(const FillLevel& coarse, int l,
                                            const std::vector<GuideLine>& finestLines,
                                            const GuideOptions& options) {
  const double k = std::ldexp(1.0, l);
  const double cosAlong = std::cos(10 * kPi / 180);
  std::vector<GuideLine> lines;
  for (GuideLine line : FindGuideLines(coarse, options)) {
    if (!AlikeAcross(coarse, line)) continue;
    // Level l's pixel x covers the finest level's pixels x k to x k + k - 1.
    line.px = (line.px + 0.5) * k - 0.5;
    line.py = (line.py + 0.5) * k - 0.5;
    line.s0 *= k;
    line.s1 *= k;
    line.r0 *= k;
    line.r1 *= k;
    const double mx = line.px + 0.5 * (line.s0 + line.s1) * line.dx;
    const double my = line.py + 0.5 * (line.s0 + line.s1) * line.dy;
    const bool along = std::any_of(finestLines.begin(), finestLines.end(), [&](const GuideLine& f) {
      return std::fabs(line.dx * f.dx + line.dy * f.dy) >= cosAlong &&
             std::fabs((mx - f.px) * f.dy - (my - f.py) * f.dx) < 2 * k;
    });
    if (!along) lines.push_back(line);
  }
  return lines;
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

EdgeLead LeadEdges(const FillLevel& level, const std::vector<GuideLine>& lines, int l) {
  EdgeLead lead;
  const double k = std::ldexp(1.0, l);
  std::uint8_t number = 0;
  bool leads = false;
  for (const GuideLine& line : lines) {
    if (number == 255) break;
    const double strong = std::max(line.before, line.after), weak = std::min(line.before, line.after);
    if (weak <= 0 || strong < kLeadRatio * weak || (line.r1 - line.r0) / k < kLeadRun) continue;
    // The line in this level's pixels, for the test of its colours.
    GuideLine at = line;
    at.px = (line.px + 0.5) / k - 0.5;
    at.py = (line.py + 0.5) / k - 0.5;
    at.s0 = line.s0 / k;
    at.s1 = line.s1 / k;
    if (!AlikeAcross(level, at)) continue;
    // A hole that only runs along the edge (a stroke drawn over it) is
    // not one that the edge crosses: its middle reaches the flanks' width
    // to both sides.
    const double mid = 0.5 * (line.r0 + line.r1) / k;
    bool wide = true;
    for (const double side : {-kLeadFlank, kLeadFlank})
      wide = wide && InHole(level, at.px + mid * at.dx - side * at.dy, at.py + mid * at.dy + side * at.dx);
    if (!wide) continue;
    const bool afterLeads = line.after > line.before;
    const double nx = -line.dy, ny = line.dx;
    // The hole pixels along the run, and how far along it they reach.
    std::vector<std::tuple<std::size_t, double, bool>> near;
    double first = line.r1, last = line.r0;
    ++number;
    if (lead.order.empty()) {
      lead.order.assign(level.hole.size(), 0);
      lead.line.assign(level.hole.size(), 0);
    }
    for (int y = 0; y < level.height; ++y)
      for (int x = 0; x < level.width; ++x) {
        const double fx = (x + 0.5) * k - 0.5 - line.px, fy = (y + 0.5) * k - 0.5 - line.py;
        const double s = fx * line.dx + fy * line.dy;
        const double d = std::fabs(fx * nx + fy * ny) / k;
        if (d > kLeadFlank || s < line.s0 || s > line.s1) continue;
        const std::size_t i = level.Index(x, y);
        if (level.hole[i] == 0) {
          // The strong side's part, whose patches the edge is copied from.
          if ((afterLeads ? s > line.r1 : s < line.r0) && lead.line[i] == 0) lead.line[i] = number;
          continue;
        }
        if (s < line.r0 || s > line.r1) continue;
        near.emplace_back(i, s, d <= kLeadHalfWidth);
        first = std::min(first, s);
        last = std::max(last, s);
      }
    if (near.empty()) continue;
    leads = true;
    const double span = std::max(last - first, 1.0);
    for (const auto& [i, s, core] : near) {
      const double t = afterLeads ? (s - first) / span : (last - s) / span;
      const float order = (core ? 3.0f : 1.0f) + static_cast<float>(t);
      if (order > lead.order[i]) {
        lead.order[i] = order;
        lead.line[i] = number;
      }
    }
  }
  // Marked sources alone lead nothing.
  if (!leads) lead = EdgeLead();
  return lead;
}

}  // namespace fillfront
