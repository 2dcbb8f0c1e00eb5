#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "FillLevels.h"
#include "FillPictures.h"
#include "fill/PatchSearch.h"
#include "fill/Pyramid.h"
#include "fill/RowWorkers.h"

namespace fillfront {
namespace {

using testing::LevelOf;
using testing::Mask;
using testing::MaskFromAscii;
using testing::Painted;
using testing::PlainDistance;
using testing::SetFeatures;
using testing::Textured;

constexpr std::uint32_t kNoBound = std::numeric_limits<std::uint32_t>::max();

// ------------------------------------------------------------ PatchSsd

// Random pixels, all four bytes, in rows wider than the patch: the pixels
// between the patch's rows differ too and must not count.  Each buffer
// ends seven pixels past the last patch row, as far as the distance may
// read, so a read beyond shows under the address sanitizer.
// Every kernel that runs on this machine gives the plain sum.
struct SsdCase {
  int side;
  int stride;
  DistanceKernel kernel;
};

const char* NameOf(DistanceKernel k) {
  switch (k) {
    case DistanceKernel::Plain: return "Plain";
    case DistanceKernel::Sse2: return "Sse2";
    case DistanceKernel::Avx2: return "Avx2";
  }
  return "?";
}

void PrintTo(const SsdCase& c, std::ostream* os) {
  *os << "side " << c.side << ", stride " << c.stride << ", kernel " << NameOf(c.kernel);
}

class PatchSsdTest : public ::testing::TestWithParam<SsdCase> {};

std::uint64_t PlainSsd(const std::vector<TColor>& a, const std::vector<TColor>& b, int stride,
                       int side) {
  std::uint64_t sum = 0;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const TColor p = a[static_cast<std::size_t>(y) * stride + x];
      const TColor q = b[static_cast<std::size_t>(y) * stride + x];
      for (int shift = 0; shift < 32; shift += 8) {
        const int d =
            static_cast<int>((p >> shift) & 0xFFu) - static_cast<int>((q >> shift) & 0xFFu);
        sum += static_cast<std::uint64_t>(d * d);
      }
    }
  return sum;
}

TEST_P(PatchSsdTest, IsThePlainSumAndStopsOnlyPastTheBound) {
  const auto [side, stride, which] = GetParam();
  // A copy for the lambda: clang 14, which builds the sanitizer tests,
  // cannot capture a structured binding yet.
  const DistanceKernel kernel = which;
  if (!KernelRuns(kernel)) GTEST_SKIP() << NameOf(kernel) << " does not run here";
  const auto PatchSsd = [kernel](const TColor* a, const TColor* b, std::size_t st, int sd,
                                 std::uint32_t bound) { return fillfront::PatchSsd(kernel, a, b, st, sd, bound); };
  const std::size_t size = static_cast<std::size_t>(stride) * (side - 1) + side + 7;
  std::mt19937 random(static_cast<unsigned>(side * 100 + stride));
  for (int trial = 0; trial < 40; ++trial) {
    std::vector<TColor> a(size), b(size);
    for (std::size_t i = 0; i < size; ++i) {
      a[i] = static_cast<TColor>(random());
      b[i] = static_cast<TColor>(random());
    }
    // Some trials: patches that differ little, or only in one byte.
    if (trial % 4 == 1)
      for (std::size_t i = 0; i < size; ++i) b[i] = a[i] ^ (random() % 3 == 0 ? 0x01000000u : 0u);
    if (trial % 4 == 2)
      for (std::size_t i = 0; i < size; ++i)
        b[i] = a[i] ^ static_cast<TColor>(random() & 0x03030303u);
    if (trial == 3) {
      // Every byte as far apart as it can be.
      std::fill(a.begin(), a.end(), 0xFFFFFFFFu);
      std::fill(b.begin(), b.end(), 0u);
    }
    const std::uint64_t expected = PlainSsd(a, b, stride, side);
    ASSERT_LE(expected, kNoBound);
    const auto sum = static_cast<std::uint32_t>(expected);
    ASSERT_EQ(PatchSsd(a.data(), b.data(), stride, side, kNoBound), sum) << "trial " << trial;
    EXPECT_EQ(PatchSsd(a.data(), b.data(), stride, side, sum), sum) << "trial " << trial;
    EXPECT_EQ(PatchSsd(a.data(), b.data(), stride, side, sum + 1), sum) << "trial " << trial;
    if (sum == 0) continue;
    for (std::uint32_t bound : {0u, sum / 3, sum / 2, sum - 1})
      EXPECT_GT(PatchSsd(a.data(), b.data(), stride, side, bound), bound)
          << "trial " << trial << ", bound " << bound << " of " << sum;
  }
  // The same patch in two places, whatever lies beside it: 0.
  std::vector<TColor> a(size), b(size);
  for (std::size_t i = 0; i < size; ++i) {
    a[i] = static_cast<TColor>(random());
    b[i] = static_cast<TColor>(random());
  }
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      b[static_cast<std::size_t>(y) * stride + x] = a[static_cast<std::size_t>(y) * stride + x];
  EXPECT_EQ(PatchSsd(a.data(), b.data(), stride, side, kNoBound), 0u);
  EXPECT_EQ(PatchSsd(a.data(), b.data(), stride, side, 0), 0u);
}

std::vector<SsdCase> SsdCases() {
  std::vector<SsdCase> cases;
  for (DistanceKernel kernel : {DistanceKernel::Plain, DistanceKernel::Sse2, DistanceKernel::Avx2})
    for (const auto& [side, stride] : std::vector<std::pair<int, int>>{
             {1, 1}, {3, 4}, {3, 11}, {5, 6}, {5, 13}, {7, 8}, {7, 20}, {9, 10}, {9, 17}})
      cases.push_back({side, stride, kernel});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Sides, PatchSsdTest, ::testing::ValuesIn(SsdCases()), [](const auto& tp) {
  return std::string(NameOf(tp.param.kernel)) + "Side" + std::to_string(tp.param.side) + "Stride" +
         std::to_string(tp.param.stride);
});

// The kernels against each other on the same random patches and bounds,
// many of them: where two disagree the sum or the early stop differs.
TEST(PatchSsdKernels, AgreeOnRandomPatchesAndBounds) {
  std::mt19937 random(77);
  constexpr int kStride = 24;
  for (int trial = 0; trial < 3000; ++trial) {
    const int side = 1 + 2 * static_cast<int>(random() % 5);
    const std::size_t size = static_cast<std::size_t>(kStride) * (side - 1) + side + 7;
    std::vector<TColor> a(size), b(size);
    // Some patches alike but for a few bits, so that bounds fall near the sum.
    const TColor noise = trial % 2 ? 0xFFFFFFFFu : 0x0F0F0F0Fu;
    for (std::size_t i = 0; i < size; ++i) {
      a[i] = static_cast<TColor>(random());
      b[i] = a[i] ^ (static_cast<TColor>(random()) & noise);
    }
    const std::uint32_t sum =
        PatchSsd(DistanceKernel::Plain, a.data(), b.data(), kStride, side, kNoBound);
    const std::uint32_t bound = static_cast<std::uint32_t>(random() % (sum + 2));
    for (DistanceKernel kernel : {DistanceKernel::Sse2, DistanceKernel::Avx2}) {
      if (!KernelRuns(kernel)) continue;
      ASSERT_EQ(PatchSsd(kernel, a.data(), b.data(), kStride, side, kNoBound), sum)
          << NameOf(kernel) << ", trial " << trial;
      ASSERT_EQ(PatchSsd(kernel, a.data(), b.data(), kStride, side, bound),
                PatchSsd(DistanceKernel::Plain, a.data(), b.data(), kStride, side, bound))
          << NameOf(kernel) << ", trial " << trial << ", bound " << bound;
    }
  }
}

TEST(PatchSsdKernels, ThePlainOneAlwaysRunsAndOneIsActive) {
  EXPECT_TRUE(KernelRuns(DistanceKernel::Plain));
  EXPECT_TRUE(KernelRuns(ActiveKernel()));
  const DistanceKernel was = ActiveKernel();
  ASSERT_TRUE(UseKernel(DistanceKernel::Plain));
  EXPECT_EQ(ActiveKernel(), DistanceKernel::Plain);
  ASSERT_TRUE(UseKernel(was));
}

// ------------------------------------------------------------ what the search keeps

// Whether the patch of the given radius centred at (x, y) lies in the
// level and holds a hole pixel / none.
enum class Centre { Outside, Target, Source };

Centre KindOf(const FillLevel& level, int radius, int x, int y) {
  if (x < radius || y < radius || x + radius >= level.width || y + radius >= level.height)
    return Centre::Outside;
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx)
      if (level.hole[level.Index(x + dx, y + dy)]) return Centre::Target;
  return Centre::Source;
}

