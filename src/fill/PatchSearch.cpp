/*
 * Finds, for each patch that touches the hole, a similar patch that does not, by random guesses
 * that neighbours pass on to each other. The constructor sorts patch centres into sources and
 * targets and lays out two arrays over the targets' box, the source index and its distance, which
 * the other methods share. A seeding method fills in sources but leaves the distances alone, so
 * Refresh must follow it, and follow every change to the hole's estimates, before Improve compares
 * anything. Improve runs Pass over bands of rows, and Offsets hands the result on as a field that
 * can seed another search.
 */
#include "PatchSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "SplitMix.h"

namespace fillfront {

namespace {

using Random = SplitMix;

// A centre marked with neither is too near the border to hold a whole patch.
constexpr std::uint8_t kSource = 1;
constexpr std::uint8_t kTarget = 2;

}  // namespace

PatchSearch::PatchSearch(const FillLevel& level, int radius)
    : level_(level), radius_(radius), patchDistance_(level, radius) {
  const int w = level.width, h = level.height, side = 2 * radius + 1;
  valid_.assign(static_cast<std::size_t>(w) * h, 0);
  // With no room for a single patch there are no sources and no targets, and the target box stays
  // empty.
  if (w < side || h < side) return;
  // Hole pixels counted down each column over the last `side` rows, then
  // along the row over `side` columns.
  std::vector<int> column(static_cast<std::size_t>(w), 0);
  std::vector<std::uint8_t> kind(static_cast<std::size_t>(w) * h, 0);
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* hole = level.hole.data() + level.Index(0, y);
    const std::uint8_t* gone = y >= side ? level.hole.data() + level.Index(0, y - side) : nullptr;
    // The window slides down by one row: with side 7, row 7 enters as row 0 leaves.
    for (int x = 0; x < w; ++x) column[x] += hole[x] - (gone != nullptr ? gone[x] : 0);
    if (y < side - 1) continue;
    // The window ends at row y, so its centre lies `radius` rows up: with radius 3, y = 6 gives
    // centre row 3.
    const int cy = y - radius;
    int holes = 0;
    for (int x = 0; x < w; ++x) {
      holes += column[x];
      if (x >= side) holes -= column[x - side];
      if (x < side - 1) continue;
      const int cx = x - radius;
      const std::size_t i = level.Index(cx, cy);
      if (holes == 0) {
        kind[i] = kSource;
        valid_[i] = 1;
        sources_.push_back(static_cast<std::int32_t>(i));
      } else {
        kind[i] = kTarget;
        x0 = std::min(x0, cx);
        x1 = std::max(x1, cx);
        y0 = std::min(y0, cy);
        y1 = std::max(y1, cy);
      }
    }
  }
  if (x1 < 0) return;
  tx0_ = x0;
  ty0_ = y0;
  tw_ = x1 - x0 + 1;
  th_ = y1 - y0 + 1;
  // Without sources every slot stays -1, so SourceOf finds no target even though targetCount_
  // still counts them; HasSource has to be asked separately.
  const std::int32_t first = sources_.empty() ? -1 : sources_.front();
  field_.assign(static_cast<std::size_t>(tw_) * th_, -1);
  distance_.assign(field_.size(), std::numeric_limits<std::uint32_t>::max());
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (kind[level.Index(x, y)] == kTarget) {
        field_[Slot(x, y)] = first;
        ++targetCount_;
      }
}

std::int32_t PatchSearch::SourceOf(int x, int y) const {
  return InTargetBox(x, y) ? field_[Slot(x, y)] : -1;
}

// The largest value stands for "not measured": outside the box, at pixels that are no target, and
// at targets before the first Refresh.
std::uint32_t PatchSearch::DistanceOf(int x, int y) const {
  return InTargetBox(x, y) ? distance_[Slot(x, y)] : std::numeric_limits<std::uint32_t>::max();
}

std::uint32_t PatchSearch::Distance(int tx, int ty, std::int32_t source, std::uint32_t bound) const {
  return patchDistance_(level_.Index(tx, ty), static_cast<std::size_t>(source), bound);
}

