#include "FillCommand.h"

#include <algorithm>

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
  for (int y = 0; y < hole.height; ++y)
    std::copy_n(removed.hole.data() + static_cast<std::size_t>(y) * removed.holeWidth, hole.width,
                hole.mask.data() + static_cast<std::size_t>(y) * hole.width);
  return hole;
}

std::optional<Bitmap> FilledPicture(Workspace& ws) {
  if (ws.filled) return ws.filled;
  if (!ws.removed) return std::nullopt;
  const RemovedRegion& removed = *ws.removed;
  Bitmap picture = ws.Image1.GetCanvas().GetBitmap();
  for (int y = 0; y < std::min(removed.holeHeight, picture.Height()); ++y) {
    TColor* row = picture.Row(y);
    const std::uint8_t* hole = removed.hole.data() + static_cast<std::size_t>(y) * removed.holeWidth;
    for (int x = 0; x < std::min(removed.holeWidth, picture.Width()); ++x)
      if (hole[x] && row[x] != kRed) row[x] = kWhite;
  }
  return picture;
}

void FillHole(Workspace& ws, Host& host, const FillOptions& options, const FillProgress& progress) {
  if (!ws.grid || ws.grid->Width() != ws.W() || ws.grid->Height() != ws.H()) {
    host.ShowMessage(kNoGridMessage);
    return;
  }
  if (!ws.removed) {
    host.ShowMessage(kNothingRemovedMessage);
    return;
  }
  RemovedRegion& removed = *ws.removed;
  const Bitmap& source = ws.Image1.GetCanvas().GetBitmap();
  if (removed.holeBox.Empty() || removed.holeWidth != source.Width() ||
      removed.holeHeight != source.Height()) {
    host.ShowMessage(kNothingToFillMessage);
    return;
  }
  Canvas& result = ws.Image2.GetCanvas();
  Bitmap& view = result.GetBitmap();
  const int viewW = std::min(view.Width(), source.Width());
  const int viewH = std::min(view.Height(), source.Height());
  Bitmap filled;
  // The result view shows its part of the fill as it goes: only hole
  // pixels, as the filled picture holds them.
  const auto copyToView = [&](Rect r) {
    r.right = std::min(r.right, viewW);
    r.bottom = std::min(r.bottom, viewH);
    if (r.Empty()) return r;
    for (int y = r.top; y < r.bottom; ++y) {
      const std::uint8_t* hole = removed.hole.data() + static_cast<std::size_t>(y) * removed.holeWidth;
      const TColor* in = filled.Row(y);
      TColor* out = view.Row(y);
      for (int x = r.left; x < r.right; ++x)
        if (hole[x]) out[x] = in[x];
    }
    return r;
  };
  const PictureProgress shown = [&](const Rect& changed) {
    const Rect r = copyToView(changed);
    if (!r.Empty()) progress(r);
  };
  FillRecord record;
  const FillOutcome outcome = FillPicture(source, removed.hole, removed.holeBox, filled, record,
                                          options, progress ? shown : PictureProgress{});
  if (outcome == FillOutcome::NoSourcePatch) {
    host.ShowMessage(kNoSourcePatchMessage);
    return;
  }
  copyToView(Rect{0, 0, viewW, viewH});
  result.MarkAllChanged();
  // The hole is known picture now.
  std::fill(removed.painted.begin(), removed.painted.end(), 0);
  for (int y = removed.holeBox.top; y < removed.holeBox.bottom; ++y)
    std::fill_n(removed.hole.data() + static_cast<std::size_t>(y) * removed.holeWidth + removed.holeBox.left,
                removed.holeBox.right - removed.holeBox.left, 0);
  removed.holeBox = Rect{};
  ws.filled = std::move(filled);
  ws.lastFill = std::move(record);
  host.ShowMessage(kFillDoneMessage);
}

}  // namespace fillfront
