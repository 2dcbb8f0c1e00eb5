/*
 * Takes a fill from the workspace through a job and back again. PrepareFill lends the job pointers
 * to the source bitmap and the removal, RunFill writes the picture and the record into the job,
 * and FinishFill moves both into the workspace. The hole mask ties the steps together: it says
 * which pixels the view takes from the filled picture, and it is zeroed once the fill has been
 * kept. The same mask also yields the picture as it stands between a removal and a fill.
 */
#include "FillCommand.h"

#include <algorithm>

#include "PartsFill.h"
#include "PictureFill.h"
#include "analysis/FillFront.h"

namespace fillfront {

bool Hole::Empty() const { return std::find(mask.begin(), mask.end(), 1) == mask.end(); }

std::optional<Hole> HoleOf(Workspace& ws) {
  if (!ws.removed) return std::nullopt;
  const Bitmap& result = ws.Image2.GetCanvas().GetBitmap();
  const RemovedRegion& removed = *ws.removed;
  Hole hole;
  hole.width = std::max(0, std::min(removed.holeWidth, result.Width()));
  hole.height = std::max(0, std::min(removed.holeHeight, result.Height()));
  hole.mask.assign(static_cast<std::size_t>(hole.width) * hole.height, 0);
  // Copied row by row because the strides may differ: with a removal 300 wide and a view 200 wide,
  // row 2 is read from offset 600 and written at 400.
  for (int y = 0; y < hole.height; ++y)
    std::copy_n(removed.hole.data() + static_cast<std::size_t>(y) * removed.holeWidth, hole.width,
                hole.mask.data() + static_cast<std::size_t>(y) * hole.width);
  return hole;
}

std::optional<Bitmap> FilledPicture(Workspace& ws) {
  // This goes first because ws.removed outlives a fill with its hole zeroed, so RemovedPicture
  // would then give back the bare source.
  if (ws.filled) return ws.filled;
  if (!ws.removed) return std::nullopt;
  return RemovedPicture(ws.Image1.GetCanvas().GetBitmap(), *ws.removed);
}

Bitmap RemovedPicture(const Bitmap& source, const RemovedRegion& removed) {
  Bitmap picture = source;
  for (int y = 0; y < std::min(removed.holeHeight, picture.Height()); ++y) {
    TColor* row = picture.Row(y);
    const std::uint8_t* hole = removed.hole.data() + static_cast<std::size_t>(y) * removed.holeWidth;
    const std::uint8_t* red =
        removed.outline.empty()
            ? nullptr
            : removed.outline.data() + static_cast<std::size_t>(y) * removed.holeWidth;
    for (int x = 0; x < std::min(removed.holeWidth, picture.Width()); ++x) {
      if (!hole[x]) continue;
      // An outline plane, when there is one, alone decides what is red; without it, the source's
      // own red pixels in the hole stand.
      if (red != nullptr)
        row[x] = red[x] ? kRed : kWhite;
      else if (row[x] != kRed)
        row[x] = kWhite;
    }
  }
  return picture;
}

std::optional<FillJob> PrepareFill(Workspace& ws, Host& host) {
  if (!ws.grid || ws.grid->Width() != ws.W() || ws.grid->Height() != ws.H()) {
    host.ShowMessage(kNoGridMessage);
    return std::nullopt;
  }
  if (!ws.removed) {
    host.ShowMessage(kNothingRemovedMessage);
    return std::nullopt;
  }
  RemovedRegion& removed = *ws.removed;
  const Bitmap& source = ws.Image1.GetCanvas().GetBitmap();
  // FinishFill empties holeBox, so a second fill without a new removal ends here. The sizes must
  // match because the mask is indexed by picture coordinates.
  if (removed.holeBox.Empty() || removed.holeWidth != source.Width() ||
      removed.holeHeight != source.Height()) {
    host.ShowMessage(kNothingToFillMessage);
    return std::nullopt;
  }
  // The result view must hold a bitmap to show the fill in (this throws
  // when it holds another kind of picture).
  ws.Image2.GetCanvas().GetBitmap();
  FillJob job;
  job.source = &source;
  job.removed = &removed;
  return job;
}

void RunFill(FillJob& job, const FillOptions& options, const PictureProgress& progress,
             FillControl* control) {
  job.outcome = FillPictureInParts(*job.source, job.removed->hole, job.removed->holeBox,
                                   job.filled, job.record, options, progress, control);
}

void RunFill(FillJob& job, const FillOptions& options, FillObserver& observer) {
  job.outcome = FillPictureInParts(*job.source, job.removed->hole, job.removed->holeBox,
                                   job.filled, job.record, options, observer);
}

// Clips r to the view, the filled picture and the hole mask, so that CopyHolePixels can index all
// three unchecked. An r spanning 0 to 640 over a view 500 wide comes back as 0 to 500.
Rect ShowFilledInView(Workspace& ws, const Bitmap& filled, Rect r) {
  Bitmap& view = ws.Image2.GetCanvas().GetBitmap();
  const RemovedRegion* removed = ws.removed ? &*ws.removed : nullptr;
  if (removed == nullptr) return Rect{};
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min({r.right, view.Width(), filled.Width(), removed->holeWidth});
  r.bottom = std::min({r.bottom, view.Height(), filled.Height(), removed->holeHeight});
  if (r.Empty()) return Rect{};
  // Only hole pixels, as the filled picture holds them.
  CopyHolePixels(filled, view, removed->hole, removed->holeWidth, r);
  return r;
}

void CopyHolePixels(const Bitmap& from, Bitmap& to, const std::vector<std::uint8_t>& hole,
                    int holeWidth, const Rect& r) {
  for (int y = r.top; y < r.bottom; ++y) {
    const std::uint8_t* gone = hole.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(holeWidth);
    const TColor* in = from.Row(y);
    TColor* out = to.Row(y);
    for (int x = r.left; x < r.right; ++x)
      if (gone[x]) out[x] = in[x];
  }
}

void FinishFill(Workspace& ws, Host& host, FillJob& job) {
  // Stopped is also a new job's outcome, so a job that was never run leaves the workspace alone
  // too.
  if (job.outcome == FillOutcome::Stopped) return;
  if (job.outcome == FillOutcome::NoSourcePatch) {
    host.ShowMessage(kNoSourcePatchMessage);
    return;
  }
  RemovedRegion& removed = *job.removed;
  Canvas& result = ws.Image2.GetCanvas();
  // Must come before the mask is cleared below, since only pixels still marked as hole are copied.
  ShowFilledInView(ws, job.filled, Rect{0, 0, job.filled.Width(), job.filled.Height()});
  result.MarkAllChanged();
  // The hole is known picture now.
  std::fill(removed.painted.begin(), removed.painted.end(), 0);
  // Clearing the box alone is enough only as long as holeBox encloses every marked pixel.
  for (int y = removed.holeBox.top; y < removed.holeBox.bottom; ++y)
    std::fill_n(removed.hole.data() + static_cast<std::size_t>(y) * removed.holeWidth + removed.holeBox.left,
                removed.holeBox.right - removed.holeBox.left, 0);
  removed.holeBox = Rect{};
  // The job gives up its picture and record here, so nothing may read them from it afterwards.
  ws.filled = std::move(job.filled);
  ws.lastFill = std::move(job.record);
  host.ShowMessage(kFillDoneMessage);
}

namespace {

// Hears a fill for the result view: the view shows its part of the filled
// picture as the fill goes, and each change within it is reported.
class ViewObserver : public FillObserver {
 public:
  ViewObserver(Workspace& ws, const FillJob& job, const FillProgress& progress)
      : ws_(ws), job_(job), progress_(progress) {}
  // Without a progress callback the view stays as it was until FinishFill copies the finished
  // hole.
  bool WatchesPicture() const override { return static_cast<bool>(progress_); }
  void PictureChanged(const Rect& changed) override {
    if (!progress_) return;
    const Rect r = ShowFilledInView(ws_, job_.filled, changed);
    if (!r.Empty()) progress_(r);
  }

 private:
  Workspace& ws_;
  const FillJob& job_;
  const FillProgress& progress_;
};

}  // namespace

void FillHole(Workspace& ws, Host& host, const FillOptions& options, const FillProgress& progress) {
  std::optional<FillJob> job = PrepareFill(ws, host);
  if (!job) return;
  // The observer keeps references to the job and the callback, so both must outlive the run. It
  // leaves StopRequested at false, so this path never asks the fill to stop.
  ViewObserver shown(ws, *job, progress);
  RunFill(*job, options, shown);
  FinishFill(ws, host, *job);
}

}  // namespace fillfront
