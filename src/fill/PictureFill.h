#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "ExemplarFill.h"
#include "FillObserver.h"
#include "grid/Workspace.h"
#include "platform/Bitmap.h"

namespace fillfront {

// The hole of a picture filled coarse to fine, at the picture's own
// resolution, over the hole and some context around it rather than the
// whole picture:
//
// 1. Area: the hole's bounding box grown on every side by a margin
//    (FillOptions::marginShare of its larger side, at least minMargin),
//    clipped to the picture.
// 2. Levels (Pyramid.h): the area at the picture's resolution, then halved
//    until the hole's larger side is at most coarsestHoleSide (and at
//    least once where it is above finestExemplarSide), but no further
//    than the hole stays minCoarsestDepth deep and minWholePatchShare of
//    the known pixels lie in a whole 9 x 9 patch; a coarser
//    pixel is in the hole when any pixel it covers is.  The levels' pixels
//    lie on the picture's grid (the area's corner is moved to a multiple of
//    the coarsest level's scale), and every level keeps at least two 9 x 9
//    patches across (levels beyond are dropped).  Should the coarsest level
//    hold no 9 x 9 patch outside its hole, the margin doubles (up to the
//    whole picture), then levels are dropped.  Straight edges that run
//    into the hole on one side and out on the other, and edges that bend
//    across it (EdgeGuide.h), are drawn into every level's guide plane, which the patch distance
//    weighs with the colours; edges too soft to be found at the
//    picture's resolution are looked for at a coarsest level of a
//    quarter of it or less too, where the hole there is deep enough
//    (FillOptions::softEdgeDepth), and drawn into that level alone.  Every level's texture feature
//    (TexturePlane.h) is the finest level's, carried down, so that a
//    grain too fine for a coarse level still tells a sharp region from a
//    blurred one there; the coarsest level's hole starts with the feature
//    of its surroundings, spread in (less a lone step edge's, which is
//    given back to the whole hole evenly: spread, it made a plume that
//    drew a ghost of the edge into a large hole's middle).
// 3. Along each edge that bends across the hole, a band is painted into
//    the coarsest level's hole first, from the edge's colours across it
//    where it runs in and where it comes out (ArcBand.h,
//    FillOptions::arcBandWidth).  The coarsest level is then filled
//    around the bands by the front-driven exemplar fill
//    (ExemplarFill.h: the front, C(p), D(p), the priority order), its
//    search weighing the level's guide plane at each target patch's
//    hole pixels too (ExemplarGuide, FillOptions::startGuideGain), and
//    how busy the picture is at its known pixels (TexturePlane.h's
//    KnownBusyness, FillOptions::startTextureGain), and which way the
//    picture's streaks run (StreakField.h, FillOptions::startStreakGain):
//    of sources alike by colour it takes the one along the streak
//    through the target, out to the level's border where the streak is
//    sure.  Its square doubles once more where a quadrant of it around
//    the target holds no whole patch (FillOptions::startEveryQuadrant):
//    deep in a large hole the first square that holds one holds a few
//    in a corner, and where the fronts met they copied patches that
//    matched neither side.  A patch
//    search (PatchSearch.h) then finds each of its hole patches' nearest
//    source in the filled level, starting from the offsets the exemplar
//    fill copied from; with refineCoarsest, rounds of search and vote
//    (step 4) smooth the seams between the placed patches.
// 4. Each finer level starts from the coarser one: every hole pixel takes
//    the colour of the coarser pixel over it, and every hole patch the
//    coarser patch's source, doubled.  Then rounds of search (propagation
//    and random search, by colour and texture feature: TexturePlane.h)
//    and vote (PatchVote.h: every hole pixel becomes the weighted mean of
//    what the patches over it say) until the estimate settles or
//    refineRounds are done.  At the finest level, with nearestAtFinest, one more search and
//    a vote that takes each pixel from its nearest patch alone, resolved
//    in the gradient domain (PatchVote.h's ResolveMelded) so that where
//    two patches from different places meet no seam is left.
//    At every level but the finest the search also tries, for each hole
//    patch, the offsets by which the known picture repeats itself, found
//    at the coarsest level (RepeatOffsets.h).
// 5. The finest level's hole pixels go into the filled picture.
//
// The steps are stages, each in a file of its own, that hand an offset
// field (OffsetField.h: per pixel of a level, the offset of its patch's
// source) from one to the next:
//
//   plan (FillPlan.h: steps 1 and 2, and the guide)
//   -> start (CoarsestStart.h: the front-driven fill of the coarsest level;
//      the fill record is its side output)
//   -> the finest texture at every level (FillPlan.h's PlanTexture)
//   -> per level, coarse to fine (LevelRefine.h): carry up -> search
//      (PatchSearch.h, with the patch distance of PatchDistance.h over the
//      level's planes, and the repeat offsets handed on with the field)
//      -> vote (PatchVote.h: accumulate, then resolve; melded at the end)
//   -> finish: the finest level's hole pixels into the filled picture.
//
// One observer (FillObserver.h) hears every stage: what the picture shows,
// the level, the share done, and whether to stop.
//
// Only pixels outside the hole are read: the same picture with anything
// under the hole gives the same bytes.  No pixel outside the hole is
// written.  Any number of threads gives the same bytes.

// Called when the filled picture has changed within `changed` (picture
// coordinates, right and bottom exclusive): it then holds the fill's
// current estimate there (a coarser level's, until the finest is done).
using PictureProgress = std::function<void(const Rect& changed)>;

// Shared between a running fill and whoever watches it, possibly from
// another thread: how far the fill has come, and a request to stop it.
// The fill looks at `stop` after each patch it places at the coarsest
// level and between the steps of every finer level's rounds; once it sees
// it, it ends with FillOutcome::Stopped: `record` is left as it was, and
// `filled` holds no more than an estimate for the caller to throw away.
struct FillControl {
  std::atomic<bool> stop{false};
  // The level being worked on, 1 for the coarsest, of `levels`; 0 before
  // the levels are planned.
  std::atomic<int> level{0};
  std::atomic<int> levels{0};
  // The share of the whole fill done, in thousandths: an estimate that
  // weighs each level by its hole pixels and rounds.
  std::atomic<int> permille{0};
};

// Fills the hole (picture-sized mask, row after row, nonzero = hole) of
// `picture`.  `filled` becomes the picture with the hole filled; `record`
// the coarsest level's fill order and each level's result.  With
// NoSourcePatch nothing is changed; with Stopped see FillControl.  An empty
// hole is filled at once.
FillOutcome FillPicture(const Bitmap& picture, const std::vector<std::uint8_t>& hole,
                        Bitmap& filled, FillRecord& record, const FillOptions& options = {},
                        const PictureProgress& progress = {}, FillControl* control = nullptr);
// The same, where `within` is known to hold every hole pixel: only that
// part of the mask is searched for the hole, so that the cost follows the
// hole rather than the picture.  The result is the same as above.
FillOutcome FillPicture(const Bitmap& picture, const std::vector<std::uint8_t>& hole,
                        const Rect& within, Bitmap& filled, FillRecord& record,
                        const FillOptions& options = {}, const PictureProgress& progress = {},
                        FillControl* control = nullptr);
// The observer that reports to a progress function and a control, as the
// overloads above do.
class ControlObserver : public FillObserver {
 public:
  ControlObserver(const PictureProgress& progress, FillControl* control)
      : progress_(progress), control_(control) {}
  bool WatchesPicture() const override;
  void PictureChanged(const Rect& changed) override;
  void Planned(int levels) override;
  void LevelBegun(int level) override;
  void Advanced(int permille) override;
  bool StopRequested() const override;

 private:
  const PictureProgress& progress_;
  FillControl* control_;
};

// The same, heard by `observer` (FillObserver.h): the progress above is
// its PictureChanged, the control's level and share its LevelBegun and
// Advanced, the control's stop its StopRequested.
FillOutcome FillPicture(const Bitmap& picture, const std::vector<std::uint8_t>& hole,
                        const Rect& within, Bitmap& filled, FillRecord& record,
                        const FillOptions& options, FillObserver& observer);

}  // namespace fillfront