void PatchSearch::SeedRandom(std::uint64_t seed) {
  // Leaves before Below could be asked to draw from an empty range.
  if (sources_.empty()) return;
  Random random{seed};
  for (std::int32_t& s : field_)
    if (s >= 0) s = sources_[random.Below(sources_.size())];
}

void PatchSearch::SeedWith(const OffsetField& offsets, std::uint64_t seed) {
  if (sources_.empty()) return;
  Random random{seed};
  const int w = level_.width, h = level_.height;
  for (int y = ty0_; y < ty0_ + th_; ++y)
    for (int x = tx0_; x < tx0_ + tw_; ++x) {
      std::int32_t& s = field_[Slot(x, y)];
      if (s < 0) continue;
      const Point o = offsets.At(x, y);
      const int sx = x + o.x, sy = y + o.y;
      // An offset of (0, 0) means no proposal: a target cannot be its own source. Otherwise target
      // (20, 10) with offset (15, -2) tries (35, 8), which must be a source centre at this level.
      const bool proposed = (o.x != 0 || o.y != 0) && sx >= radius_ && sy >= radius_ &&
                            sx < w - radius_ && sy < h - radius_ && valid_[level_.Index(sx, sy)];
      s = proposed ? static_cast<std::int32_t>(level_.Index(sx, sy))
                   : sources_[random.Below(sources_.size())];
    }
}

void PatchSearch::SeedFrom(const OffsetField& coarser, std::uint64_t seed) {
  if (sources_.empty()) return;
  Random random{seed};
  const int w = level_.width, h = level_.height;
  for (int y = ty0_; y < ty0_ + th_; ++y)
    for (int x = tx0_; x < tx0_ + tw_; ++x) {
      std::int32_t& s = field_[Slot(x, y)];
      if (s < 0) continue;
      // Positions halve and offsets double: target (41, 20) has parent (20, 10), and the parent's
      // offset (6, -1) leads to (53, 18). A parent outside the coarser field counts as (0, 0), no
      // proposal.
      const int px = x / 2, py = y / 2;
      const Point parent =
          px < coarser.width && py < coarser.height ? coarser.At(px, py) : Point{0, 0};
      std::int32_t chosen = -1;
      if (parent.x != 0 || parent.y != 0) {
        const int sx = x + 2 * parent.x, sy = y + 2 * parent.y;
        if (sx >= radius_ && sy >= radius_ && sx < w - radius_ && sy < h - radius_ &&
            valid_[level_.Index(sx, sy)])
          chosen = static_cast<std::int32_t>(level_.Index(sx, sy));
      }
      s = chosen >= 0 ? chosen : sources_[random.Below(sources_.size())];
    }
}

void PatchSearch::Refresh(RowWorkers& workers) {
  if (sources_.empty()) return;
  // Has to come first, or the distances would be measured on the old estimates.
  patchDistance_.TakeHole();
  workers.Reduce<int>(
      ty0_, ty0_ + th_, 0,
      [&](int y, int&, std::vector<float>&) {
        for (int x = tx0_; x < tx0_ + tw_; ++x) {
          const std::size_t slot = Slot(x, y);
          // Measured without a bound, since an early stop would store a partial sum. Each row
          // writes only its own slots, so rows can run on different threads.
          if (field_[slot] >= 0)
            distance_[slot] = Distance(x, y, field_[slot], std::numeric_limits<std::uint32_t>::max());
        }
      },
      [](int, int) { return 0; });
}

