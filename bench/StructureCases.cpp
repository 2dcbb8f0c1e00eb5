/*
 * Makes test cases, each a full picture plus a mask of the pixels to fill, in two ways.
 * ComposedCases computes every pixel from a formula through Paint, then marks a disc or a box in a
 * mask that starts empty. EdgeCases keeps the photographs as they are and searches a reduced copy
 * for the place to put a disc. The composed pictures draw their grain in turn from one seeded
 * generator, so adding, removing or reordering one changes the pixels of those after it.
 */
#include "StructureCases.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace fillfront {

namespace {

// Rounds first, so 254.6 gives 255; a tone plus its grain may overshoot either end without
// wrapping.
int Clamp255(double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); }

TColor Shade(double r, double g, double b) { return RGB(Clamp255(r), Clamp255(g), Clamp255(b)); }

HoleMask Empty(int w, int h) { return HoleMask{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h, 0)}; }

// The truncated bounds only limit the scan, and the distance test decides, counting pixels exactly
// r away. Parts beyond the picture are cut off.
void AddDisc(HoleMask& m, double cx, double cy, double r) {
  for (int y = std::max(0, static_cast<int>(cy - r)); y <= std::min(m.height - 1, static_cast<int>(cy + r)); ++y)
    for (int x = std::max(0, static_cast<int>(cx - r)); x <= std::min(m.width - 1, static_cast<int>(cx + r)); ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) m.in[static_cast<std::size_t>(y) * m.width + x] = 1;
}

// x1 and y1 are exclusive: 10 to 20 marks ten columns.
void AddBox(HoleMask& m, int x0, int y0, int x1, int y1) {
  for (int y = std::max(0, y0); y < std::min(m.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(m.width, x1); ++x) m.in[static_cast<std::size_t>(y) * m.width + x] = 1;
}

// Calls colour once per pixel in row order. The lambdas passed in draw random grain, so another
// loop order would give other pictures from the same seed.
template <typename F>
Bitmap Paint(int w, int h, F colour) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, colour(x, y));
  return b;
}

