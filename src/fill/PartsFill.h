#pragma once
#include <cstdint>
#include <vector>

#include "PictureFill.h"

namespace fillfront {

// A hole in pieces, filled piece by piece.  A mask often marks several
// holes far apart (strokes across a photograph, a few objects to remove):
// filled as one, their common box, nearly the whole picture, would be
// worked on at every level, and a small piece would be a speck at the
// coarsest.  So the hole's connected pieces (8 neighbours) are gathered
// into parts, pieces whose boxes lie within the fill's margin of each other
// (FillOptions::marginShare of the larger side, at least minMargin) in the
// same part, and each part is filled on its own by FillPicture, as if it
// were the only hole, with the rest of the hole still unknown to it: only
// pixels outside the whole hole are read.

// The parts' boxes (right and bottom exclusive), by their top edge, then
// their left; only the hole's pixels within `within` are
// looked at.  One box when the pieces lie together.
std::vector<Rect> HoleParts(const std::vector<std::uint8_t>& hole, int width, int height,
                            const Rect& within, const FillOptions& options);

// FillPicture over the parts: the same arguments and outcomes.  With one
// part it is FillPicture itself.  With more, `record` is the record of the
// part with the most hole pixels; the observer hears each part's levels as
// they are planned and begun, the share done of the whole, and the picture
// as it changes; a stop ends the whole fill; a part without a source patch
// ends it with NoSourcePatch and nothing changed.
FillOutcome FillPictureInParts(const Bitmap& picture, const std::vector<std::uint8_t>& hole,
                               const Rect& within, Bitmap& filled, FillRecord& record,
                               const FillOptions& options, FillObserver& observer);
// The same with a progress function and a control (PictureFill.h).
FillOutcome FillPictureInParts(const Bitmap& picture, const std::vector<std::uint8_t>& hole,
                               const Rect& within, Bitmap& filled, FillRecord& record,
                               const FillOptions& options = {},
                               const PictureProgress& progress = {},
                               FillControl* control = nullptr);

}  // namespace fillfront
