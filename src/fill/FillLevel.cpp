/*
 * Builds a level with no hole pixels yet, all black, its fineTexture and guide left empty.
 */
#include "FillLevel.h"

namespace fillfront {

FillLevel::FillLevel(int w, int h)
    : width(w),
      height(h),
      colours(static_cast<std::size_t>(w) * h + kLevelPadding, kBlack),
      texture(static_cast<std::size_t>(w) * h + kLevelPadding, 0),
      hole(static_cast<std::size_t>(w) * h, 0) {}

}  // namespace fillfront
