// Fills a small picture's hole, both made from the input bytes, with fill
// options drawn from their allowed ranges, as the fill command does
// (FillPicture, given a rectangle that holds the hole), and checks what
// PictureFill.h promises:
// - Filled: `filled` has the picture's size, every pixel outside the hole is
//   the picture's, and every pixel is a colour (nothing in the top byte);
//   the record's levels run from the coarsest (the exemplar fill's size) to
//   the finest, which lies within the picture.
// - NoSourcePatch: `filled` and `record` are left as they were.
// - Only pixels outside the hole are read, any number of threads gives the
//   same bytes, and so does FillPicture without the rectangle: a second run
//   with every hole pixel's colour inverted, other thread counts and no
//   rectangle gives the same outcome, filled picture and record.  Should it
//   differ, more runs tell which of the three it was.
// A failed check prints what failed and aborts.
//
// The input: a fixed header (sizes, the colour and hole generators and their
// parameters, the options), then free bytes that the generators draw on (raw
// colours, raw hole bits).  Pictures are at most kMaxSide pixels square, and
// a fill's time, estimated from the levels it will make, is bounded
// (TimeBox): the heavier settings come down where it would be longer.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fill/PictureFill.h"

namespace {

using namespace fillfront;

constexpr int kMaxSide = 96;

// A side of 1 to kMaxSide pixels, mostly small: a quarter of the bytes give
// 1 to 6 pixels, half of them up to 24, and 255 gives kMaxSide.
int Side(std::uint8_t b) { return 1 + b * b * (kMaxSide - 1) / (255 * 255); }

// Reads the input: a header byte by byte (zero past the end), then the free
// bytes after it, cycled.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t Byte() { return next_ < size_ ? data_[next_++] : 0; }
  // Uniform enough in [lo, hi].
  int Range(int lo, int hi) {
    const unsigned span = static_cast<unsigned>(hi - lo) + 1;
    const unsigned v = span > 256 ? (Byte() | (static_cast<unsigned>(Byte()) << 8)) : Byte();
    return lo + static_cast<int>(v % span);
  }
  double Share() { return Byte() / 255.0; }

