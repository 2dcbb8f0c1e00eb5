#include "PictureFill.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <stdexcept>

#include "PatchSearch.h"
#include "PatchVote.h"
#include "FillWork.h"
#include "Pyramid.h"
#include "TexturePlane.h"
#include "RowWorkers.h"
#include "grid/Grid.h"

namespace fillfront {

namespace {

constexpr int kExemplarSide = 2 * kFillPatchRadius + 1;
constexpr std::uint64_t kSeed = 0x66696C6C66726F6Eull;

Bitmap ToBitmap(const FillLevel& level) {
  Bitmap b(level.width, level.height);
  for (int y = 0; y < level.height; ++y) {
    const TColor* in = level.Row(y);
    TColor* out = b.Row(y);
    for (int x = 0; x < level.width; ++x) out[x] = in[x];
  }
  return b;
}

// Whether some 9 x 9 patch of the level lies wholly outside its hole.
bool HasExemplarSource(const FillLevel& level) {
  const int w = level.width, h = level.height;
  if (w < kExemplarSide || h < kExemplarSide) return false;
  std::vector<int> column(static_cast<std::size_t>(w), 0);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* hole = level.hole.data() + level.Index(0, y);
    const std::uint8_t* gone =
        y >= kExemplarSide ? level.hole.data() + level.Index(0, y - kExemplarSide) : nullptr;
    for (int x = 0; x < w; ++x) column[x] += hole[x] - (gone != nullptr ? gone[x] : 0);
    if (y < kExemplarSide - 1) continue;
    int holes = 0;
    for (int x = 0; x < w; ++x) {
      holes += column[x];
      if (x >= kExemplarSide) holes -= column[x - kExemplarSide];
      if (x >= kExemplarSide - 1 && holes == 0) return true;
    }
  }
  return false;
}

struct Area {
  int x0 = 0, y0 = 0, width = 0, height = 0;
};

class PictureFiller {
 public:
  PictureFiller(const Bitmap& picture, const std::vector<std::uint8_t>& hole,
                const FillOptions& options, FillObserver& observer)
      : picture_(picture),
        hole_(hole),
        options_(options),
        observer_(observer),
        workers_(options.refineThreads) {}

  // Finds the area and the levels; false when no level count and margin
  // give the coarsest level a source patch.
  bool Plan(const Rect& box);
  const Rect& HoleBox() const { return holeBox_; }
  // False when the observer asked the fill to stop.
  bool Run(Bitmap& filled, FillRecord& record);

 private:
  void BuildLevels(const Area& area, int coarsest);
  // Rounds of search and vote over level l (0: the finest) until its
  // estimate settles; false when asked to stop.
  bool Refine(FillLevel& level, PatchSearch& search, int l);
  // Writes `level`'s estimate of the hole pixels within the picture's
  // rectangle `r` into the filled picture and reports it.
  void Show(const FillLevel& level, int scale, Rect r);

  bool Stopping() const { return observer_.StopRequested(); }
  // The work of every level, for the share that the observer hears.
  std::unique_ptr<FillWork> PlanWork() const;