void PatchSearch::Pass(int band, bool forwards, std::uint64_t seed) {
  // Each band has its own generator, so its draws do not depend on which thread runs it or when.
  Random random{MixSeed(seed, static_cast<std::uint64_t>(band))};
  const int w = level_.width, h = level_.height;
  const int step = forwards ? 1 : -1;
  const int rowBegin = ty0_ + band * kSearchBandRows;
  // The last band may be short: 40 target rows make bands of 16, 16 and 8.
  const int rowEnd = std::min(ty0_ + th_, rowBegin + kSearchBandRows);
  const int searchRadius = std::max(w, h);
  for (int k = 0; k < rowEnd - rowBegin; ++k) {
    const int y = forwards ? rowBegin + k : rowEnd - 1 - k;
    for (int j = 0; j < tw_; ++j) {
      const int x = forwards ? tx0_ + j : tx0_ + tw_ - 1 - j;
      const std::size_t slot = Slot(x, y);
      std::int32_t best = field_[slot];
      if (best < 0) continue;
      std::uint32_t bestDistance = distance_[slot];
      // What the comparisons weigh: the distance and, with a penalty on
      // reuse, what the source's use by the other targets adds to it.
      if (!cover_.empty()) Cover(best % w, best / w, -1);
      std::uint64_t bestCost = bestDistance + Penalty(best);
      const auto tryCandidate = [&](int sx, int sy) {
        if (sx < radius_ || sy < radius_ || sx >= w - radius_ || sy >= h - radius_) return;
        const auto candidate = static_cast<std::int32_t>(level_.Index(sx, sy));
        if (candidate == best || !valid_[static_cast<std::size_t>(candidate)]) return;
        const std::uint32_t penalty = Penalty(candidate);
        // A penalty that alone reaches the best cost cannot win, and going on would make the
        // unsigned subtraction below wrap.
        if (penalty >= bestCost) return;
        // The distance a candidate must stay under: with a best cost of 900 and a penalty of 200
        // the room is 700, so a distance of 650 wins at cost 850. A sum stopped early is above the
        // room and loses; a tie keeps the present source.
        const std::uint64_t room = bestCost - penalty;
        const std::uint32_t d = Distance(
            x, y, candidate,
            static_cast<std::uint32_t>(std::min<std::uint64_t>(room, UINT32_MAX)));
        if (d < room) {
          best = candidate;
          bestDistance = d;
          bestCost = std::uint64_t{d} + penalty;
        }
      };
      // Propagation: the neighbours visited before, their sources shifted
      // back by the step between them.
      const int nx = x - step, ny = y - step;
      if (InTargetBox(nx, y)) {
        const std::int32_t n = field_[Slot(nx, y)];
        // Going forwards, a left neighbour copying from column 50 suggests column 51 here, so that
        // adjoining targets copy adjoining pixels. The shifted centre may be no source, which
        // tryCandidate checks.
        if (n >= 0) tryCandidate(n % w + step, n / w);
      }
      // On a band's first row visited this reads the band next to it, which has the other parity
      // and so is not being changed.
      if (InTargetBox(x, ny)) {
        const std::int32_t n = field_[Slot(x, ny)];
        if (n >= 0) tryCandidate(n % w, n / w + step);
      }
      // The offsets by which the level repeats itself, each way: the
      // nearest multiple that lands on a source, so that a target deeper
      // in the hole than one period still finds its place in the pattern.
      for (const Point& o : repeats_)
        for (const int sign : {1, -1})
          for (int times = 1; times <= kRepeatReach; ++times) {
            const int sx = x + sign * times * o.x, sy = y + sign * times * o.y;
            // Multiples lie on a straight line, so once one leaves the level the later ones do
            // too. A multiple that is merely no source is skipped: from x = 40 with offset (12,
            // 0), 52 may touch the hole and 64 be taken.
            if (sx < radius_ || sy < radius_ || sx >= w - radius_ || sy >= h - radius_) break;
            if (!valid_[level_.Index(sx, sy)]) continue;
            tryCandidate(sx, sy);
            break;
          }
      // Random search around the best so far, in squares halving in size,
      // cut to the centres inside the level (clamping instead would pile
      // the draws up on the level's border).
      for (int r = searchRadius; r >= 1; r /= 2) {
        const int bx = best % w, by = best / w;
        tryCandidate(random.Between(std::max(radius_, bx - r), std::min(w - 1 - radius_, bx + r)),
                     random.Between(std::max(radius_, by - r), std::min(h - 1 - radius_, by + r)));
      }
      field_[slot] = best;
      distance_[slot] = bestDistance;
      if (!cover_.empty()) Cover(best % w, best / w, 1);
    }
  }
}

