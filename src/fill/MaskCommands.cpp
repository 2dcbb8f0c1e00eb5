/*
 * Turns a hole given as one byte a pixel into the state that a removal leaves in the workspace,
 * and writes such a hole out as a picture. LoadMask checks, reads and grows a mask before it hands
 * it to ApplyHole, the one function here that changes the workspace, so a mask refused on the way
 * leaves everything as it was. MadeHole gives back the copy that ApplyHole stored.
 */
#include "MaskCommands.h"

#include <algorithm>

#include "FillCommand.h"
#include "analysis/FillFront.h"
#include "grid/OpenCommand.h"
#include "marking/HoleMask.h"
#include "platform/Exceptions.h"
#include "platform/ImageWriters.h"

namespace fillfront {

void ApplyHole(Workspace& ws, std::vector<std::uint8_t> hole) {
  // The source is read first, so a picture that is not a bitmap fails
  // before anything changes.
  const Bitmap& source = ws.Image1.GetCanvas().GetBitmap();
  Canvas& resultCanvas = ws.Image2.GetCanvas();
  Bitmap& result = resultCanvas.GetBitmap();
  RemovedRegion removed;
  removed.holeWidth = std::min(ws.W(), source.Width());
  removed.holeHeight = std::min(ws.H(), source.Height());
  removed.outline = HoleBorder(hole, removed.holeWidth, removed.holeHeight);
  removed.holeBox = HoleBoxOf(hole, removed.holeWidth, removed.holeHeight);
  removed.width = std::max(0, std::min(removed.holeWidth, result.Width()));
  removed.height = std::max(0, std::min(removed.holeHeight, result.Height()));
  removed.painted.assign(static_cast<std::size_t>(removed.width) * removed.height, 0);
  for (int y = 0; y < removed.height; ++y) {
    const TColor* in = source.Row(y);
    TColor* out = result.Row(y);
    // Rows of hole and outline lie holeWidth apart, but rows of painted lie width apart, which is
    // smaller when the result bitmap is narrower; the two offsets must not be mixed.
    const std::size_t at = static_cast<std::size_t>(y) * removed.holeWidth;
    std::uint8_t* painted = removed.painted.data() + static_cast<std::size_t>(y) * removed.width;
    for (int x = 0; x < removed.width; ++x) {
      // The outline is tested first, so a border pixel turns red and stays 0 in painted, which
      // marks just the white pixels.
      if (removed.outline[at + x]) {
        out[x] = kRed;
      } else if (hole[at + x]) {
        out[x] = kWhite;
        painted[x] = 1;
      } else {
        out[x] = in[x];
      }
    }
  }
  // Copied before the move on the next line, which takes the pixels out of hole.
  removed.madeHole = hole;
  removed.hole = std::move(hole);
  resultCanvas.MarkAllChanged();
  ws.removed = std::move(removed);
  ws.filled.reset();
}

void LoadMask(Workspace& ws, const std::string& path, int grow) {
  if (!ws.grid || ws.grid->Width() != ws.W() || ws.grid->Height() != ws.H())
    throw Exception(kNoGridMessage);
  if (grow < 0 || grow > 1000)
    throw Exception("A mask grows by 0 to 1000 pixels, not " + std::to_string(grow));
  const int w = ws.W(), h = ws.H();
  std::vector<std::uint8_t> hole = ReadMaskHole(path, w, h, MaxPicturePixels());
  GrowHole(hole, w, h, grow);
  // Tested after growing but before ApplyHole, so a mask that marks nothing throws with the
  // workspace untouched.
  if (HoleBoxOf(hole, w, h).Empty()) throw Exception(kNothingToFillMessage);
  ApplyHole(ws, std::move(hole));
}

std::optional<std::vector<std::uint8_t>> MadeHole(const Workspace& ws) {
  if (!ws.removed) return std::nullopt;
  return ws.removed->madeHole;
}

void SaveMaskPicture(const std::vector<std::uint8_t>& hole, int width, int height,
                     const std::string& path) {
  // An empty format equals neither value below, so a name of no known format ends in the throw.
  const std::optional<SaveFormat> format = SaveFormatOf(path);
  if (format == SaveFormat::Png) {
    std::vector<std::uint8_t> grey(hole.size());
    std::transform(hole.begin(), hole.end(), grey.begin(),
                   [](std::uint8_t h) { return static_cast<std::uint8_t>(h ? 255 : 0); });
    SavePngGrey(grey, width, height, path);
  } else if (format == SaveFormat::Bmp) {
    Bitmap picture(width, height, kBlack);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (hole[static_cast<std::size_t>(y) * width + x]) picture.Row(y)[x] = kWhite;
    SaveBmp24(picture, path);
  } else {
    throw EFileError("Cannot create file \"" + path +
                     "\". A mask is saved as PNG or BMP: its name must end in .png or .bmp");
  }
}

}  // namespace fillfront