  const Bitmap& picture_;
  const std::vector<std::uint8_t>& hole_;
  const FillOptions& options_;
  FillObserver& observer_;
  std::unique_ptr<FillWork> work_;
  RowWorkers workers_;
  Area area_;
  Rect holeBox_;
  std::vector<FillLevel> levels_;  // finest first
  Bitmap* filled_ = nullptr;
};

void PictureFiller::BuildLevels(const Area& area, int coarsest) {
  levels_.clear();
  levels_.push_back(CropLevel(picture_, hole_, area.x0, area.y0, area.width, area.height));
  for (int l = 1; l <= coarsest; ++l) levels_.push_back(Downsample(levels_.back()));
  area_ = area;
}

bool PictureFiller::Plan(const Rect& box) {
  holeBox_ = box;
  const int W = picture_.Width(), H = picture_.Height();
  // The levels' pixels lie on the picture's grid: pixel (x, y) of level l
  // covers the picture's pixels from (x0 + x * 2^l, y0 + y * 2^l), with the
  // area's corner x0, y0 a multiple of 2^l, so that a pattern of the
  // picture looks the same at a level wherever the hole lies.
  const auto sideAt = [&](int l) {
    return std::max(((box.right - 1) >> l) - (box.left >> l) + 1,
                    ((box.bottom - 1) >> l) - (box.top >> l) + 1);
  };
  int coarsest = sideAt(0) > options_.finestExemplarSide ? 1 : 0;
  while (coarsest < 16 && sideAt(coarsest) > options_.coarsestHoleSide) ++coarsest;
  const int side = std::max(box.right - box.left, box.bottom - box.top);
  long long margin = std::max<long long>(
      options_.minMargin, static_cast<long long>(options_.marginShare * side + 0.5));
  for (;;) {
    Area area;
    area.x0 = static_cast<int>(std::max<long long>(0, box.left - margin)) >> coarsest << coarsest;
    area.y0 = static_cast<int>(std::max<long long>(0, box.top - margin)) >> coarsest << coarsest;
    area.width = static_cast<int>(std::min<long long>(W, box.right + margin)) - area.x0;
    area.height = static_cast<int>(std::min<long long>(H, box.bottom + margin)) - area.y0;
    // A level keeps two 9 x 9 patches across.
    while (coarsest > 0 && ((area.width >> coarsest) < 2 * kExemplarSide ||
                            (area.height >> coarsest) < 2 * kExemplarSide))
      --coarsest;
    BuildLevels(area, coarsest);
    if (HasExemplarSource(levels_.back())) return true;
    const bool whole = area.width == W && area.height == H;
    if (!whole) {
      margin = std::max<long long>(1, 2 * margin);  // a margin of 0 grows too
    } else if (coarsest > 0) {
      --coarsest;
    } else {
      levels_.clear();
      return false;
    }
  }
}

void PictureFiller::Show(const FillLevel& level, int scale, Rect r) {
  if (!observer_.WatchesPicture()) return;
  // Only hole pixels change.
  r.left = std::max(r.left, holeBox_.left);
  r.top = std::max(r.top, holeBox_.top);
  r.right = std::min(r.right, holeBox_.right);
  r.bottom = std::min(r.bottom, holeBox_.bottom);
  if (r.Empty()) return;
  const std::size_t W = static_cast<std::size_t>(picture_.Width());
  for (int y = r.top; y < r.bottom; ++y) {
    TColor* out = filled_->Row(y);
    const std::uint8_t* hole = hole_.data() + y * W;
    const TColor* in = level.Row((y - area_.y0) / scale);
    for (int x = r.left; x < r.right; ++x)
      if (hole[x]) out[x] = in[(x - area_.x0) / scale];
  }
  observer_.PictureChanged(r);
}

bool PictureFiller::Refine(FillLevel& level, PatchSearch& search, int l) {
  const int rounds = std::max(1, options_.refineRounds);
  const std::uint64_t seed = kSeed + 100 * static_cast<std::uint64_t>(l + 1);
  VoteOptions vote;
  vote.scaleShare = options_.voteShare;
  const bool nearest = l == 0 && options_.nearestAtFinest;
  for (int round = 0; round < rounds; ++round) {
    if (Stopping()) return false;
    search.Improve(options_.searchPasses, seed + 1 + round, workers_, &observer_);
    if (Stopping()) return false;
    const double change = Vote(level, search, vote, workers_);
    search.Refresh(workers_);
    Show(level, 1 << l, holeBox_);
    work_->RoundDone(l);
    if (change < options_.settleChange) break;
  }
  if (nearest) {
    // The settled estimate, without the blur of averaging: each pixel from
    // its nearest patch.
    if (Stopping()) return false;
    search.Improve(options_.searchPasses, seed + 99, workers_, &observer_);
    if (Stopping()) return false;
    vote.kind = VoteKind::Nearest;
    Vote(level, search, vote, workers_);
    Show(level, 1, holeBox_);
  }
  return true;
}

std::unique_ptr<FillWork> PictureFiller::PlanWork() const {
  // Each refined level: its rounds, its start and, at the finest, the
  // vote by the nearest patch.
  const int rounds = std::max(1, options_.refineRounds);
  const int coarsest = static_cast<int>(levels_.size()) - 1;
  std::vector<double> holes;
  std::vector<int> passes;
  for (int l = 0; l <= coarsest; ++l) {
    const FillLevel& level = levels_[static_cast<std::size_t>(l)];
    holes.push_back(
        static_cast<double>(std::count(level.hole.begin(), level.hole.end(), std::uint8_t{1})));
    passes.push_back(l < coarsest || options_.refineCoarsest
                         ? rounds + 1 + (l == 0 && options_.nearestAtFinest ? 1 : 0)
                         : 0);
  }
  return std::make_unique<FillWork>(holes, passes, observer_);
}

// What the front-driven fill of the coarsest level tells the fill's
// observer: each placed patch is shown in the picture and counted done.
class CoarsestObserver : public FillObserver {
 public:
  CoarsestObserver(FillObserver& outer, const std::function<void(const Rect&)>& placed)
      : outer_(outer), placed_(placed) {}
  bool WatchesPicture() const override { return true; }
  void PictureChanged(const Rect& changed) override { placed_(changed); }
  bool StopRequested() const override { return outer_.StopRequested(); }

