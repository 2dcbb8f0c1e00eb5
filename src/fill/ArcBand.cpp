#include "ArcBand.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace fillfront {

namespace {

using Rgb = std::array<double, 3>;

// Profile samples per level pixel.
constexpr int kPerPixel = 4;

// The known colours around (x, y), bilinearly, the hole's pixels left
// out; none where known pixels weigh less than a quarter.
std::optional<Rgb> KnownAt(const FillLevel& level, double x, double y) {
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  const double fx = x - ix, fy = y - iy;
  Rgb sum{0, 0, 0};
  double weight = 0;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      const int px = ix + i, py = iy + j;
      if (px < 0 || py < 0 || px >= level.width || py >= level.height) continue;
      const std::size_t k = level.Index(px, py);
      if (level.hole[k]) continue;
      const double w = (i ? fx : 1 - fx) * (j ? fy : 1 - fy);
      const TColor c = level.colours[k];
      sum[0] += w * RedOf(c);
      sum[1] += w * GreenOf(c);
      sum[2] += w * BlueOf(c);
      weight += w;
    }
  if (weight < 0.25) return std::nullopt;
  for (double& v : sum) v /= weight;
  return sum;
}

// The colours along the line through (ox, oy) in direction (nx, ny), from
// -reach to +reach level pixels, kPerPixel samples a pixel.  Within
// `needed` of the middle every sample must be known (else none); beyond,
// an unknown one takes its nearer neighbour's.
std::optional<std::vector<Rgb>> Profile(const FillLevel& level, double ox, double oy, double nx,
                                        double ny, int reach, double needed) {
  const int steps = reach * kPerPixel;
  std::vector<Rgb> out(static_cast<std::size_t>(2 * steps + 1));
  std::vector<bool> have(out.size(), false);
  for (int k = -steps; k <= steps; ++k) {
    const double s = static_cast<double>(k) / kPerPixel;
    if (const auto c = KnownAt(level, ox + s * nx, oy + s * ny)) {
      out[static_cast<std::size_t>(k + steps)] = *c;
      have[static_cast<std::size_t>(k + steps)] = true;
    } else if (std::fabs(s) <= needed) {
      return std::nullopt;
    }
  }
  for (std::size_t k = static_cast<std::size_t>(steps) + 1; k < out.size(); ++k)
    if (!have[k]) out[k] = out[k - 1];
  for (std::size_t k = static_cast<std::size_t>(steps); k-- > 0;)
    if (!have[k]) out[k] = out[k + 1];
  return out;
}

// Where the profile's grey changes fastest, within kShiftReach of its
// middle, in level pixels from it.
double EdgeIn(const std::vector<Rgb>& profile) {
  const int steps = static_cast<int>(profile.size() / 2);
  const auto grey = [&](int k) {
    const Rgb& c = profile[static_cast<std::size_t>(k + steps)];
    return 2 * c[0] + 5 * c[1] + c[2];
  };
  double best = -1, at = 0;
  for (int k = -kShiftReach * kPerPixel; k <= kShiftReach * kPerPixel; ++k) {
    const double change = std::fabs(grey(k + kPerPixel / 2) - grey(k - kPerPixel / 2));
    if (change > best) {
      best = change;
      at = static_cast<double>(k) / kPerPixel;
    }
  }
  return at;
}

// The profile's channel at s level pixels from its middle.
double At(const std::vector<Rgb>& profile, double s, int channel) {
  const int last = static_cast<int>(profile.size()) - 1;
  const double at = std::clamp(s * kPerPixel + last / 2, 0.0, static_cast<double>(last));
  const int i0 = static_cast<int>(std::floor(at)), i1 = std::min(i0 + 1, last);
  const double f = at - i0;
  return profile[static_cast<std::size_t>(i0)][static_cast<std::size_t>(channel)] * (1 - f) +
         profile[static_cast<std::size_t>(i1)][static_cast<std::size_t>(channel)] * f;
}

}  // namespace

