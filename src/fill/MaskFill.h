#pragma once
#include <cstdint>
#include <vector>

#include "ExemplarFill.h"
#include "fillfront/fill.h"
#include "platform/Bitmap.h"

namespace fillfront {

// The library's fill (fillfront/fill.h) on the program's own bitmap: fills
// the hole (width x height of the picture, row after row, nonzero = hole)
// after growing it by settings.grow, and returns the filled picture.  The
// errors are the library's FillError.  FillHoles converts its views and
// calls this; the batch tool's --inpaint calls it on the pictures it reads.
Bitmap FillMaskedPicture(const Bitmap& picture, std::vector<std::uint8_t> hole,
                         const FillSettings& settings = {}, const ProgressCallback& observer = {});
// The same with the fill's own options as a start (the settings' threads
// replace theirs): for the benchmarks that try them.
Bitmap FillMaskedPicture(const Bitmap& picture, std::vector<std::uint8_t> hole,
                         const FillSettings& settings, const ProgressCallback& observer,
                         const FillOptions& base);

}  // namespace fillfront
