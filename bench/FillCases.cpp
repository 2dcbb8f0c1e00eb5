/*
 * Builds the benchmark's cases, each an untouched picture with a closed outline, and turns a case
 * into a workspace with a hole. Pictures are loaded, then cropped or scaled, and RandomOutline
 * draws a polygon of a wanted area on the result from a seeded generator. Prepare replays that
 * outline through the mouse commands and removes the region, after which HoleAfterRemoval tells
 * which pixels went. The seeds are constants plus the case's index, so changing the number or
 * order of random draws changes the cases and makes earlier results incomparable.
 */
#include "FillCases.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "marking/Outline.h"
#include "marking/RegionRemoval.h"
#include "platform/PictureFiles.h"

namespace fillfront {

namespace fs = std::filesystem;

Bitmap LoadPicture(const fs::path& path) {
  std::string extension = path.extension().string();
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char may hold.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".bmp") return LoadPictureFromFile(path.string(), std::uint64_t{1} << 30).pixels;
  QImageReader reader(QString::fromStdString(path.string()));
  // Zero lifts Qt's limit on the memory of one image, which large photographs could exceed. The
  // setting is static, so it holds for later readers in the process too.
  QImageReader::setAllocationLimit(0);
  QImage image = reader.read();
  if (image.isNull())
    throw std::runtime_error("cannot read " + path.string() + ": " + reader.errorString().toStdString());
  // Gives three bytes per pixel in the order R, G, B whatever the file held, which the step of 3
  // below relies on. Qt pads its rows to 4 bytes, so each row is fetched anew and not reached by
  // running on from the last.
  image = image.convertToFormat(QImage::Format_RGB888);
  Bitmap b(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y) {
    const uchar* in = image.constScanLine(y);
    TColor* out = b.Row(y);
    for (int x = 0; x < image.width(); ++x, in += 3) out[x] = RGB(in[0], in[1], in[2]);
  }
  return b;
}

// A quarter turn counterclockwise: in a 3 x 2 picture the top right pixel (2, 0) goes to (0, 0)
// and the bottom left (0, 1) to (1, 2).
Bitmap Rotated(const Bitmap& b) {
  Bitmap r(b.Height(), b.Width());
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) r.SetPixel(y, b.Width() - 1 - x, b.Pixel(x, y));
  return r;
}

// The rectangle has to lie inside the picture; nothing is clamped here.
Bitmap Crop(const Bitmap& b, int x0, int y0, int w, int h) {
  Bitmap c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) c.SetPixel(x, y, b.Pixel(x0 + x, y0 + y));
  return c;
}

namespace {

// What each of `to` new pixels takes from `from` old ones along one
// direction: (old pixel, weight) pairs, weights summing to 1.
std::vector<std::vector<std::pair<int, float>>> Taps(int from, int to) {
  std::vector<std::vector<std::pair<int, float>>> taps(static_cast<std::size_t>(to));
  const double scale = static_cast<double>(to) / from;
  for (int i = 0; i < to; ++i) {
    auto& t = taps[static_cast<std::size_t>(i)];
    if (scale < 1) {
      // The old pixels under the new one, each by how much of it they cover.
      const double a = i / scale, b = (i + 1) / scale;
      // From 5 pixels to 2 the scale is 0.4 and the first new pixel spans 0 to 2.5, so old pixels
      // 0, 1 and 2 weigh 0.4, 0.4 and 0.2. The bound by `from` guards against a rounded-up end
      // past the last pixel.
      for (int j = static_cast<int>(a); j < std::min(from, static_cast<int>(std::ceil(b))); ++j)
        t.emplace_back(j, static_cast<float>((std::min(b, j + 1.0) - std::max(a, static_cast<double>(j))) * scale));
    } else {
      // Linear interpolation between pixel centres. From 2 pixels to 4, new pixel 1 lies at 0.25
      // and takes 0.75 of old pixel 0 and 0.25 of old pixel 1; new pixel 0 would lie at -0.25 and
      // is held at 0.
      const double c = std::clamp((i + 0.5) / scale - 0.5, 0.0, from - 1.0);
      const int j = std::min(static_cast<int>(c), from - 1);
      const double f = c - j;
      t.emplace_back(j, static_cast<float>(1 - f));
      // At the last old pixel f is 0, so this test also keeps j + 1 inside the picture.
      if (f > 0) t.emplace_back(j + 1, static_cast<float>(f));
    }
  }
  return taps;
}

}  // namespace