void PatchSearch::Improve(int passes, std::uint64_t seed, RowWorkers& workers,
                          const FillObserver* observer) {
  if (sources_.empty() || targetCount_ == 0) return;
  const int bands = (th_ + kSearchBandRows - 1) / kSearchBandRows;
  // Counted afresh on each call, since the sources may have been seeded again since the last one.
  if (reuseGain_ > 0) CountCover();
  for (int pass = 0; pass < passes; ++pass) {
    const bool forwards = pass % 2 == 0;
    const std::uint64_t passSeed = MixSeed(seed, static_cast<std::uint64_t>(pass) + 1);
    for (int parity = 0; parity < 2; ++parity) {
      // With 5 bands, parity 0 has 3 (0, 2, 4) and parity 1 has 2 (1, 3); a single band leaves
      // parity 1 none.
      const int count = (bands - parity + 1) / 2;
      // Counted use changes with every choice: the bands then take turns.
      if (reuseGain_ > 0) {
        for (int k = 0; k < count; ++k) {
          if (observer != nullptr && observer->StopRequested()) break;
          Pass(2 * k + parity, forwards, passSeed);
        }
        continue;
      }
      workers.Reduce<int>(
          0, count, 0,
          [&](int k, int&, std::vector<float>&) {
            if (observer != nullptr && observer->StopRequested()) return;
            Pass(2 * k + parity, forwards, passSeed);
          },
          [](int, int) { return 0; }, 1);
    }
  }
}

void PatchSearch::CountCover() {
  const int w = level_.width;
  cover_.assign(level_.hole.size(), 0);
  for (const std::int32_t source : field_)
    if (source >= 0) Cover(source % w, source / w, 1);
  const int side = 2 * radius_ + 1;
  // With gain 1 and radius 3 a count costs 100 * 49 / 9, about 544. A source with 18 uses around
  // it is 9 over kUseArea and pays about 4900, kUseCost for each of the patch's 49 pixels.
  useUnitCost_ = reuseGain_ * kUseCost * side * side / kUseArea;
}

// Spreading each source over its square lets Penalty read the use around a centre from one entry.
// Calls with 1 and -1 must pair up for the same source.
void PatchSearch::Cover(int sx, int sy, int by) {
  // Sources lie a patch's radius inside the level, so the square around
  // one does too.
  const int w = level_.width;
  // The square stays inside the level only while kUseReach is no larger than radius_.
  for (int y = sy - kUseReach; y <= sy + kUseReach; ++y) {
    std::int32_t* row = cover_.data() + static_cast<std::size_t>(y) * w;
    for (int x = sx - kUseReach; x <= sx + kUseReach; ++x) row[x] += by;
  }
}

OffsetField PatchSearch::Offsets() const {
  OffsetField field(level_.width, level_.height);
  const int w = level_.width;
  for (int y = ty0_; y < ty0_ + th_; ++y)
    for (int x = tx0_; x < tx0_ + tw_; ++x) {
      const std::int32_t s = field_[Slot(x, y)];
      // An index splits into column s % w and row s / w: at width 100, source 835 is (35, 8), so
      // target (20, 10) gets (15, -2). Other pixels keep the field's initial value.
      if (s >= 0) field.offset[field.Index(x, y)] = Point{s % w - x, s / w - y};
    }
  return field;
}

std::vector<std::uint32_t> PatchSearch::TargetDistances() const {
  std::vector<std::uint32_t> d;
  d.reserve(targetCount_);
  // Row by row through the box; the list is empty when the level has no source, whatever
  // targetCount_ says.
  for (std::size_t i = 0; i < field_.size(); ++i)
    if (field_[i] >= 0) d.push_back(distance_[i]);
  return d;
}

}  // namespace fillfront
