#pragma once
#include <cstdint>
#include <vector>

#include "EdgeGuide.h"
#include "FillLevel.h"
#include "FillPlan.h"

namespace fillfront {

// Bent edges carried through the hole before the front-driven start.
//
// A patch copied as it is cannot turn an edge: where a curved rim (a
// petal's, a leaf's) crosses the hole, the start pieces it from the
// known rim's patches at their own slopes, and where its fronts meet the
// edge steps (a notch in the petal, a second leaf's edge beside the
// first).  So along each arc that the guide joins across the hole
// (EdgeGuide.h), a band is painted first: at each of the arc's two ends,
// kProfileBack of the level's pixels back in the known part, the colours
// along the normal to the arc (the edge's profile); each band pixel takes
// the two profiles' colours at its offset from the arc, blended by how far
// along the arc it lies.  Each profile is first centred on where its grey
// changes fastest, within kShiftReach of the arc (a soft edge's arcs may
// meet its two sides at different depths of the blur), and the band
// follows that centre from one end to the other.
//
// Only hole pixels within halfWidth of the band's centre line are
// painted, and only known pixels are read: a profile that would read the
// hole within the band leaves its arc out.  The start then fills the rest
// of the hole around the bands (CoarsestStart.h); the bands stay in the
// hole, for the rounds of search and vote to give them the texture of the
// known edge.
inline constexpr double kProfileBack = 3;
inline constexpr int kShiftReach = 2;

// Paints level l's bands (the arcs are in the finest level's pixels,
// 2^l of them to one of level l's); 1 for each pixel painted, over the
// level.  An arc whose pixels another arc painted first keeps those.
std::vector<std::uint8_t> PaintArcBands(FillLevel& level, const std::vector<GuideArc>& arcs, int l,
                                        double halfWidth);

// The plan's coarsest level's bands, by options.arcBandWidth (0: none,
// and an empty result).
std::vector<std::uint8_t> PaintArcBands(FillPlan& plan, const FillOptions& options);

}  // namespace fillfront
