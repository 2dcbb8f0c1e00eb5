#pragma once
#include <optional>

#include "grid/Workspace.h"
#include "platform/Canvas.h"
#include "platform/Host.h"

namespace fillfront {

// Texts of the ends that the walk itself decides.
inline constexpr const char* kNoGridMessage = "請先開啟影像檔案";
inline constexpr const char* kNoOutlineMessage = "找不到紅色的輪廓";
inline constexpr const char* kDoneMessage = "偵測完成";
// Followed by "x,y" of the pixel where the walk stopped.
inline constexpr const char* kNotClosedMessage = "輪廓沒有封閉，偵測停在 ";
inline constexpr const char* kLoopMessage = "輪廓自成迴圈，無法回到起點，偵測停在 ";

// Sets every cell of the working area (w x h) from the result view: 0 where
// the pixel is exactly red or exactly white, 1 elsewhere (outside the
// result's bitmap too).
void BuildConfidenceMap(const Canvas& result, Grid& grid, int w, int h);

// The first red pixel of the working area, rows top to bottom, each left to
// right; nothing when there is none.
std::optional<Point> FindStartPoint(const Canvas& result, int w, int h);

// The mean confidence of the 9 x 9 patch centred on (x, y): a 32-bit float
// sum, rounded after every addition, of the cells inside the working area
// (cells outside it add nothing), times 1/81 at extended precision.  The
// caller stores the result as a 32-bit float, which for k cells at 1 among
// 81 is exactly the float nearest k/81.
long double PatchConfidence(const Grid& grid, int w, int h, int x, int y);

// The walk along the fill front, with the points it starts from.
struct WalkState {
  Point StartPoint;
  Point CurrentPoint;
  Point PreviousPoint{0, 0};
  Point EarlierPoint{0, 0};
  Point MaxPoint;
  int StepState = 0;  // moves made so far, counted up to 2
};

// One neighbour search around CurrentPoint: the eight neighbours clockwise
// from straight above; the first red one inside the working area that the
// rule of StepState accepts is taken (state 0 and 1: not PreviousPoint;
// state 2: neither PreviousPoint nor EarlierPoint).  Returns whether a
// neighbour was accepted; when none is, nothing changes.
bool FindNextFrontPixel(WalkState& s, const Canvas& result, int w, int h);

// Walks from StartPoint: for each front pixel, stores its patch confidence,
// reports "cp = " and "max_cp = (x y)", steps on; ends with "偵測完成" when
// back at the start.  Ends early, with one message, at the far end of an
// outline that is not closed, and as soon as the walk repeats a state, which
// means it loops without the start.  Every step is recorded in `steps`.
void TraceFillFront(WalkState& s, const Canvas& result, Grid& grid, int w, int h, Host& host,
                    char decimalSeparator, std::vector<FrontStep>& steps);

// The "運算邊際" command on the workspace.
void AnalyseFillFront(Workspace& ws, Host& host);

}  // namespace fillfront
