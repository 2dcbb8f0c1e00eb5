#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "FillLevel.h"
#include "FillObserver.h"
#include "OffsetField.h"
#include "PatchDistance.h"
#include "RowWorkers.h"

namespace fillfront {

// Nearest source patches for the patches of one level that overlap its
// hole, found by randomised search with propagation, after Barnes,
// Shechtman, Finkelstein and Goldman, "PatchMatch" (SIGGRAPH 2009).
//
// A patch is the square of side 2 * radius + 1 around its centre; only
// centres whose patch lies wholly inside the level count.  Targets are the
// centres whose patch holds a hole pixel; sources those whose patch holds
// none.  Patches are compared by the level's patch distance
// (PatchDistance.h).  Every target keeps one source: its nearest found so
// far.
//
// A pass visits the targets in rows, forwards (left to right, top to
// bottom) on even passes and backwards on odd ones.  Each target tries the
// sources of its two neighbours visited before it, shifted by one pixel
// (propagation), then sources at random offsets from its own within a
// square that halves from the whole level down to one pixel, cut to the
// centres inside the level (random search), and keeps whichever is nearer.  Rows are taken in bands of
// kSearchBandRows; the even bands run first (in parallel), then the odd
// ones, so a band never reads a neighbour that another thread is writing:
// the result is the same for any number of threads.  The random offsets
// come from a generator seeded by the pass's seed and the band.
class PatchSearch {
 public:
  static constexpr int kSearchBandRows = 16;
  static constexpr int kRepeatReach = 8;

  // `level` must outlive the search; the planes of its hole pixels may
  // change between Improve and Refresh (a vote), and only then: Refresh
  // takes them again and re-measures the distances.
  PatchSearch(const FillLevel& level, int radius);

  int Radius() const { return radius_; }
  bool HasSource() const { return !sources_.empty(); }
  bool HasTarget() const { return targetCount_ > 0; }

  // Every target takes a source drawn at random.
  void SeedRandom(std::uint64_t seed);
  // Every target takes the source that `offsets` (a field over this
  // level) proposes for its centre; where there is none, or it is no
  // source, one drawn at random.
  void SeedWith(const OffsetField& offsets, std::uint64_t seed);
  // Every target takes the offset of the coarser level's field at the
  // pixel that covers its centre, doubled; where there is none, or it
  // lands on no source at this level, a source drawn at random.
  void SeedFrom(const OffsetField& coarser, std::uint64_t seed);
  // Offsets by which the level repeats itself (RepeatOffsets.h): from now
  // on every pass offers each target, after its neighbours' sources, the
  // source at each of these offsets from it and at its opposite, or where
  // that is no source, at the nearest multiple of it (up to kRepeatReach
  // times) that is.
  void OfferRepeats(std::vector<Point> offsets) { repeats_ = std::move(offsets); }
  // From now on a source that the other targets already copy from costs
  // more (after Kaspar et al., "Self tuning texture optimization", 2015).
  // Its use is how many of the other targets take a source centred within
  // kUseReach pixels of it, divided by that square's area: about 1 inside
  // a region copied once, coherently, 2 where it is copied twice, and k
  // where a strip is copied k times over.  A source used u > 1 times adds
  // gain * (u - 1) * kUseCost per pixel of the patch to its distance in
  // the comparisons: with gain 1 a second copy costs as much as the colour
  // being some 6 levels off in each of R, G and B.  The counts follow
  // every choice, so the passes then take the bands one after another, on
  // the calling thread.  The distances kept stay the plain ones.  0, the
  // start, leaves it out.
  static constexpr double kUseCost = 100;
  static constexpr int kUseReach = 1;
  static constexpr int kUseArea = (2 * kUseReach + 1) * (2 * kUseReach + 1);
  void PenaliseReuse(double gain) { reuseGain_ = gain; }
  // The field of the sources kept: each target's source's offset from it.
  OffsetField Offsets() const;
  // Takes the hole's planes again and measures every target's distance to
  // its source again.
  void Refresh(RowWorkers& workers);
  // `passes` passes of propagation and random search.  Once the observer
  // asks to stop, the passes end early, band by band, leaving the search
  // part-way (for a fill that is being stopped).
  void Improve(int passes, std::uint64_t seed, RowWorkers& workers,
               const FillObserver* observer = nullptr);

  // The source centre of the target centred at (x, y), as an index of the
  // level (y * width + x); -1 when (x, y) is no target.
  std::int32_t SourceOf(int x, int y) const;
  std::uint32_t DistanceOf(int x, int y) const;
  bool IsTarget(int x, int y) const { return SourceOf(x, y) >= 0; }
  bool IsSource(int x, int y) const { return valid_[level_.Index(x, y)] != 0; }

  // The box that holds every target centre (right and bottom exclusive).
  Rect TargetBox() const { return {tx0_, ty0_, tx0_ + tw_, ty0_ + th_}; }
  // Per pixel of TargetBox(), row after row: the source of the target
  // centred there (-1: none) and the distance to it.
  const std::int32_t* SourceRow(int y) const { return field_.data() + Slot(tx0_, y); }
  const std::uint32_t* DistanceRow(int y) const { return distance_.data() + Slot(tx0_, y); }
  // The targets' distances, for weighting a vote.
  std::vector<std::uint32_t> TargetDistances() const;

 private:
  std::size_t Slot(int x, int y) const {
    return static_cast<std::size_t>(y - ty0_) * tw_ + static_cast<std::size_t>(x - tx0_);
  }
  bool InTargetBox(int x, int y) const {
    return x >= tx0_ && y >= ty0_ && x < tx0_ + tw_ && y < ty0_ + th_;
  }
  std::uint32_t Distance(int tx, int ty, std::int32_t source, std::uint32_t bound) const;
  // What reusing `source` adds to its distance now (PenaliseReuse).
  std::uint32_t Penalty(std::int32_t source) const {
    if (cover_.empty()) return 0;
    const std::int32_t over = cover_[static_cast<std::size_t>(source)] - kUseArea;
    return over <= 0 ? 0 : static_cast<std::uint32_t>(useUnitCost_ * over);
  }
  void Pass(int band, bool forwards, std::uint64_t seed);
  // Counts, for every pixel, the targets whose source is centred within
  // kUseReach of it.
  void CountCover();
  // Adds `by` to the counts of the pixels within kUseReach of (sx, sy).
  void Cover(int sx, int sy, int by);

  const FillLevel& level_;
  int radius_;
  PatchDistance patchDistance_;
  // 1 where a source is centred, over the whole level.
  std::vector<std::uint8_t> valid_;
  std::vector<std::int32_t> sources_;  // every source centre, as an index
  // Targets lie in the box [tx0, tx0 + tw) x [ty0, ty0 + th); per pixel of
  // the box its source (-1: no target) and the distance to it.
  int tx0_ = 0, ty0_ = 0, tw_ = 0, th_ = 0;
  std::vector<std::int32_t> field_;
  std::vector<std::uint32_t> distance_;
  std::size_t targetCount_ = 0;
  std::vector<Point> repeats_;
  double reuseGain_ = 0;
  // Per pixel of the level, while a penalty is on: how many targets take
  // a source centred within kUseReach of it.
  std::vector<std::int32_t> cover_;
  double useUnitCost_ = 0;  // per count beyond kUseArea
};

}  // namespace fillfront
