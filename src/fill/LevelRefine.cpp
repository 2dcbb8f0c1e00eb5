#include "LevelRefine.h"

#include <algorithm>

#include "LatticeStart.h"
#include "PatchVote.h"
#include "Pyramid.h"
#include "RepeatOffsets.h"
#include "TexturePlane.h"

namespace fillfront {

namespace {

constexpr std::uint64_t kSeed = 0x66696C6C66726F6Eull;

int PatchRadius(const FillOptions& options) { return std::clamp(options.refineRadius, 1, 4); }

Rect Whole(const FillLevel& level) { return Rect{0, 0, level.width, level.height}; }

// Where a level stands in the fill: the coarsest starts from the
// front-driven fill, a level between takes the estimate carried up to it.
enum class LevelRole { Coarsest, Between, Finest };

// The half-size level melds towards its own nearest patches, as the
// finest does: the estimate carried up to it from a quarter of the size
// cannot hold a grain of its pixels, and pulled a pixel-wide stripe a
// level off its colour where the hole meets the picture's border.
constexpr int kAnchoredFrom = 2;

// Rounds of search and vote over level l until its estimate settles,
// then the level's last vote; false when asked to stop.
bool Rounds(FillLevel& level, PatchSearch& search, int l, LevelRole role, const LevelContext& context) {
  const FillOptions& options = context.options;
  // Every coarser level ends melded too (FillOptions::meldEveryLevel); a
  // level between, from a quarter of the size down, stays near the
  // estimate carried up to it.
  const bool meldedEnd =
      options.nearestAtFinest && options.meldScreen > 0 && options.meldEveryLevel && role != LevelRole::Finest;
  std::vector<TColor> carried;
  if (meldedEnd && role == LevelRole::Between && l >= kAnchoredFrom) carried = level.colours;
  StageReport& report = context.report;
  const FillObserver* observer = &report.Observer();
  const int rounds = std::max(1, options.refineRounds);
  const std::uint64_t seed = kSeed + 100 * static_cast<std::uint64_t>(l + 1);
  VoteOptions vote;
  vote.scaleShare = options.voteShare;
  VoteTally tally(level);
  for (int round = 0; round < rounds; ++round) {
    if (report.Stopping()) return false;
    search.Improve(options.searchPasses, seed + 1 + round, context.workers, observer);
    if (report.Stopping()) return false;
    Accumulate(level, search, vote, tally, context.workers);
    const double change = Resolve(level, tally, context.workers);
    search.Refresh(context.workers);
    report.RoundDone(level, l);
    if (change < options.settleChange) break;
  }
  if (role == LevelRole::Finest ? options.nearestAtFinest : meldedEnd) {
    // The settled estimate, without the blur of averaging: each pixel from
    // its nearest patch, blended in the gradient domain.  A level between
    // takes the last round's patches (a search more would cost most at
    // the larger levels) and stays near what was carried up to it: the
    // seams that the coarser levels smoothed over many of their pixels
    // are not stepped again where the patches of two regions meet.
    if (report.Stopping()) return false;
    if (role != LevelRole::Between) search.Improve(options.searchPasses, seed + 99, context.workers, observer);
    if (report.Stopping()) return false;
    vote.kind = VoteKind::Nearest;
    Accumulate(level, search, vote, tally, context.workers);
    if (options.meldScreen > 0) {
      MeldOptions blend;
      blend.screen = options.meldScreen;
      blend.sweeps = options.meldSweeps;
      if (!carried.empty()) blend.anchor = &carried;
      ResolveMelded(level, tally, blend, context.workers);
    } else {
      Resolve(level, tally, context.workers);
    }
    if (role == LevelRole::Finest) report.ShowHole(level, l);
  }
  return true;
}

}  // namespace

std::optional<OffsetField> RefineCoarsest(FillLevel& top, int l, const OffsetField& start,
                                          const LevelContext& context) {
  const FillOptions& options = context.options;
  SetTexture(top, Whole(top), options.textureGain);
  std::vector<Point> repeats;
  if (options.repeatOffsets > 0) {
    RepeatOptions find;
    find.radius = PatchRadius(options);
    find.count = options.repeatOffsets;
    repeats = RepeatOffsets(top, find, kSeed + 7);
  }
  // Where the known part is a lattice, the hole is what the lattice says
  // rather than what the front-driven fill pieced together; but not where
  // the start carried a bent edge through it, which a copy along the
  // period would put at other heights.
  OffsetField seeded = start;
  std::optional<Point> lattice;
  if (options.latticeStart && !context.bentEdges) {
    lattice = LatticePeriod(top, repeats, PatchRadius(options));
    if (lattice) {
      LatticeFill(top, PeriodWithDrift(top, *lattice), PatchRadius(options), seeded);
      SetTexture(top, Whole(top), options.textureGain);
    }
  }
  PatchSearch search(top, PatchRadius(options));
  search.OfferRepeats(repeats);
  search.PenaliseReuse(options.reuseGain);
  if (context.report.Stopping()) return std::nullopt;
  search.SeedWith(seeded, kSeed);
  search.Refresh(context.workers);
  search.Improve(options.coarsestPasses, kSeed + 1, context.workers, &context.report.Observer());
  if (context.report.Stopping()) return std::nullopt;
  if (options.refineCoarsest &&
      !Rounds(top, search, l, l == 0 ? LevelRole::Finest : LevelRole::Coarsest, context))
    return std::nullopt;
  OffsetField field = search.Offsets();
  field.repeats = std::move(repeats);
  field.lattice = lattice;
  return field;
}

std::optional<OffsetField> RefineFiner(const FillLevel& coarse, const OffsetField& coarser,
                                       FillLevel& level, int l, const LevelContext& context) {
  const FillOptions& options = context.options;
  CarryUp(coarse, level);
  // A hole started as a lattice's copy is copied again at this level
  // where its known part is still that lattice: the coarser levels' rounds
  // let the copy slip out of step in places (a fence's pickets waver, a
  // window slides), and no search of this level puts a whole copy back.
  // The period is measured here: the coarser one doubled may be a pixel
  // or two off.
  std::optional<Point> lattice;
  OffsetField seeded;
  if (coarser.lattice && options.latticeEveryLevel) {
    lattice = RefinedPeriod(level, Point{2 * coarser.lattice->x, 2 * coarser.lattice->y});
    if (lattice) {
      seeded = DoubledField(coarser, level.width, level.height);
      LatticeFill(level, PeriodWithDrift(level, *lattice), PatchRadius(options), seeded);
    }
  }
  SetTexture(level, Whole(level), options.textureGain, true);
  PatchSearch search(level, PatchRadius(options));
  if (lattice)
    search.SeedWith(seeded, kSeed + 100 * static_cast<std::uint64_t>(l));
  else
    search.SeedFrom(coarser, kSeed + 100 * static_cast<std::uint64_t>(l));
  std::vector<Point> repeats = Doubled(coarser.repeats);
  // At the finest level, where the search costs most, the field carried
  // up already holds what the offsets found.
  if (l > 0) search.OfferRepeats(repeats);
  // The finest level starts from a field spread out already, and its
  // search, the largest, keeps all its threads.
  if (l > 0) search.PenaliseReuse(options.reuseGain);
  search.Refresh(context.workers);
  if (!Rounds(level, search, l, l == 0 ? LevelRole::Finest : LevelRole::Between, context)) return std::nullopt;
  OffsetField field = search.Offsets();
  field.repeats = std::move(repeats);
  field.lattice = lattice;
  return field;
}

}  // namespace fillfront
