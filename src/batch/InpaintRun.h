#pragma once
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace fillfront::batch {

// fillfront-batch --inpaint: pictures and masks from files straight to the
// fill, without a trace or a per-pixel grid.
struct InpaintOptions {
  int grow = 0;                 // pixels the hole grows by, 0 to 1000
  int jpegQuality = 95;         // for JPEG output, 1 to 100
  unsigned workers = 0;         // pictures filled at once in a folder; 0: one per core
  bool showProgress = false;    // a progress line on err (a terminal)
};

// The mask that goes with a picture named `name` in the mask folder: the
// file of the same name, or else one of the same name before its ending
// with a picture ending (".png" first).  Nothing when there is none.
std::optional<std::string> MaskFor(const std::string& maskFolder, const std::string& name);

// The name a filled picture gets in the output folder: the picture's own,
// or where its ending names a format that is not written (WebP), the same
// with ".png".
std::string OutputNameFor(const std::string& name);

// Fills one picture: PICTURE MASK OUT, or every picture of a folder when
// PICTURE is one: then MASK and OUT are folders too (OUT is made when
// missing).  Each picture that fails is reported on err in a line that
// names it; the others are filled.  Returns 0 when all were filled, 1 when
// any failed, 2 for arguments that cannot work (a folder beside a file).
int RunInpaint(const std::string& picture, const std::string& mask, const std::string& out,
               const InpaintOptions& options, std::ostream& err);

}  // namespace fillfront::batch