// Every target keeps a source, and the distance to it; nothing else is a
// target; the target box is the least that holds them.
void ExpectConsistent(const FillLevel& level, const PatchSearch& search) {
  const int r = search.Radius();
  Rect box{level.width, level.height, 0, 0};
  for (int y = 0; y < level.height; ++y)
    for (int x = 0; x < level.width; ++x) {
      const Centre kind = KindOf(level, r, x, y);
      ASSERT_EQ(search.IsTarget(x, y), kind == Centre::Target) << x << "," << y;
      if (kind != Centre::Outside) {
        ASSERT_EQ(search.IsSource(x, y), kind == Centre::Source) << x << "," << y;
      }
      if (kind != Centre::Target) continue;
      box = Union(box, Rect{x, y, x + 1, y + 1});
      const std::int32_t s = search.SourceOf(x, y);
      const int sx = s % level.width, sy = s / level.width;
      ASSERT_EQ(KindOf(level, r, sx, sy), Centre::Source)
          << x << "," << y << " from " << sx << "," << sy;
      ASSERT_EQ(search.DistanceOf(x, y), PlainDistance(level, r, x, y, sx, sy)) << x << "," << y;
    }
  if (search.HasTarget()) {
    EXPECT_EQ(search.TargetBox(), box);
  }
}

