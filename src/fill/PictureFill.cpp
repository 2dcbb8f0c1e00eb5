#include "PictureFill.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <thread>

#include "ArcBand.h"
#include "CoarsestStart.h"
#include "FillPlan.h"
#include "LevelRefine.h"
#include "OffsetField.h"
#include "RowWorkers.h"
#include "StageReport.h"

namespace fillfront {

namespace {

Bitmap ToBitmap(const FillLevel& level) {
  Bitmap b(level.width, level.height);
  for (int y = 0; y < level.height; ++y) std::copy_n(level.Row(y), level.width, b.Row(y));
  return b;
}

// The finer levels' threads (FillOptions::refineThreads): where the
// options leave it to the fill, one for every kHolePixelsPerThread of the
// finest level's hole pixels, at most one per core.  A small hole's passes
// are short, and handing each to every core of a large machine cost more
// than it saved: the 342 x 512 crops of fill_bench took 0.137 s (median)
// on 15 cores and 0.062 s on one; with this 0.048 s, and the full-size
// holes (24 000 to 600 000 pixels) as fast as before.
constexpr double kHolePixelsPerThread = 4000;

unsigned RefineThreads(const FillPlan& plan, const FillOptions& options) {
  if (options.refineThreads != 0) return options.refineThreads;
  const std::vector<std::uint8_t>& hole = plan.levels.front().hole;
  const auto pixels =
      static_cast<double>(std::count_if(hole.begin(), hole.end(), [](std::uint8_t h) { return h != 0; }));
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::clamp(pixels / kHolePixelsPerThread, 1.0, static_cast<double>(cores)));
}

// The stages, coarse to fine, each handing its offset field to the next:
// the start at the coarsest level, the coarsest level's search, each finer
// level's, then the finest level's hole pixels into the filled picture.
// The record gets the start's fill order and each level's result.  False
// when the observer asked the fill to stop.
bool RunStages(FillPlan& plan, const std::vector<std::uint8_t>& hole, const FillOptions& options,
               FillObserver& observer, Bitmap& filled, FillRecord& record) {
  std::vector<FillLevel>& levels = plan.levels;
  const int coarsest = plan.Coarsest();
  StageReport report(plan, hole, filled, options, observer);
  RowWorkers workers(RefineThreads(plan, options));
  LevelContext context{options, workers, report};

  report.BeginLevel(coarsest);
  FillLevel& top = levels.back();
  // Bent edges first, then the front-driven fill around them.
  const std::vector<std::uint8_t> bands = PaintArcBands(plan, options);
  context.bentEdges = std::find(bands.begin(), bands.end(), std::uint8_t{1}) != bands.end();
  std::optional<OffsetField> field = StartCoarsest(top, bands, plan.lead, options, record, report);
  if (!field) return false;
  PlanTexture(plan, options, &workers);
  record.originX = plan.x0;
  record.originY = plan.y0;
  record.scale = 1 << coarsest;
  record.levels.clear();
  record.levels.push_back(ToBitmap(top));
  if (coarsest > 0 || options.refineCoarsest) {
    field = RefineCoarsest(top, coarsest, *field, context);
    if (!field) return false;
    record.levels.front() = ToBitmap(top);
  }
  for (int l = coarsest - 1; l >= 0; --l) {
    report.BeginLevel(l);
    if (report.Stopping()) return false;
    FillLevel& level = levels[static_cast<std::size_t>(l)];
    field = RefineFiner(levels[static_cast<std::size_t>(l) + 1], *field, level, l, context);
    if (!field) return false;
    record.levels.push_back(ToBitmap(level));
    // The coarser level is no longer needed.
    levels[static_cast<std::size_t>(l) + 1] = FillLevel();
  }

  // The finest level's estimate is the fill.
  const FillLevel& finest = levels.front();
  for (int y = 0; y < finest.height; ++y) {
    TColor* out = filled.Row(plan.y0 + y) + plan.x0;
    const TColor* in = finest.Row(y);
    const std::uint8_t* gone = finest.hole.data() + finest.Index(0, y);
    for (int x = 0; x < finest.width; ++x)
      if (gone[x]) out[x] = in[x];
  }
  report.Finished();
  return true;
}

}  // namespace

bool ControlObserver::WatchesPicture() const { return static_cast<bool>(progress_); }
void ControlObserver::PictureChanged(const Rect& changed) {
  if (progress_) progress_(changed);
}
void ControlObserver::Planned(int levels) {
  if (control_ != nullptr) control_->levels = levels;
}
void ControlObserver::LevelBegun(int level) {
  if (control_ != nullptr) control_->level = level;
}
void ControlObserver::Advanced(int permille) {
  if (control_ != nullptr) control_->permille = permille;
}
bool ControlObserver::StopRequested() const {
  return control_ != nullptr && control_->stop.load(std::memory_order_relaxed);
}

FillOutcome FillPicture(const Bitmap& picture, const std::vector<std::uint8_t>& hole,
                        Bitmap& filled, FillRecord& record, const FillOptions& options,
                        const PictureProgress& progress, FillControl* control) {
  return FillPicture(picture, hole, Rect{0, 0, picture.Width(), picture.Height()}, filled, record,
                     options, progress, control);
}

FillOutcome FillPicture(const Bitmap& picture, const std::vector<std::uint8_t>& hole,
                        const Rect& within, Bitmap& filled, FillRecord& record,
                        const FillOptions& options, const PictureProgress& progress,
                        FillControl* control) {
  ControlObserver observer(progress, control);
  return FillPicture(picture, hole, within, filled, record, options, observer);
}

FillOutcome FillPicture(const Bitmap& picture, const std::vector<std::uint8_t>& hole,
                        const Rect& within, Bitmap& filled, FillRecord& record,
                        const FillOptions& options, FillObserver& observer) {
  const int W = picture.Width(), H = picture.Height();
  if (hole.size() != static_cast<std::size_t>(W) * static_cast<std::size_t>(H))
    throw std::invalid_argument("hole mask of another size than the picture");
  const int x0 = std::max(within.left, 0), x1 = std::min(within.right, W);
  const int y0 = std::max(within.top, 0), y1 = std::min(within.bottom, H);
  Rect box{W, H, -1, -1};
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* row = hole.data() + static_cast<std::size_t>(y) * W;
    const std::uint8_t* first =
        std::find_if(row + x0, row + x1, [](std::uint8_t v) { return v != 0; });
    if (first == row + x1) continue;
    const std::uint8_t* last = row + x1 - 1;
    while (*last == 0) --last;
    box.left = std::min(box.left, static_cast<int>(first - row));
    box.right = std::max(box.right, static_cast<int>(last - row) + 1);
    box.top = std::min(box.top, y);
    box.bottom = y + 1;
  }
  if (box.right < 0) {
    filled = picture;
    record = FillRecord();
    return FillOutcome::Filled;
  }
  std::optional<FillPlan> plan = PlanFill(picture, hole, box, options);
  if (!plan) return FillOutcome::NoSourcePatch;
  filled = picture;
  FillRecord fresh;
  if (!RunStages(*plan, hole, options, observer, filled, fresh)) return FillOutcome::Stopped;
  record = std::move(fresh);
  return FillOutcome::Filled;
}

}  // namespace fillfront
