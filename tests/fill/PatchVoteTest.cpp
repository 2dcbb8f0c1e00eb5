#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "FillLevels.h"
#include "FillPictures.h"
#include "fill/PatchSearch.h"
#include "fill/PatchVote.h"
#include "fill/Pyramid.h"
#include "fill/RowWorkers.h"

namespace fillfront {
namespace {

using testing::Feature;
using testing::Features;
using testing::LevelOf;
using testing::Mask;
using testing::Painted;
using testing::PlainDistance;
using testing::SetFeatures;
using testing::Textured;


const char* KindName(VoteKind kind) { return kind == VoteKind::Weighted ? "Weighted" : "Nearest"; }

// Hole pixels' estimates replaced by random colours (features too).
void Scramble(FillLevel& level, unsigned seed) {
  std::mt19937 random(seed);
  for (std::size_t i = 0; i < level.hole.size(); ++i)
    if (level.hole[i]) SetFeatures(level, i, static_cast<TColor>(random()));
}

// ------------------------------------------------------------ one colour

// Every known pixel is (30, 60, 90) with feature 40: whatever source a
// target keeps, it says that, so every hole pixel becomes it, by either
// kind of vote.  From an estimate of (40, 50, 60) the change is 10 + 10 +
// 30 over three channels; from black 30 + 60 + 90.
struct OneColourCase {
  VoteKind kind;
  TColor estimate;
  double change;
};

void PrintTo(const OneColourCase& c, std::ostream* os) {
  *os << KindName(c.kind) << " from " << std::hex << c.estimate;
}

class OneColour : public ::testing::TestWithParam<OneColourCase> {};

TEST_P(OneColour, EveryHolePixelTakesIt) {
  const OneColourCase& c = GetParam();
  const TColor colour = RGB(30, 60, 90) | Feature(40);
  Mask hole(40, 30);
  hole.Add({10, 8, 24, 20}).Add({0, 25, 6, 30}).Set(35, 3);
  FillLevel level = LevelOf(Painted(40, 30, [&](int, int) { return colour; }), hole);
  for (std::size_t i = 0; i < level.hole.size(); ++i)
    SetFeatures(level, i, level.hole[i] ? c.estimate : colour);
  RowWorkers workers(2);
  PatchSearch search(level, 3);
  search.SeedRandom(5);
  search.Refresh(workers);
  VoteOptions options;
  options.kind = c.kind;
  EXPECT_DOUBLE_EQ(Vote(level, search, options, workers), c.change);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      ASSERT_EQ(Features(level, level.Index(x, y)), colour) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OneColour,
    ::testing::Values(OneColourCase{VoteKind::Weighted, kBlack | Feature(40), 60.0},
                      OneColourCase{VoteKind::Weighted, RGB(40, 50, 60) | Feature(40), 50.0 / 3},
                      OneColourCase{VoteKind::Nearest, kBlack | Feature(40), 60.0},
                      OneColourCase{VoteKind::Nearest, RGB(40, 50, 60) | Feature(40), 50.0 / 3}),
    [](const auto& tp) {
      return std::string(KindName(tp.param.kind)) +
             (tp.param.estimate == (kBlack | Feature(40)) ? "FromBlack" : "FromAnEstimate");
    });

// ------------------------------------------------------------ one source

// A 13 x 12 level whose only whole known 5 x 5 patch is its top-left
// corner: every target keeps that source, and a target centred at t says
// for the hole pixel p what the corner holds at p - t.  The hole's
// estimates are random, so the targets' distances differ.
struct OneSource {
  FillLevel level;
  static constexpr int kRadius = 2;
  static constexpr int kW = 13, kH = 12;