// Resamples one direction at a time, which costs the sum of the two tap counts per pixel and not
// their product. The values stay floats between the passes and are rounded once, at the end.
Bitmap Scaled(const Bitmap& b, int width, int height) {
  const auto across = Taps(b.Width(), width), down = Taps(b.Height(), height);
  // Across first, into floats: R, G, B of width x the old height.
  std::vector<float> rows(static_cast<std::size_t>(width) * b.Height() * 3);
  for (int y = 0; y < b.Height(); ++y) {
    const TColor* in = b.Row(y);
    float* out = rows.data() + static_cast<std::size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      float r = 0, g = 0, bl = 0;
      for (const auto& [j, w] : across[static_cast<std::size_t>(x)]) {
        r += w * static_cast<float>(RedOf(in[j]));
        g += w * static_cast<float>(GreenOf(in[j]));
        bl += w * static_cast<float>(BlueOf(in[j]));
      }
      out[3 * x] = r, out[3 * x + 1] = g, out[3 * x + 2] = bl;
    }
  }
  Bitmap scaled(width, height);
  std::vector<float> sum(static_cast<std::size_t>(width) * 3);
  auto byte = [](float v) { return static_cast<int>(std::clamp(std::lround(v), 0L, 255L)); };
  for (int y = 0; y < height; ++y) {
    std::fill(sum.begin(), sum.end(), 0.0f);
    for (const auto& [j, w] : down[static_cast<std::size_t>(y)]) {
      const float* in = rows.data() + static_cast<std::size_t>(j) * width * 3;
      for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += w * in[i];
    }
    TColor* out = scaled.Row(y);
    for (int x = 0; x < width; ++x) out[x] = RGB(byte(sum[3 * x]), byte(sum[3 * x + 1]), byte(sum[3 * x + 2]));
  }
  return scaled;
}

// The factor applies to both sides, hence the root. The sides are rounded, so the count is near
// the wanted one: 2000 x 1000 scaled to 4 million becomes 2828 x 1414, or 3998792 pixels.
Bitmap ScaledToPixels(const Bitmap& b, double pixels) {
  const double s = std::sqrt(pixels / (static_cast<double>(b.Width()) * b.Height()));
  return Scaled(b, static_cast<int>(std::lround(b.Width() * s)), static_cast<int>(std::lround(b.Height() * s)));
}

// Places 7 to 13 corners around a centre, measures the area at unit size, then scales to the
// wanted number of pixels. Rounding the corners and clamping them to the picture come last, so the
// final area is close to holePixels but not exact.
std::vector<Point> RandomOutline(std::mt19937& rng, double holePixels, int width, int height,
                                 double jitter) {
  std::uniform_int_distribution<int> count(7, 13);
  const int n = count(rng);
  std::uniform_real_distribution<double> radius(1.0 - jitter, 1.0);
  // In shares of a corner's slot. Neighbouring corners stay between 0.4 and 1.6 slots apart, so
  // the angles keep rising and the outline does not cross itself.
  std::uniform_real_distribution<double> turn(-0.3, 0.3);
  std::vector<double> r(static_cast<std::size_t>(n)), a(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < r.size(); ++i) {
    r[i] = radius(rng);
    a[i] = (static_cast<double>(i) + 0.5 + turn(rng)) * 2 * M_PI / n;
  }
  double unitArea = 0;
  for (std::size_t i = 0; i < r.size(); ++i) {
    const std::size_t j = (i + 1) % r.size();
    // The triangle between the centre and two neighbouring corners; the last one closes the
    // circle, hence the full turn added.
    unitArea += 0.5 * r[i] * r[j] * std::sin(a[j] - a[i] + (j == 0 ? 2 * M_PI : 0));
  }
  // Area grows with the square of the scale: 5000 pixels from a unit area of 2 need a scale of 50.
  const double scale = std::sqrt(holePixels / unitArea);
  const double reach = scale * *std::max_element(r.begin(), r.end());
  const double w = width, h = height;
  // Keeps the hole off the border: with a width of 342 and a reach of 60 the centre lies between
  // 62 and 279. When the hole is too wide for that, both ends become w / 2 and the centre is fixed
  // there.
  std::uniform_real_distribution<double> cx(std::min(reach + 2, w / 2), std::max(w - reach - 3, w / 2));
  std::uniform_real_distribution<double> cy(std::min(reach + 2, h / 2), std::max(h - reach - 3, h / 2));
  const double x0 = cx(rng), y0 = cy(rng);
  std::vector<Point> points;
  for (std::size_t i = 0; i < r.size(); ++i) {
    const int x = std::clamp(static_cast<int>(std::lround(x0 + scale * r[i] * std::cos(a[i]))), 1, width - 2);
    const int y = std::clamp(static_cast<int>(std::lround(y0 + scale * r[i] * std::sin(a[i]))), 1, height - 2);
    points.push_back({x, y});
  }
  // The first corner is repeated to close the outline; GrowthCases counts on it when it averages
  // the corners.
  points.push_back(points.front());
  return points;
}

