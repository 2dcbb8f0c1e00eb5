/*
 * Turns the progress of the fill into picture updates and work counts. Placed and Painted report
 * the coarsest level's start and share `placed_`, so a pixel covered by several patches counts
 * once; RoundDone reports the later rounds. Their picture updates go through Show, which maps
 * level pixels to the picture, while the counts go to `work_` even when nobody watches the
 * picture.
 */
#include "StageReport.h"

#include <algorithm>

namespace fillfront {

StageReport::StageReport(const FillPlan& plan, const std::vector<std::uint8_t>& hole,
                         Bitmap& filled, const FillOptions& options, FillObserver& observer)
    : plan_(plan), hole_(hole), filled_(filled), observer_(observer) {
  // Each refined level: its rounds, its start and, at the finest, the vote
  // by the nearest patch.
  const int rounds = std::max(1, options.refineRounds);
  const int coarsest = plan.Coarsest();
  std::vector<double> holes;
  std::vector<int> passes;
  for (int l = 0; l <= coarsest; ++l) {
    const FillLevel& level = plan.levels[static_cast<std::size_t>(l)];
    holes.push_back(
        static_cast<double>(std::count(level.hole.begin(), level.hole.end(), std::uint8_t{1})));
    // With 3 rounds, three levels, the nearest vote on and the coarsest level not refined, this
    // gives 5, 4 and 0.
    passes.push_back(l < coarsest || options.refineCoarsest
                         ? rounds + 1 + (l == 0 && options.nearestAtFinest ? 1 : 0)
                         : 0);
  }
  work_ = std::make_unique<FillWork>(holes, passes, observer_);
  placed_.assign(plan.levels.back().hole.size(), 0);
}

void StageReport::Placed(const FillLevel& top, const Rect& c) {
  std::size_t fresh = 0;
  for (int y = c.top; y < c.bottom; ++y)
    for (int x = c.left; x < c.right; ++x) {
      const std::size_t i = top.Index(x, y);
      // Tested before the mark is set, or no pixel would count. Known pixels get marked too, but
      // never add to `fresh`.
      fresh += top.hole[i] != 0 && placed_[i] == 0;
      placed_[i] = 1;
    }
  ShowStart(top, c, fresh);
}

void StageReport::Painted(const FillLevel& top, const std::vector<std::uint8_t>& painted) {
  std::size_t fresh = 0;
  // Starts inside out, so the first fresh pixel sets all four sides: (5, 2) gives 5, 2, 6, 3.
  // Without one the box stays inverted and is not shown.
  Rect box{top.width, top.height, 0, 0};
  for (std::size_t i = 0; i < painted.size(); ++i)
    if (painted[i] != 0 && placed_[i] == 0) {
      placed_[i] = 1;
      ++fresh;
      const int x = static_cast<int>(i % top.width), y = static_cast<int>(i / top.width);
      box = Rect{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                 std::max(box.bottom, y + 1)};
    }
  if (fresh > 0) ShowStart(top, box, fresh);
}

void StageReport::ShowStart(const FillLevel& top, const Rect& c, std::size_t fresh) {
  // At level 3 a pixel is 8 picture pixels wide, so a left edge of 5 lands at x0 + 40.
  const int l = plan_.Coarsest(), scale = 1 << l;
  Show(top, l,
       Rect{plan_.x0 + c.left * scale, plan_.y0 + c.top * scale, plan_.x0 + c.right * scale,
            plan_.y0 + c.bottom * scale});
  work_->ExemplarPixelsDone(static_cast<double>(fresh));
}

void StageReport::RoundDone(const FillLevel& level, int l) {
  Show(level, l, plan_.holeBox);
  work_->RoundDone(l);
}

void StageReport::Finished() {
  work_->Finished();
  if (observer_.WatchesPicture()) observer_.PictureChanged(plan_.holeBox);
}

void StageReport::Show(const FillLevel& level, int l, Rect r) {
  // Without a watcher the filled picture is left untouched here, so intermediate estimates cannot
  // be relied on to be in it.
  if (!observer_.WatchesPicture()) return;
  // Only hole pixels change.
  const Rect& box = plan_.holeBox;
  r.left = std::max(r.left, box.left);
  r.top = std::max(r.top, box.top);
  r.right = std::min(r.right, box.right);
  r.bottom = std::min(r.bottom, box.bottom);
  if (r.Empty()) return;
  const int scale = 1 << l;
  const std::size_t W = static_cast<std::size_t>(filled_.Width());
  for (int y = r.top; y < r.bottom; ++y) {
    TColor* out = filled_.Row(y);
    const std::uint8_t* hole = hole_.data() + y * W;
    // The mask is indexed by picture position, the level from the plan's corner. Division repeats
    // each level pixel as a block: at scale 4, rows y0 + 4 to y0 + 7 read row 1.
    const TColor* in = level.Row((y - plan_.y0) / scale);
    for (int x = r.left; x < r.right; ++x)
      if (hole[x]) out[x] = in[(x - plan_.x0) / scale];
  }
  observer_.PictureChanged(r);
}

}  // namespace fillfront