  explicit OneSource(unsigned seed) {
    Mask hole(kW, kH);
    hole.Add({0, 0, kW, kH}).Remove({0, 0, 5, 5});
    level = LevelOf(Textured(kW, kH, seed), hole);
    SetTexture(level, {0, 0, kW, kH}, 4.0, true);
    Scramble(level, seed + 1);
  }
  // The covering targets' votes for (x, y), nearest first.
  struct Ballot {
    std::uint64_t distance;
    TColor says;
  };
  std::vector<Ballot> Ballots(int x, int y) const {
    std::vector<Ballot> ballots;
    const int tx0 = std::max(kRadius, x - kRadius), tx1 = std::min(kW - 1 - kRadius, x + kRadius);
    const int ty0 = std::max(kRadius, y - kRadius), ty1 = std::min(kH - 1 - kRadius, y + kRadius);
    for (int ty = ty0; ty <= ty1; ++ty)
      for (int tx = tx0; tx <= tx1; ++tx)
        ballots.push_back({PlainDistance(level, kRadius, tx, ty, kRadius, kRadius),
                           Features(level, level.Index(kRadius + x - tx, kRadius + y - ty))});
    std::stable_sort(ballots.begin(), ballots.end(),
                     [](const Ballot& a, const Ballot& b) { return a.distance < b.distance; });
    return ballots;
  }
};

class OneSourceVote : public ::testing::TestWithParam<VoteKind> {};

// Nearest: what the covering patch of least distance says (of equal ones,
// what one of them says).  Weighted: a mean, so between the least and the
// greatest said, byte by byte.
TEST_P(OneSourceVote, TakesWhatTheCoveringPatchesSay) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    OneSource fixture(seed);
    FillLevel& level = fixture.level;
    RowWorkers workers(1);
    PatchSearch search(level, OneSource::kRadius);
    search.SeedRandom(seed);
    search.Refresh(workers);
    ASSERT_TRUE(search.IsSource(2, 2));
    const FillLevel before = level;
    std::vector<std::vector<OneSource::Ballot>> ballots;
    for (int y = 0; y < OneSource::kH; ++y)
      for (int x = 0; x < OneSource::kW; ++x) ballots.push_back(fixture.Ballots(x, y));

