#pragma once
#include <optional>

#include "ExemplarFill.h"
#include "FillLevel.h"
#include "OffsetField.h"
#include "PatchSearch.h"
#include "RowWorkers.h"
#include "StageReport.h"

namespace fillfront {

// The stages of one level of the coarse-to-fine fill (steps 3 and 4 of
// PictureFill.h), each from the offset field handed to it to the level's
// own:
//
//   carry up (finer levels: Pyramid.h's CarryUp, and the texture of the
//   known pixels) -> search (PatchSearch.h, seeded from the field handed
//   over) -> rounds of vote (PatchVote.h: accumulate, then resolve) and
//   search until the estimate settles -> the level's offset field.
//
// Level l is 0 for the finest.  Each returns nothing when asked to stop.

// What every level's stages share.
struct LevelContext {
  const FillOptions& options;
  RowWorkers& workers;
  StageReport& report;
  // The start carried bent edges through the hole (ArcBand.h).
  bool bentEdges = false;
};

// The coarsest level after its start: the texture of all its pixels, a
// search from the start's offsets, and with refineCoarsest the rounds.
std::optional<OffsetField> RefineCoarsest(FillLevel& top, int l, const OffsetField& start,
                                          const LevelContext& context);

// A finer level: carried up from `coarse`, searched from the coarser
// field doubled, then the rounds (at the finest with nearestAtFinest, a
// last search and a vote by the nearest patch).
std::optional<OffsetField> RefineFiner(const FillLevel& coarse, const OffsetField& coarser,
                                       FillLevel& level, int l, const LevelContext& context);

}  // namespace fillfront
