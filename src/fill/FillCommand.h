#pragma once
#include "ExemplarFill.h"
#include "grid/Workspace.h"
#include "platform/Host.h"

namespace fillfront {

inline constexpr const char* kFillDoneMessage = "填補完成";
// No region removal since the last open or clear.
inline constexpr const char* kNothingRemovedMessage = "請先圈選並刮除要填補的區域";
// A removal was made, but nothing of it is left to fill.
inline constexpr const char* kNothingToFillMessage = "沒有需要填補的區域";
inline constexpr const char* kNoSourcePatchMessage = "找不到完整的 9 × 9 來源區塊，無法填補";

// The hole of the workspace: the pixels that the last removal painted white
// plus the exactly red pixels of the result view, over the part of the
// working area that the result view's bitmap holds (row after row,
// width x height).  Nothing when nothing was removed since the last open or
// clear.
struct Hole {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> mask;
  bool Empty() const;
};
std::optional<Hole> HoleOf(Workspace& ws);

// The fill command: fills the hole of the result view and says "填補完成".
// Without a picture ("請先開啟影像檔案"), without a removal, with nothing
// left to fill, or without a 9 x 9 source patch it shows why and changes
// nothing.  A filled hole is known picture from then on.  The fill order
// goes to ws.lastFill.
void FillHole(Workspace& ws, Host& host, const FillOptions& options = {},
              const FillProgress& progress = {});

}  // namespace fillfront