 private:
  FillObserver& outer_;
  const std::function<void(const Rect&)>& placed_;
};

bool PictureFiller::Run(Bitmap& filled, FillRecord& record) {
  filled_ = &filled;
  const int coarsest = static_cast<int>(levels_.size()) - 1;
  const int scale = 1 << coarsest;
  work_ = PlanWork();
  work_->BeginLevel(coarsest);

  // The coarsest level: the front-driven fill, with a grid of its own.
  FillLevel& top = levels_.back();
  Bitmap coarse = ToBitmap(top);
  // White, as removal leaves a hole: the fill never reads it, and its
  // record shows it so.
  for (int y = 0; y < top.height; ++y)
    for (int x = 0; x < top.width; ++x)
      if (top.hole[top.Index(x, y)]) coarse.SetPixel(x, y, kWhite);
  std::unique_ptr<Grid> grid = Grid::Build(top.width, top.height);
  FillOptions exemplar = options_;
  // The hole pixels of the coarsest level that its fill has placed.
  std::vector<std::uint8_t> shown(top.hole.size(), 0);
  const std::function<void(const Rect&)> placed = [&](const Rect& c) {
    // The patch just placed is known now: show it in the picture.
    std::size_t fresh = 0;
    for (int y = c.top; y < c.bottom; ++y)
      for (int x = c.left; x < c.right; ++x) {
        const std::size_t i = top.Index(x, y);
        top.colours[i] = coarse.Pixel(x, y);
        fresh += top.hole[i] != 0 && shown[i] == 0;
        shown[i] = 1;
      }
    Show(top, scale,
         Rect{area_.x0 + c.left * scale, area_.y0 + c.top * scale, area_.x0 + c.right * scale,
              area_.y0 + c.bottom * scale});
    work_->ExemplarPixelsDone(static_cast<double>(fresh));
  };
  CoarsestObserver coarsestObserver(observer_, placed);
  const FillOutcome outcome = ExemplarFill(coarse, top.hole, top.width, top.height, *grid, top.width,
                                           top.height, record, exemplar, coarsestObserver);
  if (outcome == FillOutcome::Stopped) return false;
  if (outcome != FillOutcome::Filled) throw std::logic_error("coarsest level without a source patch");
  grid.reset();
  for (int y = 0; y < top.height; ++y) std::copy_n(coarse.Row(y), top.width, top.Row(y));
  record.originX = area_.x0;
  record.originY = area_.y0;
  record.scale = scale;
  record.levels.clear();
  record.levels.push_back(ToBitmap(top));

  const int radius = std::clamp(options_.refineRadius, 1, 4);
  const auto wholeLevel = [](const FillLevel& level) { return Rect{0, 0, level.width, level.height}; };
  std::unique_ptr<PatchSearch> coarser;
  if (coarsest > 0 || options_.refineCoarsest) {
    SetTexture(top, wholeLevel(top), options_.textureGain);
    coarser = std::make_unique<PatchSearch>(top, radius);
    // Each filled pixel was copied from a patch at some offset: patches
    // over the hole start from those offsets.
    std::vector<Point> offsets(static_cast<std::size_t>(top.width) * top.height);
    for (std::size_t i = 0; i < offsets.size(); ++i) {
      const std::int32_t step = record.filledAt[i];
      if (step <= 0) continue;
      const FillStep& placedStep = record.steps[static_cast<std::size_t>(step) - 1];
      offsets[i] = Point{placedStep.sourceX - placedStep.x, placedStep.sourceY - placedStep.y};
    }
    if (Stopping()) return false;
    coarser->SeedWith(offsets, kSeed);
    coarser->Refresh(workers_);
    coarser->Improve(options_.coarsestPasses, kSeed + 1, workers_, &observer_);
    if (Stopping()) return false;
    if (options_.refineCoarsest) {
      if (!Refine(top, *coarser, coarsest)) return false;
      record.levels.front() = ToBitmap(top);
    }
  }
  for (int l = coarsest - 1; l >= 0; --l) {
    work_->BeginLevel(l);
    if (Stopping()) return false;
    FillLevel& level = levels_[static_cast<std::size_t>(l)];
    CarryUp(levels_[static_cast<std::size_t>(l) + 1], level);
    SetTexture(level, wholeLevel(level), options_.textureGain, true);
    auto search = std::make_unique<PatchSearch>(level, radius);
    search->SeedFrom(*coarser, kSeed + 100 * static_cast<std::uint64_t>(l));
    search->Refresh(workers_);
    if (!Refine(level, *search, l)) return false;
    record.levels.push_back(ToBitmap(level));
    coarser = std::move(search);
    // The coarser level is no longer needed.
    levels_[static_cast<std::size_t>(l) + 1] = FillLevel();
  }

  // The finest level's estimate is the fill.
  const FillLevel& finest = levels_.front();
  for (int y = 0; y < finest.height; ++y) {
    TColor* out = filled.Row(area_.y0 + y) + area_.x0;
    const TColor* in = finest.Row(y);
    const std::uint8_t* hole = finest.hole.data() + finest.Index(0, y);
    for (int x = 0; x < finest.width; ++x)
      if (hole[x]) out[x] = in[x];
  }
  work_->Finished();
  if (observer_.WatchesPicture()) observer_.PictureChanged(holeBox_);
  return true;
}

// The observer of a fill that reports to a progress function and a
// control.
class ControlObserver : public FillObserver {
 public:
  ControlObserver(const PictureProgress& progress, FillControl* control)
      : progress_(progress), control_(control) {}
  bool WatchesPicture() const override { return static_cast<bool>(progress_); }
  void PictureChanged(const Rect& changed) override {
    if (progress_) progress_(changed);
  }
  void Planned(int levels) override {
    if (control_ != nullptr) control_->levels = levels;
  }
  void LevelBegun(int level) override {
    if (control_ != nullptr) control_->level = level;
  }
  void Advanced(int permille) override {
    if (control_ != nullptr) control_->permille = permille;
  }
  bool StopRequested() const override {
    return control_ != nullptr && control_->stop.load(std::memory_order_relaxed);
  }

 private:
  const PictureProgress& progress_;
  FillControl* control_;
};

}  // namespace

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
  PictureFiller filler(picture, hole, options, observer);
  if (!filler.Plan(box)) return FillOutcome::NoSourcePatch;
  filled = picture;
  FillRecord fresh;
  if (!filler.Run(filled, fresh)) return FillOutcome::Stopped;
  record = std::move(fresh);
  return FillOutcome::Filled;
}

}  // namespace fillfront