// The kind of every centre, as text: 'T' target, 'S' source, ' ' no patch.
std::vector<std::string> KindMap(const FillLevel& level, const PatchSearch& search) {
  std::vector<std::string> rows;
  for (int y = 0; y < level.height; ++y) {
    std::string row;
    for (int x = 0; x < level.width; ++x)
      row += search.IsTarget(x, y) ? 'T' : search.IsSource(x, y) ? 'S' : ' ';
    rows.push_back(row);
  }
  return rows;
}

struct KindCase {
  const char* name;
  int radius;
  std::vector<std::string> hole;
  std::vector<std::string> kinds;
  bool hasSource, hasTarget;
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class CentreKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(CentreKinds, TargetsHoldAHolePixelAndSourcesNone) {
  const KindCase& c = GetParam();
  const Mask hole = MaskFromAscii(c.hole);
  const FillLevel level = LevelOf(Textured(hole.width, hole.height, 5), hole);
  PatchSearch search(level, c.radius);
  EXPECT_EQ(search.Radius(), c.radius);
  EXPECT_EQ(search.HasSource(), c.hasSource);
  EXPECT_EQ(search.HasTarget(), c.hasTarget);
  // Without a source or a target there is nothing to search; the calls
  // must cope.
  RowWorkers workers(1);
  search.SeedRandom(1);
  search.Refresh(workers);
  search.Improve(2, 2, workers);
  if (c.hasSource) {
    EXPECT_EQ(KindMap(level, search), c.kinds);
    ExpectConsistent(level, search);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, CentreKinds,
    ::testing::Values(
        // 3 x 3 patches: the centres within one pixel of a hole pixel.
        KindCase{"Radius1",
                 1,
                 {"..........",
                  "..........",
                  "...#......",
                  "..........",
                  ".......##.",
                  "..........",
                  "#........."},
                 {"          ",
                  " STTTSSSS ",
                  " STTTSSSS ",
                  " STTTSTTT ",
                  " SSSSSTTT ",
                  " TSSSSTTT ",
                  "          "},
                 true, true},
        // 5 x 5 patches: a corner pixel reaches only the corner centre.
        KindCase{"Radius2Corner",
                 2,
                 {"#........", ".........", ".........", ".........", ".........", "........."},
                 {"         ", "         ", "  TSSSS  ", "  SSSSS  ", "         ", "         "},
                 true, true},
        KindCase{"NoHole", 1, {"....", "....", "...."}, {"    ", " SS ", "    "}, true, false},
        // Every patch holds the middle pixel: targets, but no source.
        KindCase{"NoSource", 1, {"...", ".#.", "..."}, {}, false, true},
        KindCase{"SmallerThanAPatch", 2, {"....", "#...", "...."}, {}, false, false}),
    [](const auto& tp) { return std::string(tp.param.name); });

// ------------------------------------------------------------ finding the nearest

// A tile of 8 x 8 colours, each different, repeated: a patch matches
// exactly only the patches a whole number of tiles away.  The hole's
// estimate is the tile itself, so every target has sources at distance 0
// (the tile repeats outside the hole).
TColor Tile(int x, int y) {
  const int u = x % 8, v = y % 8;
  return RGB(20 + 25 * u, 20 + 25 * v, 3 * (8 * u + v));
}

TEST(PatchSearch, FindsExactMatchesOfARepeatingTile) {
  const Bitmap picture = Painted(80, 64, Tile);
  Mask hole(80, 64);
  hole.Add({30, 24, 48, 40});
  const FillLevel level = LevelOf(picture, hole);
  RowWorkers workers(1);
  for (int radius : {2, 3, 4})
    for (std::uint64_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE("radius " + std::to_string(radius) + ", seed " + std::to_string(seed));
      PatchSearch search(level, radius);
      search.SeedRandom(seed);
      search.Refresh(workers);
      search.Improve(6, 7 * seed + 1, workers);
      ExpectConsistent(level, search);
      for (int y = 0; y < level.height; ++y)
        for (int x = 0; x < level.width; ++x)
          if (search.IsTarget(x, y)) {
            ASSERT_EQ(search.DistanceOf(x, y), 0u) << x << "," << y;
          }
    }
}

// Distances follow the level's colours, the texture feature too: after the
// hole's estimate changes, Refresh measures them again.
TEST(PatchSearch, RefreshMeasuresTheDistancesAgain) {
  const Bitmap picture = Textured(40, 36, 9);
  Mask hole(40, 36);
  hole.Add({12, 10, 25, 22});
  FillLevel level = LevelOf(picture, hole);
  SetTexture(level, {0, 0, 40, 36}, 4.0);
  RowWorkers workers(2);
  PatchSearch search(level, 3);
  search.SeedRandom(6);
  search.Refresh(workers);
  search.Improve(2, 7, workers);
  ExpectConsistent(level, search);
  std::mt19937 random(1);
  for (std::size_t i = 0; i < level.hole.size(); ++i)
    if (level.hole[i]) SetFeatures(level, i, static_cast<TColor>(random()));
  search.Refresh(workers);
  ExpectConsistent(level, search);
}

// The coarser level's offsets, doubled, where they land on a source.
TEST(PatchSearch, SeedFromCarriesTheCoarserOffsetsDoubled) {
  const Bitmap picture = Textured(72, 60, 12);
  Mask hole(72, 60);
  hole.Add({22, 18, 46, 40});
  const FillLevel fine = LevelOf(picture, hole);
  const FillLevel coarse = Downsample(fine);
  RowWorkers workers(1);
  for (int radius : {2, 3}) {
    SCOPED_TRACE(radius);
    PatchSearch coarser(coarse, radius);
    coarser.SeedRandom(8);
    coarser.Refresh(workers);
    coarser.Improve(2, 9, workers);
    PatchSearch search(fine, radius);
    search.SeedFrom(coarser.Offsets(), 10);
    search.Refresh(workers);
    ExpectConsistent(fine, search);
    int carried = 0, targets = 0;
    for (int y = 0; y < fine.height; ++y)
      for (int x = 0; x < fine.width; ++x) {
        if (!search.IsTarget(x, y)) continue;
        ++targets;
        const int px = x / 2, py = y / 2;
        if (!coarser.IsTarget(px, py)) continue;
        const std::int32_t parent = coarser.SourceOf(px, py);
        const int sx = x + 2 * (parent % coarse.width - px);
        const int sy = y + 2 * (parent / coarse.width - py);
        if (KindOf(fine, radius, sx, sy) != Centre::Source) continue;
        ++carried;
        ASSERT_EQ(search.SourceOf(x, y), static_cast<std::int32_t>(fine.Index(sx, sy)))
            << x << "," << y;
      }
    // Most targets had a parent whose offset lands on a source.
    EXPECT_GT(carried, targets / 2) << carried << " of " << targets;
  }
}

// The field hands over each target's source as its offset, and nothing
// elsewhere; seeded with it, a search of the same level keeps every source.
TEST(PatchSearch, OffsetsGiveEachTargetsSourceAndSeedTheSameField) {
  const Bitmap picture = Textured(50, 44, 14);
  Mask hole(50, 44);
  hole.Add({15, 12, 33, 30}).Set(2, 40);
  const FillLevel level = LevelOf(picture, hole);
  RowWorkers workers(1);
  PatchSearch search(level, 3);
  search.SeedRandom(22);
  search.Refresh(workers);
  search.Improve(1, 23, workers);
  const OffsetField field = search.Offsets();
  ASSERT_EQ(field.width, level.width);
  ASSERT_EQ(field.height, level.height);
  for (int y = 0; y < level.height; ++y)
    for (int x = 0; x < level.width; ++x) {
      const Point o = field.At(x, y);
      if (!search.IsTarget(x, y)) {
        ASSERT_TRUE(o.x == 0 && o.y == 0) << x << "," << y;
        continue;
      }
      ASSERT_EQ(search.SourceOf(x, y), static_cast<std::int32_t>(level.Index(x + o.x, y + o.y)))
          << x << "," << y;
    }
  PatchSearch again(level, 3);
  again.SeedWith(field, 99);
  for (int y = 0; y < level.height; ++y)
    for (int x = 0; x < level.width; ++x) ASSERT_EQ(again.SourceOf(x, y), search.SourceOf(x, y));
}

// Proposed offsets are taken where they land on a source; no proposal, or
// one that lands on a target or outside, gives a source drawn at random.
TEST(PatchSearch, SeedWithTakesTheProposedOffsetsThatLandOnSources) {
  const Bitmap picture = Textured(72, 60, 13);
  Mask hole(72, 60);
  hole.Add({22, 18, 46, 40});
  const FillLevel level = LevelOf(picture, hole);
  RowWorkers workers(1);
  const int radius = 3;
  OffsetField offsets(level.width, level.height);
  // Left half: 20 pixels to the left; right half: 100 to the right, out of
  // the level; one row: no proposal.
  for (int y = 0; y < level.height; ++y)
    for (int x = 0; x < level.width; ++x)
      offsets.offset[offsets.Index(x, y)] = y == 30 ? Point{0, 0} : x < 34 ? Point{-20, 0} : Point{100, 0};
  PatchSearch search(level, radius);
  search.SeedWith(offsets, 21);
  search.Refresh(workers);
  ExpectConsistent(level, search);
  int taken = 0;
  for (int y = 0; y < level.height; ++y)
    for (int x = 0; x < level.width; ++x) {
      if (!search.IsTarget(x, y)) continue;
      const std::int32_t source = search.SourceOf(x, y);
      ASSERT_EQ(KindOf(level, radius, source % level.width, source / level.width), Centre::Source);
      const Point o = offsets.At(x, y);
      if (o.x == -20 && KindOf(level, radius, x - 20, y) == Centre::Source) {
        ++taken;
        ASSERT_EQ(source, static_cast<std::int32_t>(level.Index(x - 20, y))) << x << "," << y;
      }
    }
  EXPECT_GT(taken, 50);
}

// A tall hole, so that the target box holds many bands of rows and passes
// really share them among threads: the same fields for 1, 2 and 3 threads,
// and for the same seed twice.
struct Field {
  std::vector<std::int32_t> sources;
  std::vector<std::uint32_t> distances;
  bool operator==(const Field&) const = default;
};

Field Search(const FillLevel& level, unsigned threads, std::uint64_t seed, double reuse = 0) {
  RowWorkers workers(threads);
  PatchSearch search(level, 3);
  search.PenaliseReuse(reuse);
  search.SeedRandom(seed);
  search.Refresh(workers);
  search.Improve(3, seed + 1, workers);
  Field field;
  for (int y = 0; y < level.height; ++y)
    for (int x = 0; x < level.width; ++x) {
      field.sources.push_back(search.SourceOf(x, y));
      field.distances.push_back(search.IsTarget(x, y) ? search.DistanceOf(x, y) : 0u);
    }
  return field;
}

TEST(PatchSearch, AnyNumberOfThreadsGivesTheSameField) {
  const Bitmap picture = Textured(44, 580, 13);
  Mask hole(44, 580);
  hole.Add({16, 8, 28, 572});
  const FillLevel level = LevelOf(picture, hole);
  const Field one = Search(level, 1, 21);
  EXPECT_EQ(Search(level, 1, 21), one);
  for (unsigned threads : {2u, 3u}) EXPECT_EQ(Search(level, threads, 21), one) << threads;
  // Another seed takes other random steps (and the test would notice a
  // seed that changed nothing).
  EXPECT_NE(Search(level, 1, 22), one);
  // With the penalty on reuse, which counts the sources between passes.
  const Field penalised = Search(level, 1, 21, 1.0);
  EXPECT_NE(penalised, one);
  for (unsigned threads : {2u, 3u}) EXPECT_EQ(Search(level, threads, 21, 1.0), penalised) << threads;
}

// Grain around a flat grey square, and a hole whose estimate is that grey:
// every target's nearest source is in the square, and a plain search
// copies it over and over.  With a cost on reuse the targets spread over
// the grain, the more so the higher the cost.
struct Spread {
  int inSquare = 0;  // targets whose source lies in the flat square
  int targets = 0;
  int mostOnOne = 0;  // the most targets that share one source
};

Spread SearchFlatHole(double reuse) {
  const Rect square{6, 6, 20, 20};
  const Bitmap picture = Painted(120, 80, [&](int x, int y) -> TColor {
    if (x >= square.left && y >= square.top && x < square.right && y < square.bottom)
      return 0x808080u;
    const auto h = static_cast<std::uint32_t>(x * 73856093u ^ y * 19349663u) * 2654435761u;
    const TColor v = 128 - 12 + (h >> 24) % 25;
    return v | v << 8 | v << 16;
  });
  Mask hole(120, 80);
  hole.Add({56, 24, 96, 60});
  FillLevel level = LevelOf(picture, hole);
  for (std::size_t i = 0; i < level.hole.size(); ++i)
    if (level.hole[i] != 0) level.colours[i] = 0x808080u;
  RowWorkers workers(1);
  PatchSearch search(level, 3);
  search.PenaliseReuse(reuse);
  search.SeedRandom(5);
  search.Refresh(workers);
  search.Improve(6, 6, workers);
  Spread spread;
  std::vector<int> users(level.hole.size(), 0);
  for (int y = 0; y < level.height; ++y)
    for (int x = 0; x < level.width; ++x) {
      const std::int32_t s = search.SourceOf(x, y);
      if (s < 0) continue;
      ++spread.targets;
      const int sx = s % level.width, sy = s / level.width;
      if (sx >= square.left && sy >= square.top && sx < square.right && sy < square.bottom)
        ++spread.inSquare;
      spread.mostOnOne = std::max(spread.mostOnOne, ++users[static_cast<std::size_t>(s)]);
    }
  return spread;
}

TEST(PatchSearch, APenaltyOnReuseSpreadsTheSources) {
  const Spread plain = SearchFlatHole(0);
  ASSERT_GT(plain.targets, 1500);
  // The square holds 8 x 8 centres of 7 x 7 patches.
  EXPECT_GT(plain.inSquare, plain.targets * 9 / 10);
  EXPECT_GT(plain.mostOnOne, 10);
  // The grain costs some 100 a pixel more than the square: a light cost
  // lets the square take a few copies, a strong one fewer.
  const Spread light = SearchFlatHole(0.25);
  const Spread strong = SearchFlatHole(1.0);
  EXPECT_LT(light.inSquare, plain.inSquare * 3 / 4);
  EXPECT_LT(strong.inSquare, light.inSquare * 3 / 4);
  EXPECT_LT(light.mostOnOne, plain.mostOnOne);
  EXPECT_LT(strong.mostOnOne, light.mostOnOne);
  EXPECT_LT(strong.mostOnOne, plain.mostOnOne / 4);
}

}  // namespace
}  // namespace fillfront
