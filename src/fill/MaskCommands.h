#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "grid/Workspace.h"

namespace fillfront {

// A hole given as a mask rather than drawn and removed.

// Makes `hole` (the working area's W x H pixels, row after row, 1 = hole)
// what a removal leaves: the result view gets the source view's picture
// with the hole's border red and its inside white, the removed region
// becomes the hole (its border as the outline), and the last fill's picture
// is forgotten.  The source view is not changed.  Any number of separate
// holes, touching the picture's edge or not.
void ApplyHole(Workspace& ws, std::vector<std::uint8_t> hole);

// The "mask" command: reads a mask picture (PNG, JPEG, WebP or BMP, by
// content; see HoleFromMaskPicture for which pixels are hole) of the
// picture's size, grows its hole by `grow` pixels (0 to 1000) and applies
// it.  Without a picture, with a file that cannot be read, a mask of
// another size (the message gives both sizes) or one that marks nothing
// (the fill's "沒有需要填補的區域"), it throws and changes nothing.
void LoadMask(Workspace& ws, const std::string& path, int grow);

// The hole as the last removal or mask made it (W x H, 1 = hole), also
// after a fill; nothing since an open or a clear.
std::optional<std::vector<std::uint8_t>> MadeHole(const Workspace& ws);

// Writes a hole (W x H, 1 = hole) as a black and white picture, white the
// hole: an 8-bit grey PNG for ".png", a 24-bit BMP for ".bmp" (in any case
// of letters); any other name is refused.
void SaveMaskPicture(const std::vector<std::uint8_t>& hole, int width, int height,
                     const std::string& path);

}  // namespace fillfront