    VoteOptions options;
    options.kind = GetParam();
    Vote(level, search, options, workers);
    for (int y = 0; y < OneSource::kH; ++y)
      for (int x = 0; x < OneSource::kW; ++x) {
        const std::size_t i = level.Index(x, y);
        const TColor got = Features(level, i);
        if (!level.hole[i]) {
          ASSERT_EQ(got, Features(before, i)) << x << "," << y;
          continue;
        }
        const std::vector<OneSource::Ballot>& b = ballots[i];
        ASSERT_FALSE(b.empty());
        if (GetParam() == VoteKind::Nearest) {
          bool found = false;
          for (std::size_t k = 0; k < b.size() && b[k].distance == b[0].distance; ++k)
            found = found || got == b[k].says;
          ASSERT_TRUE(found) << x << "," << y << ": " << std::hex << got << ", nearest says "
                             << b[0].says;
          continue;
        }
        for (int shift = 0; shift < 32; shift += 8) {
          TColor least = 255, most = 0;
          for (const OneSource::Ballot& v : b) {
            least = std::min(least, (v.says >> shift) & 0xFFu);
            most = std::max(most, (v.says >> shift) & 0xFFu);
          }
          ASSERT_GE((got >> shift) & 0xFFu, least) << x << "," << y << " byte " << shift / 8;
          ASSERT_LE((got >> shift) & 0xFFu, most) << x << "," << y << " byte " << shift / 8;
        }
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, OneSourceVote,
                         ::testing::Values(VoteKind::Weighted, VoteKind::Nearest),
                         [](const auto& tp) { return std::string(KindName(tp.param)); });

// ------------------------------------------------------------ no source

// Without a source patch there is nothing to vote with: the level stays.
TEST(Vote, WithoutASourceNothingChanges) {
  for (VoteKind kind : {VoteKind::Weighted, VoteKind::Nearest}) {
    Mask hole(9, 8);
    hole.Set(4, 4);
    FillLevel level = LevelOf(Textured(9, 8, 2), hole);
    const FillLevel before = level;
    RowWorkers workers(1);
    PatchSearch search(level, 3);
    ASSERT_FALSE(search.HasSource());
    search.SeedRandom(1);
    search.Refresh(workers);
    VoteOptions options;
    options.kind = kind;
    EXPECT_EQ(Vote(level, search, options, workers), 0.0) << KindName(kind);
    EXPECT_EQ(level.colours, before.colours) << KindName(kind);
    EXPECT_EQ(level.texture, before.texture) << KindName(kind);
  }
}

// ------------------------------------------------------------ threads

// Rounds of search and vote over a tall hole on 1, 2 and 3 threads: the
// same level and the same changes.
struct Rounds {
  std::vector<TColor> colours;
  std::vector<std::uint8_t> texture;
  std::vector<double> changes;
};

Rounds VoteRounds(unsigned threads, VoteKind kind) {
  Mask hole(60, 300);
  hole.Add({20, 10, 41, 290});
  FillLevel level = LevelOf(Textured(60, 300, 31), hole);
  SetTexture(level, {0, 0, 60, 300}, 4.0, true);
  Scramble(level, 32);
  RowWorkers workers(threads);
  PatchSearch search(level, 3);
  search.SeedRandom(33);
  search.Refresh(workers);
  VoteOptions options;
  options.kind = kind;
  Rounds rounds;
  for (int round = 0; round < 3; ++round) {
    search.Improve(1, 34 + static_cast<std::uint64_t>(round), workers);
    rounds.changes.push_back(Vote(level, search, options, workers));
    search.Refresh(workers);
  }
  rounds.colours = level.colours;
  rounds.texture = level.texture;
  return rounds;
}

class VoteThreads : public ::testing::TestWithParam<VoteKind> {};

TEST_P(VoteThreads, AnyNumberGivesTheSameLevel) {
  const Rounds one = VoteRounds(1, GetParam());
  for (unsigned threads : {2u, 3u}) {
    const Rounds many = VoteRounds(threads, GetParam());
    EXPECT_EQ(many.colours, one.colours) << threads << " threads";
    EXPECT_EQ(many.texture, one.texture) << threads << " threads";
    EXPECT_EQ(many.changes, one.changes) << threads << " threads";
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, VoteThreads,
                         ::testing::Values(VoteKind::Weighted, VoteKind::Nearest),
                         [](const auto& tp) { return std::string(KindName(tp.param)); });

// ------------------------------------------------------------ accumulate and resolve

// The tally lists the hole pixels row by row, each row's from its start.
TEST(VoteTally, ListsTheHolePixelsRowByRow) {
  const Mask hole = testing::MaskFromAscii({
      "..#..",
      ".....",
      "##..#",
  });
  const VoteTally tally(LevelOf(Painted(5, 3, [](int, int) { return kBlack; }), hole));
  EXPECT_EQ(tally.pixel, (std::vector<std::size_t>{2, 10, 11, 14}));
  EXPECT_EQ(tally.rowStart, (std::vector<std::size_t>{0, 1, 1, 4}));
}

// Resolve on tallies made by hand: a 3 x 1 level whose middle pixel is the
// hole, its estimate (10, 20, 30) with feature 7; the left pixel, known,
// is (200, 100, 50) with feature 9.
struct ResolveCase {
  const char* name;
  VoteKind kind;
  VoteTally::Sums sums;
  std::int32_t nearest;
  TColor expected;  // colour and feature
};

class ResolveTally : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveTally, GivesTheMeansOrTheNearestPixel) {
  const ResolveCase& c = GetParam();
  Mask hole(3, 1);
  hole.Set(1, 0);
  FillLevel level = LevelOf(Painted(3, 1, [](int, int) { return kBlack; }), hole);
  SetFeatures(level, 0, RGB(200, 100, 50) | Feature(9));
  SetFeatures(level, 1, RGB(10, 20, 30) | Feature(7));
  SetFeatures(level, 2, RGB(1, 2, 3) | Feature(4));
  const FillLevel before = level;
  VoteTally tally(level);
  tally.kind = c.kind;
  if (c.kind == VoteKind::Weighted)
    tally.sums = {c.sums};
  else
    tally.nearest = {c.nearest};
  RowWorkers workers(1);
  const double change = Resolve(level, tally, workers);
  EXPECT_EQ(Features(level, 1), c.expected) << std::hex << Features(level, 1);
  EXPECT_EQ(Features(level, 0), Features(before, 0));
  EXPECT_EQ(Features(level, 2), Features(before, 2));
  const TColor was = before.colours[1], now = level.colours[1];
  EXPECT_DOUBLE_EQ(change, (std::abs(RedOf(now) - RedOf(was)) + std::abs(GreenOf(now) - GreenOf(was)) +
                            std::abs(BlueOf(now) - BlueOf(was))) /
                               3.0);
}

// Means of 2.5 round up, of 2.49 down; channels stay apart; no weight, or
// no nearest target, keeps the estimate.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveTally,
    ::testing::Values(
        ResolveCase{"Means", VoteKind::Weighted, {100, 200, 300, 40, 2}, -1, RGB(50, 100, 150) | Feature(20)},
        ResolveCase{"HalvesUp", VoteKind::Weighted, {5, 4.98, 0.5, 1, 2}, -1, RGB(3, 2, 0) | Feature(1)},
        ResolveCase{"Unweighted", VoteKind::Weighted, {0, 0, 0, 0, 0}, -1, RGB(10, 20, 30) | Feature(7)},
        ResolveCase{"NearestLeft", VoteKind::Nearest, {}, 0, RGB(200, 100, 50) | Feature(9)},
        ResolveCase{"NearestRight", VoteKind::Nearest, {}, 2, RGB(1, 2, 3) | Feature(4)},
        ResolveCase{"NoNearest", VoteKind::Nearest, {}, -1, RGB(10, 20, 30) | Feature(7)}),
    [](const auto& tp) { return std::string(tp.param.name); });

// The accumulation reads no hole pixel: estimates scrambled between the
// two steps change nothing that the resolve gives, and the two steps give
// what the vote gives.
class AccumulateThenResolve : public ::testing::TestWithParam<VoteKind> {};

TEST_P(AccumulateThenResolve, ReadsNoHolePixel) {
  Mask hole(48, 40);
  hole.Add({12, 10, 36, 30}).Add({0, 0, 3, 40});
  FillLevel level = LevelOf(Textured(48, 40, 51), hole);
  SetTexture(level, {0, 0, 48, 40}, 4.0, true);
  Scramble(level, 52);
  RowWorkers workers(2);
  PatchSearch search(level, 3);
  search.SeedRandom(53);
  search.Refresh(workers);
  search.Improve(2, 54, workers);
  VoteOptions options;
  options.kind = GetParam();

  FillLevel voted = level;
  Vote(voted, search, options, workers);

  VoteTally tally(level);
  Accumulate(level, search, options, tally, workers);
  FillLevel scrambled = level;
  Scramble(scrambled, 55);
  Resolve(scrambled, tally, workers);
  Resolve(level, tally, workers);
  EXPECT_EQ(level.colours, voted.colours);
  EXPECT_EQ(level.texture, voted.texture);
  // Every hole pixel is covered by some target here, so nothing of the
  // scrambled estimates is left.
  EXPECT_EQ(scrambled.colours, voted.colours);
  EXPECT_EQ(scrambled.texture, voted.texture);
}

INSTANTIATE_TEST_SUITE_P(Kinds, AccumulateThenResolve,
                         ::testing::Values(VoteKind::Weighted, VoteKind::Nearest),
                         [](const auto& tp) { return std::string(KindName(tp.param)); });

}  // namespace
}  // namespace fillfront
