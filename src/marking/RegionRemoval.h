#pragma once
#include "grid/Workspace.h"
#include "platform/Canvas.h"

namespace fillfront {

// Copies the working area (w x h) of the source into the result, painting
// white what lies inside the red outline, in two passes:
//
// RowPass, each row left to right, with three states:
//   Outside: a red pixel starts a crossing (OnRun while the run of red
//     continues to the right).
//   At the last pixel of a crossing the scan goes Inside when more red lies
//     further right in the row, else back Outside.
//   Inside: every non-red pixel becomes white; the next red pixel is copied
//     and ends the region at once, so only the first pixel of a far-side run
//     closes it (the rest of that run is scanned as from outside).
//   Every other pixel is a copy; red pixels always stay red.
// ColumnPass, each column top to bottom: white pixels above the column's
//   first red pixel get their source colour back.
//
// Writes land only within the result's bitmap; pixels outside it read as
// neither red nor white.  Cost: linear in w x h (whether red lies ahead is
// known from the row's last red pixel, found once per row).  Returns which
// pixels it painted white (a white picture pixel that was only copied is
// not among them).
RemovedRegion RemoveRegion(const Canvas& source, Canvas& result, int w, int h);

// The "刮除" command on the workspace; it remembers what it painted.
void RemoveRegion(Workspace& ws);

// The "清除畫布" command: both views are filled with their brush over a
// rectangle of the source view's size, each clipped to its own bitmap.  The
// removed region is forgotten.
void ClearCanvases(Workspace& ws);

}  // namespace fillfront