std::vector<Photo> Samples(const fs::path& samples) {
  return {{"astronaut", LoadPicture(samples / "astronaut.bmp")},
          {"coffee", Rotated(LoadPicture(samples / "coffee.bmp"))}};
}

// The order is that of the list and not of the folder, and missing files are passed over.
// FullCases scales up the last one found.
std::vector<Photo> Photographs(const fs::path& dir) {
  std::vector<Photo> photos;
  for (const char* name : {"Storm", "TwoWings", "LadyBird", "Wood"}) {
    const fs::path path = dir / (std::string(name) + ".jpg");
    if (fs::exists(path)) photos.push_back({name, LoadPicture(path)});
  }
  return photos;
}

// The generator depends on the index alone, so a case keeps its random draws however many cases
// are run. The list must not be empty, and each source must be at least as large as the crop.
Case SmallCase(const std::vector<Photo>& sources, int index, double fraction, double jitter) {
  std::mt19937 rng(20261215u + static_cast<unsigned>(index));
  const Photo& source = sources[static_cast<std::size_t>(index) % sources.size()];
  constexpr int w = kViewLayoutWidth, h = kViewLayoutHeight;
  std::uniform_int_distribution<int> ox(0, source.pixels.Width() - w), oy(0, source.pixels.Height() - h);
  Case c;
  const int x0 = ox(rng), y0 = oy(rng);
  c.truth = Crop(source.pixels, x0, y0, w, h);
  c.outline = RandomOutline(rng, fraction * w * h, w, h, jitter);
  char name[64];
  std::snprintf(name, sizeof name, "%s-%02d", source.name.c_str(), index);
  c.name = name;
  return c;
}

std::vector<Case> SmallCases(const std::vector<Photo>& sources, int n, double lo, double hi) {
  std::vector<Case> cases;
  // Hole sizes rise evenly from lo to hi: with 24 cases, case 0 gets lo and case 23 gets hi. The
  // maximum avoids a division by zero for a single case, which gets lo.
  for (int i = 0; i < n; ++i) cases.push_back(SmallCase(sources, i, lo + (hi - lo) * i / std::max(1, n - 1), 0.35));
  return cases;
}

std::vector<Case> FullCases(const std::vector<Photo>& photos, int n) {
  // Six cases split into 4 at their own size and 2 scaled ones, five into 4 and 1, eight into 6
  // and 2; up to four are all at their own size.
  const int twelve = n >= 5 ? std::min(2, n - 4) : 0;
  const int own = n - twelve;
  std::vector<Case> cases;
  char name[96];
  for (int i = 0; i < own; ++i) {
    const Photo& photo = photos[static_cast<std::size_t>(i) % photos.size()];
    // Four cases get 1, 2.33, 3.67 and 5 percent. A single one gets 3, which also avoids dividing
    // by zero.
    const double fraction = own == 1 ? 0.03 : 0.01 + 0.04 * i / (own - 1);
    std::mt19937 rng(20261216u + static_cast<unsigned>(i));
    Case c;
    c.truth = photo.pixels;
    c.outline = RandomOutline(rng, fraction * c.truth.Width() * c.truth.Height(), c.truth.Width(),
                              c.truth.Height(), 0.35);
    std::snprintf(name, sizeof name, "%s-%dx%d-%02d", photo.name.c_str(), c.truth.Width(), c.truth.Height(), i);
    c.name = name;
    cases.push_back(std::move(c));
  }
  if (twelve > 0) {
    const Photo& photo = photos.back();
    const Bitmap large = ScaledToPixels(photo.pixels, 12e6);
    for (int i = 0; i < twelve; ++i) {
      const double fraction = i == 0 ? 0.01 : 0.05;
      std::mt19937 rng(20261300u + static_cast<unsigned>(i));
      Case c;
      c.truth = large;
      c.outline = RandomOutline(rng, fraction * large.Width() * large.Height(), large.Width(), large.Height(), 0.35);
      c.twelveMp = true;
      std::snprintf(name, sizeof name, "%s-%dx%d-%d%%", photo.name.c_str(), large.Width(), large.Height(),
                    static_cast<int>(fraction * 100));
      c.name = name;
      cases.push_back(std::move(c));
    }
  }
  return cases;
}

