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
// the work of a fill is bounded by construction (kMaxWork), so that hundreds
// of inputs run a second.
#include <algorithm>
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
  // 1 to 3 threads, one in half the inputs: a thread costs the sanitizer
  // about a millisecond to start.
  o.refineThreads = static_cast<unsigned>(std::max(1, in.Byte() % 4));
  o.threads = static_cast<unsigned>(std::max(1, in.Byte() % 4));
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

bool SameSteps(const std::vector<FillStep>& a, const std::vector<FillStep>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const FillStep& s = a[i];
    const FillStep& t = b[i];
    if (s.x != t.x || s.y != t.y || s.confidence != t.confidence || s.data != t.data ||
        s.priority != t.priority || s.sourceX != t.sourceX || s.sourceY != t.sourceY ||
        s.distance != t.distance || s.filled != t.filled)
      return false;
  }
  return true;
}

bool SameRecord(const FillRecord& a, const FillRecord& b) {
  return a.before == b.before && a.after == b.after && SameSteps(a.steps, b.steps) &&
         a.width == b.width && a.height == b.height && a.filledAt == b.filledAt &&
         a.originX == b.originX && a.originY == b.originY && a.scale == b.scale &&
         a.levels == b.levels;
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
    if (!SameRecord(r.record, MarkedRecord())) Fail("NoSourcePatch changed the record");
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
  return a.outcome == b.outcome && a.filled == b.filled && SameRecord(a.record, b.record);
}

// Whether the hole, seen at `scale` (a pixel is in the hole when any of the
// picture's pixels it covers is), leaves a 9 x 9 patch outside it.
bool HasSourceAt(int w, int h, const std::vector<std::uint8_t>& hole, int scale) {
  const int cw = (w + scale - 1) / scale, ch = (h + scale - 1) / scale;
  if (cw < 9 || ch < 9) return false;
  std::vector<int> coarse(static_cast<std::size_t>(cw) * ch, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (hole[static_cast<std::size_t>(y) * w + x])
        coarse[static_cast<std::size_t>(y / scale) * cw + x / scale] = 1;
  // Hole pixels in the 9 x 9 window ending at each pixel, by prefix sums.
  std::vector<int> sum(static_cast<std::size_t>(cw + 1) * (ch + 1), 0);
  const auto at = [&](int x, int y) -> int& { return sum[static_cast<std::size_t>(y) * (cw + 1) + x]; };
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw; ++x)
      at(x + 1, y + 1) = coarse[static_cast<std::size_t>(y) * cw + x] + at(x, y + 1) + at(x + 1, y) - at(x, y);
  for (int y = 9; y <= ch; ++y)
    for (int x = 9; x <= cw; ++x)
      if (at(x, y) - at(x - 9, y) - at(x, y - 9) + at(x - 9, y - 9) == 0) return true;
  return false;
}

// The work of a fill, kept below kMaxWork: the front-driven fill of the
// coarsest level updates the priorities around every patch it places and
// searches a window for it; the finer levels search and vote over the area.
// Estimated from the hole's bounding box, with the levels as PictureFill
// plans them: halved until the hole's side is at most coarsestHoleSide,
// while the area (the box and its margin) keeps two 9 x 9 patches across,
// and fewer while the coarsest level has no source patch.
struct WorkParts {
  long long coarseHoles = 0;  // hole pixels at the coarsest level
  long long window = 0;       // candidates of the exemplar search
  long long refine = 0;       // area pixels times patch pixels times rounds
};

WorkParts EstimateWork(int w, int h, const std::vector<std::uint8_t>& hole, const FillOptions& o) {
  WorkParts parts;
  int left = w, top = h, right = -1, bottom = -1;
  long long holes = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (hole[static_cast<std::size_t>(y) * w + x]) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        ++holes;
      }
  if (holes == 0) return parts;
  const int side = std::max(right - left + 1, bottom - top + 1);
  const long long margin =
      std::max<long long>(o.minMargin, static_cast<long long>(o.marginShare * side + 0.5));
  long long areaW = std::min<long long>(w, right + 1 + margin) - std::max<long long>(0, left - margin);
  long long areaH = std::min<long long>(h, bottom + 1 + margin) - std::max<long long>(0, top - margin);
  int scale = side > o.finestExemplarSide ? 2 : 1;
  while ((side + scale - 1) / scale > o.coarsestHoleSide) scale *= 2;
  while (scale > 1 && (areaW / scale < 18 || areaH / scale < 18)) scale /= 2;
  if (!HasSourceAt(w, h, hole, 1)) return parts;  // no source patch: nothing is filled
  if (!HasSourceAt(w, h, hole, scale)) {
    // The margin grows to the whole picture, then levels are dropped.
    areaW = w;
    areaH = h;
    while (scale > 1 && !HasSourceAt(w, h, hole, scale)) scale /= 2;
  }
  parts.coarseHoles = holes / (static_cast<long long>(scale) * scale) + 1;
  const long long coarseArea = (areaW / scale + 1) * (areaH / scale + 1);
  parts.window = std::min<long long>(coarseArea, (2LL * o.searchRadius + 1) * (2LL * o.searchRadius + 1));
  const long long patch = (2LL * o.refineRadius + 1) * (2LL * o.refineRadius + 1);
  parts.refine = areaW * areaH * patch * (o.refineRounds + 1) * (o.searchPasses + 1);
  return parts;
}

// In nanoseconds of the sanitized build, about (fitted on random inputs).
constexpr long long kMaxWork = 4'000'000;

long long Work(const WorkParts& p) {
  return p.coarseHoles * 10'000 + p.coarseHoles * p.window + p.refine * 5 / 2;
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

  // Time-boxed: a smaller search window first, then nothing.
  while (Work(EstimateWork(w, h, hole, options)) > kMaxWork && options.searchRadius > 4)
    options.searchRadius /= 2;
  if (Work(EstimateWork(w, h, hole, options)) > kMaxWork) return 0;

  // As the fill command calls it: with the removal's box around the hole
  // (empty when there is no hole).
  Rect within{w, h, 0, 0};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (hole[static_cast<std::size_t>(y) * w + x])
        within = Rect{std::min(within.left, x), std::min(within.top, y), std::max(within.right, x + 1),
                      std::max(within.bottom, y + 1)};
  if (within.Empty())
    within = Rect{};
  else
    within = Rect{within.left - grow, within.top - grow, within.right + grow, within.bottom + grow};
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
