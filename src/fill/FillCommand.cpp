#include "FillCommand.h"

#include <algorithm>

#include "analysis/FillFront.h"

namespace fillfront {

bool Hole::Empty() const { return std::find(mask.begin(), mask.end(), 1) == mask.end(); }

std::optional<Hole> HoleOf(Workspace& ws) {
  if (!ws.removed) return std::nullopt;
  const Bitmap& result = ws.Image2.GetCanvas().GetBitmap();
  Hole hole;
  hole.width = std::max(0, std::min(ws.W(), result.Width()));
  hole.height = std::max(0, std::min(ws.H(), result.Height()));
  hole.mask.assign(static_cast<std::size_t>(hole.width) * hole.height, 0);
  const RemovedRegion& removed = *ws.removed;
  for (int y = 0; y < hole.height; ++y) {
    const TColor* row = result.Row(y);
    for (int x = 0; x < hole.width; ++x) {
      const bool painted = x < removed.width && y < removed.height &&
                           removed.painted[static_cast<std::size_t>(y) * removed.width + x] != 0;
      hole.mask[static_cast<std::size_t>(y) * hole.width + x] = painted || row[x] == kRed;
    }
  }
  return hole;
}

void FillHole(Workspace& ws, Host& host, const FillOptions& options, const FillProgress& progress) {
  if (!ws.grid || ws.grid->Width() != ws.W() || ws.grid->Height() != ws.H()) {
    host.ShowMessage(kNoGridMessage);
    return;
  }
  const std::optional<Hole> hole = HoleOf(ws);
  if (!hole) {
    host.ShowMessage(kNothingRemovedMessage);
    return;
  }
  if (hole->Empty()) {
    host.ShowMessage(kNothingToFillMessage);
    return;
  }
  Canvas& result = ws.Image2.GetCanvas();
  FillRecord record;
  const FillOutcome outcome = ExemplarFill(result.GetBitmap(), hole->mask, hole->width,
                                           hole->height, *ws.grid, ws.W(), ws.H(), record,
                                           options, progress);
  if (outcome == FillOutcome::NoSourcePatch) {
    host.ShowMessage(kNoSourcePatchMessage);
    return;
  }
  result.MarkAllChanged();
  // The hole is known picture now.
  std::fill(ws.removed->painted.begin(), ws.removed->painted.end(), 0);
  ws.lastFill = std::move(record);
  host.ShowMessage(kFillDoneMessage);
}

}  // namespace fillfront
