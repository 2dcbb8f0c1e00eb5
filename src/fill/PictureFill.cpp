#include "PictureFill.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <stdexcept>

#include "PatchSearch.h"
#include "PatchVote.h"
#include "Pyramid.h"
#include "RowWorkers.h"
#include "grid/Grid.h"

namespace fillfront {

namespace {

constexpr int kExemplarSide = 2 * kFillPatchRadius + 1;
constexpr std::uint64_t kSeed = 0x66696C6C66726F6Eull;
// What the front-driven fill costs per hole pixel of the coarsest level, in
// rounds of search and vote over it: for the share of the work done.
constexpr double kExemplarPasses = 4;

// How deep the hole reaches into the picture: the largest distance
// (chessboard) of a hole pixel within `box` to the nearest known pixel or
// the box's edge, in two passes over the box.
int HoleDepth(const std::vector<std::uint8_t>& hole, int W, const Rect& box) {
  const int w = box.right - box.left, h = box.bottom - box.top;
  if (w <= 0 || h <= 0) return 0;
  std::vector<int> d(static_cast<std::size_t>(w) * h);
  auto at = [&](int x, int y) -> int& { return d[static_cast<std::size_t>(y) * w + x]; };
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = hole.data() + static_cast<std::size_t>(box.top + y) * W + box.left;
    for (int x = 0; x < w; ++x) {
      if (!row[x]) {
        at(x, y) = 0;
        continue;
      }
      int v = std::min(x, y) + 1;
      if (x > 0) v = std::min(v, at(x - 1, y) + 1);
      if (y > 0) {
        v = std::min(v, at(x, y - 1) + 1);
        if (x > 0) v = std::min(v, at(x - 1, y - 1) + 1);
        if (x + 1 < w) v = std::min(v, at(x + 1, y - 1) + 1);
      }
      at(x, y) = v;
    }
  }
  int deepest = 0;
  for (int y = h - 1; y >= 0; --y)
    for (int x = w - 1; x >= 0; --x) {
      int& v = at(x, y);
      if (v == 0) continue;
      v = std::min(v, std::min(w - x, h - y));
      if (x + 1 < w) v = std::min(v, at(x + 1, y) + 1);
      if (y + 1 < h) {
        v = std::min(v, at(x, y + 1) + 1);
        if (x + 1 < w) v = std::min(v, at(x + 1, y + 1) + 1);
        if (x > 0) v = std::min(v, at(x - 1, y + 1) + 1);
      }
      deepest = std::max(deepest, v);
    }
  return deepest;
}

Bitmap ToBitmap(const FillLevel& level) {
  Bitmap b(level.width, level.height);
  for (int y = 0; y < level.height; ++y) {
    const TColor* in = level.Row(y);
    TColor* out = b.Row(y);
    for (int x = 0; x < level.width; ++x) out[x] = ColourOnly(in[x]);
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
                const FillOptions& options, const PictureProgress& progress,
                FillControl* control)
      : picture_(picture),
        hole_(hole),
        options_(options),
        progress_(progress),
        control_(control),
        workers_(options.refineThreads) {}

  // Thrown where the fill sees a request to stop.
  struct Stopped {};

  // Finds the area and the levels; false when no level count and margin
  // give the coarsest level a source patch.
  bool Plan(const Rect& box);
  const Rect& HoleBox() const { return holeBox_; }
  void Run(Bitmap& filled, FillRecord& record);

 private:
  void BuildLevels(const Area& area, int coarsest);
  // Rounds of search and vote over level l (0: the finest) until its
  // estimate settles.
  void Refine(FillLevel& level, PatchSearch& search, int l);
  // Writes `level`'s estimate of the hole pixels within the picture's
  // rectangle `r` into the filled picture and reports it.
  void Show(const FillLevel& level, int scale, Rect r);

  const std::atomic<bool>* StopFlag() const { return control_ != nullptr ? &control_->stop : nullptr; }
  // Throws Stopped once the caller has asked the fill to stop.
  void CheckStop() const {
    if (control_ != nullptr && control_->stop.load(std::memory_order_relaxed)) throw Stopped{};
  }
  // Work to come and done, in hole pixels times passes over them, for the
  // share that the control reports.
  void PlanWork();
  void StartLevel(int l);
  void Advance(double units);

  const Bitmap& picture_;
  const std::vector<std::uint8_t>& hole_;
  const FillOptions& options_;
  const PictureProgress& progress_;
  FillControl* control_;
  std::vector<double> refineWork_;  // the rounds of each level, finest first
  double totalWork_ = 0;
  double doneWork_ = 0;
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
  const int lowest = sideAt(0) > options_.finestExemplarSide ? 1 : 0;
  int coarsest = lowest;
  while (coarsest < 16 && sideAt(coarsest) > options_.coarsestHoleSide) ++coarsest;
  // A thin hole (strokes across the picture) would vanish at a level
  // chosen by its box alone: no level coarser than keeps it minDepth deep.
  if (options_.minCoarsestDepth > 0 && coarsest > lowest) {
    const int depth = HoleDepth(hole_, W, box);
    while (coarsest > lowest && (depth >> coarsest) < options_.minCoarsestDepth) --coarsest;
  }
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
  if (!progress_) return;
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
      if (hole[x]) out[x] = ColourOnly(in[(x - area_.x0) / scale]);
  }
  progress_(r);
}

