#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "EdgeGuide.h"
#include "ExemplarFill.h"
#include "FillLevel.h"
#include "OffsetField.h"
#include "StageReport.h"
#include "grid/Workspace.h"

namespace fillfront {

// The start of the coarse-to-fine fill (step 3 of PictureFill.h): the
// coarsest level's hole filled front by front (ExemplarFill.h), with a
// grid of its own.  Its hole pixels take the fill's colours, each placed
// patch shown as it comes (StageReport::Placed).
//
// The pixels of `painted` (1 each over the level; empty: none) already
// hold the bands along the bent edges that cross the hole (ArcBand.h):
// the front-driven fill takes them as known, around which it fills the
// rest; they stay in the level's hole for the rounds that follow, and
// have no offset in the field.
//
// The edges of `lead` (empty: none) are carried across the hole first
// (ExemplarGuide::lead).
//
// Returns the offset field of the fill: for each filled pixel, the offset
// of the source patch that its patch was copied from, for the search that
// follows to start from.  `record` gets the fill order (steps, filledAt,
// before and after), a side output that nothing after the start reads.
// Nothing when asked to stop; `record` then holds a fill part-way.
std::optional<OffsetField> StartCoarsest(FillLevel& top, const std::vector<std::uint8_t>& painted,
                                         const EdgeLead& lead,
                                         const FillOptions& options, FillRecord& record,
                                         StageReport& report);

}  // namespace fillfront