std::vector<GrowthCase> GrowthCases(const Photo& photo, const std::vector<double>& fractions) {
  const Bitmap four = ScaledToPixels(photo.pixels, 4e6);
  const Bitmap twelve = ScaledToPixels(photo.pixels, 12e6);
  std::vector<GrowthCase> cases;
  for (double fraction : fractions) {
    // The same seed for every size: one shape, scaled to the hole.
    std::mt19937 rng(20261400u);
    GrowthCase g;
    g.fraction = fraction;
    g.small.truth = four;
    g.small.outline = RandomOutline(rng, fraction * 4e6, four.Width(), four.Height(), 0.15);
    // At the same place relative to the picture, by whole pixels so that
    // the hole keeps its pixels.
    long long sx = 0, sy = 0;
    // Leaves out the closing point, which would count the first corner twice.
    for (std::size_t i = 0; i + 1 < g.small.outline.size(); ++i) sx += g.small.outline[i].x, sy += g.small.outline[i].y;
    const double n = static_cast<double>(g.small.outline.size() - 1);
    const double mx = static_cast<double>(sx) / n, my = static_cast<double>(sy) / n;
    // With widths of 2000 and 3464 and a mean x of 1000 the shift is 732, so the hole's middle
    // moves to 1732, again half of the width.
    const int dx = static_cast<int>(std::lround(mx * (static_cast<double>(twelve.Width()) / four.Width() - 1)));
    const int dy = static_cast<int>(std::lround(my * (static_cast<double>(twelve.Height()) / four.Height() - 1)));
    g.large.truth = twelve;
    for (const Point& p : g.small.outline) g.large.outline.push_back({p.x + dx, p.y + dy});
    g.large.twelveMp = true;
    char name[96];
    std::snprintf(name, sizeof name, "%s-%dx%d-%.1f%%", photo.name.c_str(), four.Width(), four.Height(), 100 * fraction);
    g.small.name = name;
    std::snprintf(name, sizeof name, "%s-%dx%d-%.1f%%", photo.name.c_str(), twelve.Width(), twelve.Height(), 100 * fraction);
    g.large.name = name;
    cases.push_back(std::move(g));
  }
  return cases;
}

// The order is needed: the picture and a grid of its size must be in place before the outline is
// drawn, and the outline must be closed before the region is removed. The workspace gets its own
// copy of the pixels, so c.truth stays untouched for the comparison.
void Prepare(Workspace& ws, const Case& c) {
  Picture p;
  p.kind = PictureKind::Bitmap;
  p.pixels = c.truth;
  ws.Image1.SetPicture(std::move(p));
  ws.grid = Grid::Build(c.truth.Width(), c.truth.Height());
  PressOnSource(ws, c.outline[0].x, c.outline[0].y);
  for (std::size_t i = 1; i < c.outline.size(); ++i) MoveOnSource(ws, true, c.outline[i].x, c.outline[i].y);
  RemoveRegion(ws);
}

HoleMask HoleAfterRemoval(const Workspace& ws) {
  // Without a removal the mask is empty, which a caller can tell from a real hole.
  if (!ws.removed) return {};
  return {ws.removed->holeWidth, ws.removed->holeHeight, ws.removed->hole};
}

// Works on a copy and visits the hole's bounding box alone, both ends included. The mask has to
// share the picture's coordinates.
Bitmap Damaged(const Bitmap& truth, const HoleMask& hole) {
  Bitmap d = truth;
  const HoleBox box = BoundsOf(hole);
  for (int y = box.y0; y <= box.y1; ++y)
    for (int x = box.x0; x <= box.x1; ++x)
      if (hole.At(x, y)) d.SetPixel(x, y, kWhite);
  return d;
}

}  // namespace fillfront