void PictureFiller::Refine(FillLevel& level, PatchSearch& search, int l) {
  const int rounds = std::max(1, options_.refineRounds);
  const std::uint64_t seed = kSeed + 100 * static_cast<std::uint64_t>(l + 1);
  VoteOptions vote;
  vote.scaleShare = options_.voteShare;
  const bool nearest = l == 0 && options_.nearestAtFinest;
  const double pass = refineWork_[static_cast<std::size_t>(l)] / (rounds + (nearest ? 1 : 0) + 1);
  for (int round = 0; round < rounds; ++round) {
    CheckStop();
    search.Improve(options_.searchPasses, seed + 1 + round, workers_, StopFlag());
    CheckStop();
    const double change = Vote(level, search, vote, workers_);
    search.Refresh(workers_);
    Show(level, 1 << l, holeBox_);
    Advance(pass);
    if (change < options_.settleChange) break;
  }
  if (nearest) {
    // The settled estimate, without the blur of averaging: each pixel from
    // its nearest patch.
    CheckStop();
    search.Improve(options_.searchPasses, seed + 99, workers_, StopFlag());
    CheckStop();
    vote.kind = VoteKind::Nearest;
    Vote(level, search, vote, workers_);
    Show(level, 1, holeBox_);
  }
}

void PictureFiller::PlanWork() {
  // A round of search and vote costs about as much for each hole pixel of
  // its level, and so does the start of a level (carrying up, the first
  // search); the front-driven fill of the coarsest level costs some rounds'
  // worth per pixel.
  const int rounds = std::max(1, options_.refineRounds);
  const int coarsest = static_cast<int>(levels_.size()) - 1;
  refineWork_.assign(levels_.size(), 0);
  totalWork_ = 0;
  for (int l = 0; l <= coarsest; ++l) {
    const FillLevel& level = levels_[static_cast<std::size_t>(l)];
    const double holes =
        static_cast<double>(std::count(level.hole.begin(), level.hole.end(), std::uint8_t{1}));
    if (l == coarsest) totalWork_ += holes * kExemplarPasses;
    if (l < coarsest || options_.refineCoarsest)
      refineWork_[static_cast<std::size_t>(l)] =
          holes * (rounds + 1 + (l == 0 && options_.nearestAtFinest ? 1 : 0));
    totalWork_ += refineWork_[static_cast<std::size_t>(l)];
  }
  doneWork_ = 0;
  if (control_ != nullptr) {
    control_->levels = coarsest + 1;
    control_->permille = 0;
  }
}

void PictureFiller::StartLevel(int l) {
  // The levels before this one are done, however few rounds they took.
  doneWork_ = 0;
  for (std::size_t i = static_cast<std::size_t>(l) + 1; i < refineWork_.size(); ++i)
    doneWork_ += refineWork_[i];
  if (!refineWork_.empty() && static_cast<std::size_t>(l) + 1 < refineWork_.size())
    doneWork_ += totalWork_ - std::accumulate(refineWork_.begin(), refineWork_.end(), 0.0);
  Advance(0);
  if (control_ != nullptr) control_->level = static_cast<int>(refineWork_.size()) - l;
}

void PictureFiller::Advance(double units) {
  doneWork_ += units;
  if (control_ != nullptr && totalWork_ > 0)
    control_->permille = static_cast<int>(std::min(1000.0, 1000.0 * doneWork_ / totalWork_));
}

void PictureFiller::Run(Bitmap& filled, FillRecord& record) {
  filled_ = &filled;
  const int coarsest = static_cast<int>(levels_.size()) - 1;
  const int scale = 1 << coarsest;
  PlanWork();
  StartLevel(coarsest);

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
  const FillProgress stepShown = [&](const Rect& c) {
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
    Advance(static_cast<double>(fresh) * kExemplarPasses);
    CheckStop();
  };
  const FillOutcome outcome =
      ExemplarFill(coarse, top.hole, top.width, top.height, *grid, top.width, top.height, record,
                   exemplar, progress_ || control_ != nullptr ? stepShown : FillProgress{});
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
      const FillStep& placed = record.steps[static_cast<std::size_t>(step) - 1];
      offsets[i] = Point{placed.sourceX - placed.x, placed.sourceY - placed.y};
    }
    CheckStop();
    coarser->SeedWith(offsets, kSeed);
    coarser->Refresh(workers_);
    coarser->Improve(options_.coarsestPasses, kSeed + 1, workers_, StopFlag());
    CheckStop();
    if (options_.refineCoarsest) {
      Refine(top, *coarser, coarsest);
      record.levels.front() = ToBitmap(top);
    }
  }
  for (int l = coarsest - 1; l >= 0; --l) {
    StartLevel(l);
    CheckStop();
    FillLevel& level = levels_[static_cast<std::size_t>(l)];
    CarryUp(levels_[static_cast<std::size_t>(l) + 1], level);
    SetTexture(level, wholeLevel(level), options_.textureGain, true);
    auto search = std::make_unique<PatchSearch>(level, radius);
    search->SeedFrom(*coarser, kSeed + 100 * static_cast<std::uint64_t>(l));
    search->Refresh(workers_);
    Refine(level, *search, l);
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
      if (hole[x]) out[x] = ColourOnly(in[x]);
  }
  if (control_ != nullptr) control_->permille = 1000;
  if (progress_) progress_(holeBox_);
}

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
  PictureFiller filler(picture, hole, options, progress, control);
  if (!filler.Plan(box)) return FillOutcome::NoSourcePatch;
  filled = picture;
  FillRecord fresh;
  try {
    filler.Run(filled, fresh);
  } catch (const PictureFiller::Stopped&) {
    return FillOutcome::Stopped;
  }
  record = std::move(fresh);
  return FillOutcome::Filled;
}

}  // namespace fillfront
