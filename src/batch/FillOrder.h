#pragma once
#include <string>

#include "grid/Workspace.h"
#include "platform/Bitmap.h"

namespace fillfront::batch {

inline constexpr const char* kNoFillMessage = "No fill to show: fill a hole first";

// The fill order as CSV: the header
// "step,x,y,confidence,data,priority,source_x,source_y,distance,filled",
// then one row per placed patch, step counted from 1; the numbers are
// written as the analysis messages write them (15 significant digits, '.'
// as separator).  Every line ends with "\n".
std::string FillOrderCsv(const FillRecord& record);
// Writes it to path; failures as for the other save commands.
void SaveFillOrderCsv(const FillRecord& record, const std::string& path);

// The result view after `step` placed patches of the fill (0: as the fill
// found it; the number of steps: filled), with the front of that moment, the
// unfilled pixels next to a known one, in red.  After the last step there is
// no front.
Bitmap FillFrame(const FillRecord& record, std::size_t step);

// An animated WebP of the fill: the view before the fill, then the hole
// filling in about 3 seconds, ending on the filled picture, held a little
// longer.  Throws Exception(kNoFillMessage) when no fill was made.
void SaveFillAnimation(const FillRecord& record, const std::string& path);

}  // namespace fillfront::batch