  // The free bytes start where the header ended.
  void StartFree() { free_ = next_ = std::min(next_, size_); }
  std::uint8_t Free(std::size_t i) const {
    const std::size_t n = size_ > free_ ? size_ - free_ : 0;
    return n == 0 ? 0 : data_[free_ + i % n];
  }
  std::size_t FreeCount() const { return size_ > free_ ? size_ - free_ : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t next_ = 0;
  std::size_t free_ = 0;
};

// SplitMix64, for noise that a few bytes choose.
struct Random {
  std::uint64_t state;
  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "fill_fuzz: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// The picture's generator and its parameters, from the header.
struct PictureRecipe {
  int mode = 0;
  std::uint8_t a = 0, b = 0, c = 0;
};

PictureRecipe ReadPictureRecipe(Bytes& in) {
  PictureRecipe r;
  r.mode = in.Byte() % 7;
  r.a = in.Byte();
  r.b = in.Byte();
  r.c = in.Byte();
  return r;
}

Bitmap MakePicture(int w, int h, const PictureRecipe& recipe, const Bytes& in) {
  const std::uint8_t a = recipe.a, b = recipe.b, c = recipe.c;
  const TColor first = RGB(a, b, c), second = RGB(255 - c, a ^ b, b);
  Random random{static_cast<std::uint64_t>(a) << 16 | static_cast<std::uint64_t>(b) << 8 | c};
  const int period = 1 + a % 7;
  const int levels = 1 + b % 4;  // for noise of few colours: many equal patches
  Bitmap picture(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      TColor colour = first;
      switch (recipe.mode) {
        case 0:  // one colour
          break;
        case 1:  // stripes or checks
          colour = ((x / period + (c & 1 ? y / period : 0)) % 2) ? second : first;
          break;
        case 2:  // a gradient
          colour = RGB(x * 255 / std::max(1, w - 1), y * 255 / std::max(1, h - 1), (x + y + a) & 255);
          break;
        case 3:  // noise
          colour = static_cast<TColor>(random.Next()) & 0x00FFFFFFu;
          break;
        case 4: {  // noise of a few levels per channel
          const std::uint64_t r = random.Next();
          const auto level = [&](int shift) {
            return static_cast<int>((r >> shift) % static_cast<unsigned>(levels + 1)) * 255 / levels;
          };
          colour = RGB(level(0), level(8), level(16));
          break;
        }
        case 5: {  // the free bytes, three a pixel
          const std::size_t i = 3 * (static_cast<std::size_t>(y) * w + x);
          colour = RGB(in.Free(i), in.Free(i + 1), in.Free(i + 2));
          break;
        }
        default: {  // rings, and an edge across them
          const int dx = x - w / 2, dy = y - h / 2;
          colour = (dx * dx + dy * dy) / (period * period + 1) % 2 ? second
                   : x > y + a % 16                              ? RGB(a, 255 - a, c)
                                                                 : first;
          break;
        }
      }
      picture.SetPixel(x, y, colour);
    }
  return picture;
}

// The hole's shape, its parameters, how raw bits from the free bytes join
// it, and the byte that marks it.
struct HoleRecipe {
  int shape = 0;
  int p0 = 0, p1 = 0, p2 = 0, p3 = 0;
  int bits = 0;  // 0: none; 1: or; 2: exclusive or; 3: and not
  std::uint8_t mark = 1;
};

HoleRecipe ReadHoleRecipe(Bytes& in) {
  HoleRecipe r;
  r.shape = in.Byte() % 14;
  r.p0 = in.Byte();
  r.p1 = in.Byte();
  r.p2 = in.Byte();
  r.p3 = in.Byte();
  r.bits = in.Byte() % 4;
  // Any nonzero byte marks the hole; mostly 1, as the fill command's.
  const std::uint8_t m = in.Byte();
  r.mark = m < 192 ? 1 : static_cast<std::uint8_t>(m);
  in.Byte();  // spare
  return r;
}

std::vector<std::uint8_t> MakeHole(int w, int h, const HoleRecipe& recipe, const Bytes& in) {
  const int p0 = recipe.p0, p1 = recipe.p1, p2 = recipe.p2, p3 = recipe.p3;
  const int x0 = p0 % w, y0 = p1 % h;
  const int x1 = std::min(w, x0 + 1 + p2 % w), y1 = std::min(h, y0 + 1 + p3 % h);
  const int thickness = 1 + p2 % 4;
  Random random{static_cast<std::uint64_t>(p0) << 24 | static_cast<std::uint64_t>(p1) << 16 |
                static_cast<std::uint64_t>(p2) << 8 | static_cast<std::uint64_t>(p3)};
  const auto inShape = [&](int x, int y) -> bool {
    switch (recipe.shape) {
      case 0:  // nothing
        return false;
      case 1:  // everything
        return true;
      case 2:  // one pixel
        return x == x0 && y == y0;
      case 3:  // a rectangle
        return x >= x0 && x < x1 && y >= y0 && y < y1;
      case 4:  // a ring
        return x >= x0 && x < x1 && y >= y0 && y < y1 &&
               (x < x0 + thickness || x >= x1 - thickness || y < y0 + thickness || y >= y1 - thickness);
      case 5:  // the picture's border
        return x < thickness || y < thickness || x >= w - thickness || y >= h - thickness;
      case 6:  // a cross touching every edge
        return (x >= x0 && x < x0 + thickness) || (y >= y0 && y < y0 + thickness);
      case 7:  // all but a rectangle
        return !(x >= x0 && x < x1 && y >= y0 && y < y1);
      case 8:  // all but one pixel
        return !(x == x0 && y == y0);
      case 9: {  // a disc
        const int r = 1 + p2 % 48;
        return (x - x0) * (x - x0) + (y - y0) * (y - y0) <= r * r;
      }
      case 10:  // a band along the diagonal, corner to corner
        return std::abs(x * h - y * w) <= thickness * std::max(w, h);
      case 11:  // scattered pixels
        return static_cast<int>(random.Next() % 256) < p3;
      case 12:  // all but the border
        return x >= thickness && y >= thickness && x < w - thickness && y < h - thickness;
      default:  // only the raw bits
        return false;
    }
  };
  std::vector<std::uint8_t> hole(static_cast<std::size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * w + x;
      bool v = inShape(x, y);
      const bool bit = in.FreeCount() > 0 && (in.Free(i / 8) >> (i % 8) & 1) != 0;
      switch (recipe.shape == 13 ? 1 : recipe.bits) {
        case 1: v = v || bit; break;
        case 2: v = v != bit; break;
        case 3: v = v && !bit; break;
        default: break;
      }
      hole[i] = v ? recipe.mark : 0;
    }
  return hole;
}

FillOptions MakeOptions(Bytes& in) {
  FillOptions o;
  o.coarsestHoleSide = in.Range(8, 200);
  o.finestExemplarSide = in.Range(8, 200);
  o.marginShare = in.Share();
  o.minMargin = in.Range(0, 64);
  o.refineRadius = in.Range(1, 4);
  o.refineRounds = in.Range(1, 4);
  o.settleChange = in.Share() * 2.0;
  o.searchPasses = in.Range(1, 3);
  o.coarsestPasses = in.Range(1, 4);
  // 0 (one per core) to 3 threads: the helpers come from the pool that
  // the fills share, so only the first inputs start threads.
  o.refineThreads = static_cast<unsigned>(in.Byte() % 4);
  o.threads = static_cast<unsigned>(in.Byte() % 4);
  o.textureGain = in.Share() * 8.0;
  const std::uint8_t flags = in.Byte();
  o.nearestAtFinest = flags & 1;
  o.refineCoarsest = flags & 2;
  o.voteShare = in.Share();
  o.searchRadius = in.Range(1, 48);
  o.blend = in.Range(1, 8);
  o.dataFloor = in.Share() * 10.0;
  return o;
}

// What a fill leaves: its outcome, the filled picture and the record.
struct Result {
  FillOutcome outcome = FillOutcome::NoSourcePatch;
  Bitmap filled;
  FillRecord record;
};

// A record that no fill makes, to tell whether one was touched.
FillRecord MarkedRecord() {
  FillRecord r;
  r.width = -3;
  r.height = -5;
  r.originX = -7;
  r.scale = 9;
  r.steps.push_back(FillStep{1, 2, 0.5f, 0.25, 0.125, 3, 4, 6.0, 7});
  r.filledAt = {11, 13};
  r.levels.emplace_back(2, 1, kRed);
  return r;
}

// A fill through FillPicture, with `within` (a rectangle that holds every
// hole pixel) as the fill command calls it, or without; then the checks of
// one fill.
Result Run(const Bitmap& picture, const std::vector<std::uint8_t>& hole, const Rect* within,
           const FillOptions& options) {
  Result r;
  const Bitmap markedFilled(3, 2, RGB(1, 2, 3));
  r.filled = markedFilled;
  r.record = MarkedRecord();
  r.outcome = within != nullptr ? FillPicture(picture, hole, *within, r.filled, r.record, options)
                                : FillPicture(picture, hole, r.filled, r.record, options);
  if (r.outcome == FillOutcome::NoSourcePatch) {
    if (!(r.filled == markedFilled)) Fail("NoSourcePatch changed the filled picture");
    if (r.record != MarkedRecord()) Fail("NoSourcePatch changed the record");
    return r;
  }
  if (r.outcome != FillOutcome::Filled) Fail("an outcome that is neither Filled nor NoSourcePatch");
  const int w = picture.Width(), h = picture.Height();
  if (r.filled.Width() != w || r.filled.Height() != h)
    Fail("filled picture of " + std::to_string(r.filled.Width()) + " x " +
         std::to_string(r.filled.Height()) + " for a picture of " + std::to_string(w) + " x " +
         std::to_string(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TColor c = r.filled.Pixel(x, y);
      if ((c & 0xFF000000u) != 0)
        Fail("pixel " + std::to_string(x) + "," + std::to_string(y) + " is no colour");
      if (!hole[static_cast<std::size_t>(y) * w + x] && c != picture.Pixel(x, y))
        Fail("pixel " + std::to_string(x) + "," + std::to_string(y) + " outside the hole changed");
    }
  const FillRecord& rec = r.record;
  if (rec.filledAt.size() != static_cast<std::size_t>(std::max(0, rec.width)) *
                                 static_cast<std::size_t>(std::max(0, rec.height)))
    Fail("the record's filledAt is not width x height");
  if (!rec.levels.empty()) {
    const Bitmap& coarsest = rec.levels.front();
    const Bitmap& finest = rec.levels.back();
    if (coarsest.Width() != rec.width || coarsest.Height() != rec.height)
      Fail("the coarsest level is not the exemplar fill's size");
    if (rec.scale != 1 << (rec.levels.size() - 1)) Fail("the record's scale does not match its levels");
    if (rec.originX < 0 || rec.originY < 0 || rec.originX + finest.Width() > w ||
        rec.originY + finest.Height() > h)
      Fail("the finest level reaches outside the picture");
  }
  return r;
}

bool SameResult(const Result& a, const Result& b) {
  return a.outcome == b.outcome && a.filled == b.filled && a.record == b.record;
}

// The hole's box, its pixels, and sums of its pixels over any rectangle,
// for planning the levels as FillPicture does without filling.
class HoleMap {
 public:
  HoleMap(int w, int h, const std::vector<std::uint8_t>& hole)
      : w_(w), h_(h), sum_(static_cast<std::size_t>(w + 1) * (h + 1), 0) {
    for (int y = 0; y < h; ++y) {
      int row = 0;
      for (int x = 0; x < w; ++x) {
        const bool in = hole[static_cast<std::size_t>(y) * w + x] != 0;
        row += in;
        At(x + 1, y + 1) = At(x + 1, y) + row;
        if (in) {
          left = std::min(left, x);
          right = std::max(right, x + 1);
          top = std::min(top, y);
          bottom = std::max(bottom, y + 1);
        }
      }
    }
    holes = At(w, h);
  }

  // Hole pixels in [x0, x1) x [y0, y1), cut to the picture.
  int Count(int x0, int y0, int x1, int y1) const {
    x0 = std::clamp(x0, 0, w_);
    x1 = std::clamp(x1, 0, w_);
    y0 = std::clamp(y0, 0, h_);
    y1 = std::clamp(y1, 0, h_);
    if (x1 <= x0 || y1 <= y0) return 0;
    return At(x1, y1) - At(x0, y1) - At(x1, y0) + At(x0, y0);
  }

  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;  // right, bottom exclusive
  long long holes = 0;

 private:
  int& At(int x, int y) { return sum_[static_cast<std::size_t>(y) * (w_ + 1) + x]; }
  int At(int x, int y) const { return sum_[static_cast<std::size_t>(y) * (w_ + 1) + x]; }
  int w_, h_;
  std::vector<int> sum_;
};

// One level of the area as FillPicture builds it, `scale` picture pixels a
// side per pixel, a pixel in the hole when any it covers is: its size, its
// hole pixels, and for patches of radius 1 to 4 the centres (whose whole
// patch lies inside) with a hole pixel in their patch (targets) or none
// (sources).
struct LevelShape {
  int width = 0, height = 0;
  long long holes = 0;
  long long targets[5] = {}, sources[5] = {};

  LevelShape(const HoleMap& map, int x0, int y0, int areaW, int areaH, int scale, int maxRadius)
      : width((areaW + scale - 1) / scale), height((areaH + scale - 1) / scale) {
    // Hole pixels over the level's rectangles, by prefix sums.
    std::vector<int> sum(static_cast<std::size_t>(width + 1) * (height + 1), 0);
    const auto at = [&](int x, int y) -> int& { return sum[static_cast<std::size_t>(y) * (width + 1) + x]; };
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int px = x0 + x * scale, py = y0 + y * scale;
        const int in = map.Count(px, py, std::min(px + scale, x0 + areaW), std::min(py + scale, y0 + areaH)) > 0;
        holes += in;
        at(x + 1, y + 1) = in + at(x, y + 1) + at(x + 1, y) - at(x, y);
      }
    for (int r = 1; r <= maxRadius; ++r) {
      const int side = 2 * r + 1;
      for (int y = side; y <= height; ++y)
        for (int x = side; x <= width; ++x) {
          const bool clear = at(x, y) - at(x - side, y) - at(x, y - side) + at(x - side, y - side) == 0;
          (clear ? sources : targets)[r] += 1;
        }
    }
  }
};

// The levels of a fill as PictureFill plans them: halved until the hole's
// side is at most coarsestHoleSide (and once where it is above
// finestExemplarSide), on the picture's grid, while the area keeps two
// 9 x 9 patches across; the margin doubles, then levels are dropped, while
// the coarsest level has no 9 x 9 source patch.  Empty when the fill finds
// no source patch (or there is no hole).
std::vector<LevelShape> PlanLevels(int w, int h, const HoleMap& map, const FillOptions& o) {
  std::vector<LevelShape> levels;  // finest first
  if (map.holes == 0) return levels;
  const auto sideAt = [&](int l) {
    return std::max(((map.right - 1) >> l) - (map.left >> l) + 1, ((map.bottom - 1) >> l) - (map.top >> l) + 1);
  };
  int coarsest = sideAt(0) > o.finestExemplarSide ? 1 : 0;
  while (coarsest < 16 && sideAt(coarsest) > o.coarsestHoleSide) ++coarsest;
  const int side = std::max(map.right - map.left, map.bottom - map.top);
  long long margin = std::max<long long>(o.minMargin, static_cast<long long>(o.marginShare * side + 0.5));
  for (;;) {
    const int x0 = static_cast<int>(std::max<long long>(0, map.left - margin)) >> coarsest << coarsest;
    const int y0 = static_cast<int>(std::max<long long>(0, map.top - margin)) >> coarsest << coarsest;
    const int areaW = static_cast<int>(std::min<long long>(w, map.right + margin)) - x0;
    const int areaH = static_cast<int>(std::min<long long>(h, map.bottom + margin)) - y0;
    while (coarsest > 0 && ((areaW >> coarsest) < 18 || (areaH >> coarsest) < 18)) --coarsest;
    LevelShape top(map, x0, y0, areaW, areaH, 1 << coarsest, 4);
    if (top.sources[4] > 0) {
      for (int l = 0; l < coarsest; ++l) levels.emplace_back(map, x0, y0, areaW, areaH, 1 << l, 4);
      levels.push_back(std::move(top));
      return levels;
    }
    if (areaW != w || areaH != h)
      margin = std::max<long long>(1, 2 * margin);  // a margin of 0 grows too
    else if (coarsest > 0)
      --coarsest;
    else
      return levels;
  }
}

// The time of a one-thread fill in the fuzz build, in nanoseconds, about:
// the front-driven fill of the coarsest level places patches (each
// updating the priorities around it) and searches a window for each; every
// level is built and given its texture feature, and searched and voted on
// by the patches over its hole.  Fitted on the fill's times for 1500
// random inputs and a corpus of 1465 that the fuzzer grew, it comes within
// a factor of 2 of nine fills in ten.
long long Work(const std::vector<LevelShape>& levels, const FillOptions& o) {
  if (levels.empty()) return 0;
  const int r = std::clamp(o.refineRadius, 1, 4);
  const long long patch = (2LL * r + 1) * (2LL * r + 1);
  long long coarseHoles = 0, coarseArea = 0, window = 0, search = 0, vote = 0, area = 0;
  const int coarsest = static_cast<int>(levels.size()) - 1;
  for (int l = coarsest; l >= 0; --l) {
    const LevelShape& level = levels[static_cast<std::size_t>(l)];
    const long long targets = level.sources[r] > 0 ? level.targets[r] : 0;
    const long long levelArea = static_cast<long long>(level.width) * level.height;
    area += levelArea;
    if (l == coarsest) {
      coarseHoles = level.holes;
      coarseArea = levelArea;
      window = std::min(levelArea, (2LL * o.searchRadius + 1) * (2LL * o.searchRadius + 1));
    }
    // Search passes and vote rounds at this level, at most.
    long long passes = 0, rounds = 0;
    if (l == coarsest) {
      if (coarsest > 0 || o.refineCoarsest) passes += o.coarsestPasses;
      if (o.refineCoarsest) rounds = o.refineRounds;
    } else {
      rounds = o.refineRounds;
    }
    passes += rounds * o.searchPasses;
    if (l == 0 && o.nearestAtFinest && rounds > 0) passes += o.searchPasses;
    // Each target tries its two neighbours' sources and one at each
    // halving of the level's larger side.
    int tries = 3;
    for (int span = std::max(level.width, level.height); span > 1; span /= 2) ++tries;
    search += passes * targets * tries * patch;
    vote += (rounds + 1) * (level.holes + targets) * patch;
  }
  return coarseHoles * 4'100 + coarseHoles * window * 22 / 10 + search * 116 / 100 + vote * 2 +
         area * 350 + coarseArea * 380;
}

// At most this (a fill of a 96 x 96 area costs some 7 ms for its levels
// alone).
constexpr long long kMaxWork = 10'000'000;

// Keeps the fill's time below kMaxWork: the costliest settings come down
// first (the search window, then rounds, passes and the patch size), so
// that every picture and hole is filled, with the heavier settings on the
// smaller ones.  False when even the lightest settings would take longer.
bool TimeBox(const std::vector<LevelShape>& levels, FillOptions& o) {
  while (Work(levels, o) > kMaxWork) {
    if (o.searchRadius > 4)
      o.searchRadius /= 2;
    else if (o.refineRounds > 1)
      --o.refineRounds;
    else if (o.searchPasses > 1)
      --o.searchPasses;
    else if (o.coarsestPasses > 1)
      --o.coarsestPasses;
    else if (o.refineRadius > 1)
      --o.refineRadius;
    else
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  const int w = Side(in.Byte());
  const int h = Side(in.Byte());
  const PictureRecipe pictureRecipe = ReadPictureRecipe(in);
  const HoleRecipe holeRecipe = ReadHoleRecipe(in);
  FillOptions options = MakeOptions(in);
  // How far the rectangle given as holding the hole reaches past its box.
  const int grow = in.Byte() % 4;
  in.StartFree();
  const Bitmap picture = MakePicture(w, h, pictureRecipe, in);
  const std::vector<std::uint8_t> hole = MakeHole(w, h, holeRecipe, in);

  const HoleMap map(w, h, hole);
  if (!TimeBox(PlanLevels(w, h, map, options), options)) return 0;

  // As the fill command calls it: with the removal's box around the hole
  // (empty when there is no hole).
  const Rect within = map.holes == 0 ? Rect{}
                                     : Rect{map.left - grow, map.top - grow, map.right + grow, map.bottom + grow};
  const Result first = Run(picture, hole, &within, options);

  // Other colours under the hole, other thread counts, and the whole mask
  // searched for the hole.
  Bitmap inverted = picture;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (hole[static_cast<std::size_t>(y) * w + x])
        inverted.SetPixel(x, y, picture.Pixel(x, y) ^ 0x00FFFFFFu);
  FillOptions others = options;
  if (options.refineThreads == 1 && options.threads == 1) {
    others.refineThreads = 2;
  } else {
    others.refineThreads = 1;
    others.threads = 1;
  }
  const Result second = Run(inverted, hole, nullptr, others);
  if (SameResult(first, second)) return 0;
  // Which of the three it was.
  if (!SameResult(first, Run(picture, hole, &within, others)))
    Fail("other thread counts (" + std::to_string(others.refineThreads) + " and " +
         std::to_string(others.threads) + " instead of " + std::to_string(options.refineThreads) +
         " and " + std::to_string(options.threads) + ") gave another fill");
  if (!SameResult(first, Run(picture, hole, nullptr, options)))
    Fail("the fill with the hole's box and the fill without it differ");
  Fail("other colours under the hole gave another fill");
}
