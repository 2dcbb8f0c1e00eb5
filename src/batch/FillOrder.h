#pragma once
#include <string>

#include "grid/Workspace.h"
#include "platform/Bitmap.h"

namespace fillfront::batch {

inline constexpr const char* kNoFillMessage = "No fill to show: fill a hole first";

// The fill order as CSV: the header
// "step,x,y,confidence,data,priority,source_x,source_y,distance,filled",
// then one row per patch placed at the coarsest level, step counted from 1;
// the numbers are written as the analysis messages write them (15
// significant digits, '.' as separator).  The positions are the picture's:
// the pixel at the top-left corner of the coarsest level's pixel (the same
// pixel where the fill had one level); `filled` counts coarsest-level
// pixels.  Every line ends with "\n".
std::string FillOrderCsv(const FillRecord& record);
// Writes it to path; failures as for the other save commands.
void SaveFillOrderCsv(const FillRecord& record, const std::string& path);

// The coarsest level after `step` placed patches of the fill (0: as the
// fill found it; the number of steps: filled), with the front of that
// moment, the unfilled pixels next to a known one, in red.  After the last
// step there is no front.
Bitmap FillFrame(const FillRecord& record, std::size_t step);

// Frames of the animation are no wider than this.
inline constexpr int kAnimationMaxWidth = 1024;

// A level of the fill (the coarsest level's frames, or one of
// record.levels) shown over the area the fill worked on, at the
// animation's size: the area's, scaled down to kAnimationMaxWidth pixels
// wide where it is wider.  Each pixel shows the level's pixel over it.
Bitmap ShownAtAnimationSize(const FillRecord& record, const Bitmap& level);

// An animated WebP of the fill, cropped to the area it worked on around the
// hole: the hole, the coarsest level filling in about 3 seconds, then each
// finer level sharpening it, ending on the filled picture, held a little
// longer.  Throws Exception(kNoFillMessage) when no fill was made.
void SaveFillAnimation(const FillRecord& record, const std::string& path);

}  // namespace fillfront::batch