std::vector<std::uint8_t> PaintArcBands(FillLevel& level, const std::vector<GuideArc>& arcs, int l,
                                        double halfWidth) {
  std::vector<std::uint8_t> painted(level.hole.size(), 0);
  if (halfWidth <= 0) return painted;
  const double scale = 1.0 / (1 << l);
  const auto toLevel = [&](double v) { return (v + 0.5) * scale - 0.5; };
  const int reach = static_cast<int>(std::ceil(halfWidth)) + kShiftReach + 1;
  for (const GuideArc& arc : arcs) {
    // The arc at this level, a third of a pixel a step, with its unit
    // tangent at each step.
    const double chord = std::hypot(arc.bx - arc.ax, arc.by - arc.ay) * scale;
    const int n = std::max(8, static_cast<int>(std::ceil(chord * 3)));
    const auto count = static_cast<std::size_t>(n) + 1;
    std::vector<double> cx(count), cy(count), tx(count), ty(count);
    for (std::size_t i = 0; i < count; ++i) {
      double x = 0, y = 0;
      ArcPoint(arc, static_cast<double>(i) / n, x, y);
      cx[i] = toLevel(x);
      cy[i] = toLevel(y);
    }
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t a = i > 0 ? i - 1 : 0, b = std::min(count - 1, i + 1);
      const double dx = cx[b] - cx[a], dy = cy[b] - cy[a], length = std::hypot(dx, dy);
      tx[i] = length > 0 ? dx / length : 1;
      ty[i] = length > 0 ? dy / length : 0;
    }
    // The normal (-ty, tx) at each end, behind it in the known part.
    const std::size_t e = count - 1;
    const auto fromA = Profile(level, cx[0] - kProfileBack * tx[0], cy[0] - kProfileBack * ty[0], -ty[0],
                               tx[0], reach, halfWidth);
    const auto fromB = Profile(level, cx[e] + kProfileBack * tx[e], cy[e] + kProfileBack * ty[e], -ty[e],
                               tx[e], reach, halfWidth);
    if (!fromA || !fromB) continue;
    const double shiftA = EdgeIn(*fromA), shiftB = EdgeIn(*fromB);

    const double margin = halfWidth + kShiftReach + 1;
    const int x0 = std::max(0, static_cast<int>(std::floor(*std::min_element(cx.begin(), cx.end()) - margin)));
    const int x1 = std::min(level.width - 1,
                            static_cast<int>(std::ceil(*std::max_element(cx.begin(), cx.end()) + margin)));
    const int y0 = std::max(0, static_cast<int>(std::floor(*std::min_element(cy.begin(), cy.end()) - margin)));
    const int y1 = std::min(level.height - 1,
                            static_cast<int>(std::ceil(*std::max_element(cy.begin(), cy.end()) + margin)));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const std::size_t k = level.Index(x, y);
        if (!level.hole[k] || painted[k]) continue;
        // The nearest step of the arc, and the pixel's place across it.
        std::size_t nearest = 0;
        double least = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < count; ++i) {
          const double d = (x - cx[i]) * (x - cx[i]) + (y - cy[i]) * (y - cy[i]);
          if (d < least) {
            least = d;
            nearest = i;
          }
        }
        const double along = (x - cx[nearest]) * tx[nearest] + (y - cy[nearest]) * ty[nearest];
        if ((nearest == 0 && along < -0.5) || (nearest == e && along > 0.5)) continue;
        const double u = static_cast<double>(nearest) / n;
        const double across = -(x - cx[nearest]) * ty[nearest] + (y - cy[nearest]) * tx[nearest];
        const double r = across - ((1 - u) * shiftA + u * shiftB);
        if (std::fabs(r) > halfWidth) continue;
        int rgb[3];
        for (int c = 0; c < 3; ++c)
          rgb[c] = static_cast<int>(std::lround(
              std::clamp((1 - u) * At(*fromA, shiftA + r, c) + u * At(*fromB, shiftB + r, c), 0.0, 255.0)));
        level.colours[k] = RGB(rgb[0], rgb[1], rgb[2]);
        painted[k] = 1;
      }
  }
  return painted;
}

std::vector<std::uint8_t> PaintArcBands(FillPlan& plan, const FillOptions& options) {
  if (options.arcBandWidth <= 0 || plan.arcs.empty() || plan.levels.empty()) return {};
  return PaintArcBands(plan.levels.back(), plan.arcs, plan.Coarsest(), options.arcBandWidth);
}

}  // namespace fillfront
