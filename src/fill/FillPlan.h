#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "EdgeGuide.h"
#include "ExemplarFill.h"
#include "FillLevel.h"
#include "platform/Bitmap.h"

namespace fillfront {

class RowWorkers;

// Where the coarse-to-fine fill works and at how many levels (steps 1 and
// 2 of PictureFill.h): the hole's bounding box grown by the margin and
// clipped to the picture, its corner on the coarsest level's grid, and
// the levels over it.
struct FillPlan {
  Rect holeBox;        // the hole's bounding box in the picture
  int x0 = 0, y0 = 0;  // the area's top-left corner in the picture
  // Finest first: level l has 1 / 2^l of the area's pixels across; pixel
  // (x, y) of it covers the picture's from (x0 + x * 2^l, y0 + y * 2^l).
  std::vector<FillLevel> levels;
  // The arcs the guide joined across the hole (EdgeGuide.h).
  std::vector<GuideArc> arcs;
  // The coarsest level's edges that run into the hole from one side, to
  // carry across it first (EdgeGuide.h's LeadEdges); empty: none.
  EdgeLead lead;
  // The levels the hole's box and depth would have added below the
  // coarsest, left out to keep enough whole patches to copy from
  // (FillOptions::minWholePatchShare).
  int levelsForSources = 0;

  int Coarsest() const { return static_cast<int>(levels.size()) - 1; }
};

// The plan for the hole (picture-sized mask, nonzero = hole) whose
// bounding box is `box`; nothing when no margin and level count give the
// coarsest level a 9 x 9 patch outside the hole.
std::optional<FillPlan> PlanFill(const Bitmap& picture, const std::vector<std::uint8_t>& hole,
                                 const Rect& box, const FillOptions& options);

// The finest level's texture at every level of the plan (TexturePlane.h's
// KnownTexture, CarryTextureDown, TextureBesideLoneEdges on `workers`,
// SpreadTexture), where its coarsest level
// (with the levels left out for its sources) is at least
// options.fineTextureFrom halvings down and both texture
// weights are above 0.  A stage of its own, run once the coarsest level's
// start has been shown: nothing of it is needed before, and a large area
// costs a pass over it.
void PlanTexture(FillPlan& plan, const FillOptions& options, RowWorkers* workers = nullptr);

}  // namespace fillfront