// A smooth random value per cell of a lattice, for grain that is not
// plain noise.
double Hash(int a, int b, unsigned seed) {
  // Unsigned arithmetic wraps on overflow by definition. The result, 0 to 1, depends only on a, b
  // and seed, so all pixels of one brick or plank get the same value.
  std::uint32_t h = static_cast<std::uint32_t>(a) * 374761393u + static_cast<std::uint32_t>(b) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<double>((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

}  // namespace

std::vector<MaskCase> ComposedCases(int w, int h) {
  std::vector<MaskCase> cases;
  std::mt19937 rng(11);
  std::normal_distribution<double> grain(0, 6);
  const int side = std::min(w, h);

  {  // diagonal stripes, period 17
    MaskCase c{"Stripes", Paint(w, h, [&](int x, int y) {
                 // Only the sign of the sine is used, which gives hard edges. The pattern repeats
                 // every 17 pixels along a row and about every 28 down a column (17 / 0.6).
                 const double s = std::sin(2 * M_PI * (x + 0.6 * y) / 17.0);
                 const double v = s > 0 ? 190 : 70;
                 const double n = grain(rng);
                 return Shade(v + n, 0.8 * v + 20 + n, 0.5 * v + 40 + n);
               }), Empty(w, h)};
    AddDisc(c.hole, w * 0.5, h * 0.5, side * 0.14);
    cases.push_back(std::move(c));
  }
  {  // bricks 44 x 20 with 4-pixel mortar, every other row shifted by half
    MaskCase c{"Bricks", Paint(w, h, [&](int x, int y) {
                 const int row = y / 20;
                 // At x = 30, y = 25 the row is 1, so xs is 52: column 1, 8 pixels in and past the
                 // mortar.
                 const int xs = x + (row % 2) * 22;
                 const int col = xs / 44;
                 const bool mortar = y % 20 < 4 || xs % 44 < 4;
                 const double n = grain(rng);
                 if (mortar) return Shade(200 + n, 195 + n, 185 + n);
                 const double tone = 0.8 + 0.35 * Hash(col, row, 3);
                 return Shade(150 * tone + n, 70 * tone + n, 50 * tone + n);
               }), Empty(w, h)};
    AddBox(c.hole, w / 2 - side / 7, h / 2 - side / 9, w / 2 + side / 7, h / 2 + side / 9);
    cases.push_back(std::move(c));
  }
  {  // a facade: windows 26 x 34 with frames every 56 x 70 pixels
    MaskCase c{"Windows", Paint(w, h, [&](int x, int y) {
                 // The offsets put the first window at x 6 to 31 and y 6 to 39, inside one 56 x 70
                 // cell. The Hash call below divides plain x and y, so a window crossing a cell
                 // border would get two tones.
                 const int u = (x + 9) % 56, v = (y + 12) % 70;
                 const double n = grain(rng);
                 if (u >= 15 && u < 41 && v >= 18 && v < 52) {
                   const bool frame = u < 18 || u >= 38 || v < 21 || v >= 49 || (u >= 27 && u < 29);
                   if (frame) return Shade(235 + n, 235 + n, 230 + n);
                   return Shade(60 + 20 * Hash(x / 56, y / 70, 5) + n, 80 + n, 110 + n);
                 }
                 return Shade(205 + n, 180 + n, 140 + n);
               }), Empty(w, h)};
    AddDisc(c.hole, w * 0.45, h * 0.55, side * 0.12);
    cases.push_back(std::move(c));
  }
  {  // planks 37 wide with dark joints and grain along them
    MaskCase c{"Planks", Paint(w, h, [&](int x, int y) {
                 const int plank = x / 37;
                 const double n = grain(rng);
                 if (x % 37 < 2) return Shade(50 + n, 35 + n, 25 + n);
                 const double tone = 0.75 + 0.4 * Hash(plank, 0, 7);
                 // Streaks repeat about every 7 pixels across and lean one pixel in 90 rows (0.01
                 // / 0.9). The Hash term shifts their phase from plank to plank.
                 const double streak = 18 * std::sin(0.9 * x + 7 * Hash(plank, 1, 7) + 0.01 * y);
                 return Shade(tone * 170 + streak + n, tone * 120 + streak + n, tone * 80 + streak / 2 + n);
               }), Empty(w, h)};
    AddBox(c.hole, w / 2 - side / 6, h / 2 - side / 10, w / 2 + side / 8, h / 2 + side / 7);
    cases.push_back(std::move(c));
  }
  {  // a fence: pickets 14 wide every 30 pixels over grass, a rail across
    MaskCase c{"Fence", Paint(w, h, [&](int x, int y) {
                 const double n = grain(rng);
                 const bool rail = std::abs(y - h * 0.35) < 6 || std::abs(y - h * 0.7) < 6;
                 if (x % 30 < 14 || rail) {
                   const double edge = x % 30 == 0 || x % 30 == 13 ? -40 : 0;
                   return Shade(225 + edge + n, 222 + edge + n, 210 + edge + n);
                 }
                 const double blade = 30 * Hash(x, y / 3, 9);
                 return Shade(50 + blade + n, 110 + blade + n, 40 + n);
               }), Empty(w, h)};
    // Centred on the lower rail, so the fill has to continue both the rail and the pickets.
    AddDisc(c.hole, w * 0.55, h * 0.7, side * 0.11);
    cases.push_back(std::move(c));
  }
  {  // a horizon: a sky graded to the horizon, water with ripples below
    const double horizon = h * 0.42;
    MaskCase c{"Horizon", Paint(w, h, [&](int x, int y) {
                 const double n = grain(rng) * 0.5;
                 if (y < horizon) {
                   const double t = y / horizon;
                   return Shade(120 + 110 * t + n, 150 + 70 * t + n, 210 + 20 * t + n);
                 }
                 const double t = (y - horizon) / (h - horizon);
                 // The square root crowds the ripples towards the horizon: the first quarter of
                 // the water takes as much phase (20) as the other three. The branch above keeps t
                 // from being negative.
                 const double ripple = 25 * std::sin(0.35 * x + 40 * std::sqrt(t) + 3 * Hash(x / 9, y / 3, 13));
                 return Shade(40 + 30 * t + ripple * 0.4 + n, 80 + 20 * t + ripple * 0.6 + n,
                              120 - 20 * t + ripple + n);
               }), Empty(w, h)};
    AddDisc(c.hole, w * 0.4, horizon, side * 0.13);
    cases.push_back(std::move(c));
  }
  return cases;
}

std::vector<MaskCase> EdgeCases(const std::vector<Photo>& photos, double share) {
  std::vector<MaskCase> cases;
  for (const Photo& photo : photos) {
    const Bitmap& p = photo.pixels;
    // Never enlarges. A 4000 x 3000 photograph gets scale 0.128 and a 512 x 384 copy.
    const double scale = std::min(1.0, 512.0 / std::max(p.Width(), p.Height()));
    const int w = std::max(1, static_cast<int>(std::lround(p.Width() * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(p.Height() * scale)));
    const Bitmap small = scale < 1 ? Scaled(p, w, h) : p;
    // The structure tensor of the luma, summed over windows of a disc's
    // size: where it is strong and one direction dominates lies a long
    // straight edge.
    std::vector<double> gxx(static_cast<std::size_t>(w) * h), gyy(gxx.size()), gxy(gxx.size());
    // Clamping repeats the border pixels, so gradients can be taken at the picture's edge.
    const auto luma = [&](int x, int y) {
      const TColor c = small.Pixel(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1));
      return 0.299 * RedOf(c) + 0.587 * GreenOf(c) + 0.114 * BlueOf(c);
    };
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double dx = (luma(x + 1, y) - luma(x - 1, y)) / 2, dy = (luma(x, y + 1) - luma(x, y - 1)) / 2;
        const std::size_t i = static_cast<std::size_t>(y) * w + x;
        gxx[i] = dx * dx;
        gyy[i] = dy * dy;
        gxy[i] = dx * dy;
      }
    // Measured on the copy: a share of 0.12 of 384 gives 46, which is about 359 pixels once
    // divided by scale 0.128.
    const int r = std::max(4, static_cast<int>(share * std::min(w, h)));
    double bestScore = -1;
    // The middle stays the choice when the picture is flat or too small for any candidate centre.
    int bx = w / 2, by = h / 2;
    // Candidate centres keep the disc inside the picture.
    for (int cy = r + 2; cy < h - r - 2; cy += 4)
      for (int cx = r + 2; cx < w - r - 2; cx += 4) {
        double a = 0, b = 0, c = 0;
        for (int y = cy - r; y <= cy + r; y += 2)
          for (int x = cx - r; x <= cx + r; x += 2) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            a += gxx[i];
            b += gyy[i];
            c += gxy[i];
          }
        const double trace = a + b;
        // A flat window has no direction, and its zero trace would be the divisor below.
        if (trace <= 0) continue;
        // From 0 for no preferred direction to 1 for a single one. A diagonal edge with a = b = c
        // = 50 gives sqrt(4 * 2500) / 100 = 1, as an upright one does.
        const double coherence = std::sqrt((a - b) * (a - b) + 4 * c * c) / trace;
        // The logarithm keeps sheer contrast from outweighing straightness: ten times the trace
        // adds only about 2.3 to that factor.
        const double score = coherence * coherence * std::log1p(trace);
        if (score > bestScore) bestScore = score, bx = cx, by = cy;
      }
    MaskCase c{photo.name, p, Empty(p.Width(), p.Height())};
    // Dividing by scale takes the centre and radius back to the photograph's own pixels.
    AddDisc(c.hole, bx / scale, by / scale, r / scale);
    cases.push_back(std::move(c));
  }
  return cases;
}

}  // namespace fillfront
