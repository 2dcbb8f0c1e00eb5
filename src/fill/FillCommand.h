#pragma once
#include "ExemplarFill.h"
#include "PictureFill.h"
#include "grid/Workspace.h"
#include "platform/Host.h"

namespace fillfront {

inline constexpr const char* kFillDoneMessage = "填補完成";
// No region removal since the last open or clear.
inline constexpr const char* kNothingRemovedMessage = "請先圈選並刮除要填補的區域";
// A removal was made, but nothing of it is left to fill.
inline constexpr const char* kNothingToFillMessage = "沒有需要填補的區域";
inline constexpr const char* kNoSourcePatchMessage = "找不到完整的 9 × 9 來源區塊，無法填補";

// The part of the hole that the result view shows: the hole over the whole
// working area (what the last removal painted white or would paint in a
// view as large as the picture, and the outline) cut to the result view's
// bitmap (row after row, width x height).  Nothing when nothing was removed
// since the last open or clear.
struct Hole {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> mask;
  bool Empty() const;
};
std::optional<Hole> HoleOf(Workspace& ws);

// The whole picture (W x H) as the last removal and fill leave it: after a
// fill, the filled picture; after a removal and before a fill, the source
// view's picture with the hole white and the outline red.  Nothing before
// any removal since the last open or clear.
std::optional<Bitmap> FilledPicture(Workspace& ws);
// The source picture with the hole as the removal left it: white, but for
// the red outline (the source's red pixels, or a mask's border).
Bitmap RemovedPicture(const Bitmap& source, const RemovedRegion& removed);

// The fill command in three steps, so that a window can run the middle
// one on a thread of its own and go on painting meanwhile:
// - PrepareFill checks the workspace and says why there is nothing to fill
//   (the messages of FillHole below); otherwise it returns the job.
// - RunFill fills: it reads the source view's picture and the hole and
//   writes only the job, so nothing may change those two while it runs.
//   The progress and the control are FillPicture's (PictureFill.h).
// - FinishFill keeps a filled job's result in the workspace and says so,
//   or says why it could not fill; a stopped job changes nothing.
struct FillJob {
  const Bitmap* source = nullptr;
  RemovedRegion* removed = nullptr;
  Bitmap filled;
  FillRecord record;
  FillOutcome outcome = FillOutcome::Stopped;
};
std::optional<FillJob> PrepareFill(Workspace& ws, Host& host);
void RunFill(FillJob& job, const FillOptions& options = {}, const PictureProgress& progress = {},
             FillControl* control = nullptr);
// The same, heard by `observer` (FillObserver.h).
void RunFill(FillJob& job, const FillOptions& options, FillObserver& observer);
void FinishFill(Workspace& ws, Host& host, FillJob& job);

// Copies the pixels of `from` within r that the hole (holeWidth pixels a
// row, row after row, nonzero = hole) marks into `to`; r must lie in both
// bitmaps and in the hole.
void CopyHolePixels(const Bitmap& from, Bitmap& to, const std::vector<std::uint8_t>& hole,
                    int holeWidth, const Rect& r);

// Copies the hole pixels of `filled` within r (picture coordinates) into
// the result view's bitmap, as far as it reaches; returns the part of r
// that lies in the view.
Rect ShowFilledInView(Workspace& ws, const Bitmap& filled, Rect r);

// The fill command: fills the hole over the whole picture, coarse to fine
// (PictureFill.h), keeps the filled picture in ws.filled, shows its part in
// the result view (only the hole's pixels change there) and says "填補完成".
// Without a picture ("請先開啟影像檔案"), without a removal, with nothing
// left to fill, or without a 9 x 9 source patch it shows why and changes
// nothing.  A filled hole is known picture from then on.  The fill order
// goes to ws.lastFill.
void FillHole(Workspace& ws, Host& host, const FillOptions& options = {},
              const FillProgress& progress = {});

}  // namespace fillfront
