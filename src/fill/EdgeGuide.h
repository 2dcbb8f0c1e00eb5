#pragma once
#include <cstdint>
#include <vector>

#include "FillLevel.h"

namespace fillfront {

// Straight edges and thin lines that cross the hole, found in the known
// pixels on both sides of it, and drawn as a guide plane into every level
// so that the patch distance (PatchDistance.h) carries them through: a
// line a pixel or two wide vanishes at a coarse level, and at the finest
// level a patch in the middle of a wide hole cannot see where it should
// run.
//
// Finding them, at the finest level (the picture's resolution):
// 1. Known pixels within kGuideBand pixels of the hole whose 3 x 3 is
//    known take the Sobel gradient of their grey; those of magnitude at
//    least minStrength whose gradients around them (5 x 5, known pixels
//    only) agree in direction (coherence at least minCoherence) vote for
//    the straight line through them along the edge, by the direction of
//    their gradient (so the two edges of a thin line are two lines, and
//    an edge whose brighter side swaps over is none) and its distance
//    from the level's corner, weighted by their magnitude.
// 2. The strongest lines, each refitted to the pixels that voted for it,
//    are kept where those pixels lie on both sides of a run of hole
//    pixels along the line, at least minSupport on each.
// 3. Where patternLines or more of them share a direction (and the side
//    that is brighter), they are taken for a pattern's edges and dropped:
//    the repeat offsets keep a pattern in step, and a guide on some of its
//    edges would tip the others out of it.  (A road's parallel markings
//    are dropped too.)  A soft edge is found as several lines a pixel or
//    two apart, so the lines are counted by the edges they lie on as well:
//    fewer than patternLines edges, three or more of them and no three
//    evenly spaced, are a rail's or planks' edges, and each edge keeps its
//    strongest line.
// 4. With `arcs`, the lines of step 2 whose pixels lie on one side of the
//    hole only, and run into it within kGuideBand pixels, are stubs: a
//    parabola fitted to their pixels gives where the edge meets the hole,
//    and the mean gradient of the edge's pixels within 8 pixels of there
//    its direction (near a petal's tip the edge turns faster than the
//    parabola can follow); one beside a line kept, along it, is left out.
//    Two stubs on two sides are joined by an arc where each leaves the
//    chord between their ends by at most 20 degrees, both turning the
//    same way (or the other way within 8 degrees of each other: an S
//    would join two edges out of line), the same side is brighter along
//    the arc, their strengths are within a factor of 2, and three
//    quarters of the arc lie in the hole: a curved edge, the rim of a
//    leaf or a petal, that no straight line fits across the hole.  The
//    arc leaves and meets each stub along its direction.  The pairs that
//    turn least are joined first, a stub once.  An arc and each of its
//    stubs' known parts are given as short straight pieces, in the lines'
//    form.
// A guide line runs from the farthest of its pixels on one side to the
// farthest on the other, and kGuideReach pixels on, so that the known
// part of the line holds whole patches to copy from at every level.
struct GuideLine {
  // In the finest level's pixels: a point on the line, the unit direction
  // along it, and the extent along it (s = direction . (p - point)).
  double px = 0, py = 0;
  double dx = 1, dy = 0;
  double s0 = 0, s1 = 0;
  // The run of hole pixels that the line was found across (step 2), from
  // s = r0 to r1, and the strength of the known pixels that found it
  // before the run (s below r0) and after it; 0 for an arc's pieces.
  double r0 = 0, r1 = 0;
  double before = 0, after = 0;
};

struct GuideOptions {
  double minStrength = 8;  // grey levels per pixel, Sobel / 4
  double minCoherence = 0.8;
  int minSupport = 6;
  int maxLines = 16;
  // A direction taken by this many lines or more is a pattern's, and
  // left out.
  int patternLines = 6;
  bool arcs = true;
};

inline constexpr int kGuideBand = 24;
inline constexpr double kGuideReach = 16;

// An arc of step 4, in the finest level's pixels: from stub a's end
// (ax, ay), where the edge runs into the hole, to stub b's end (bx, by),
// leaving the chord between them by `leave` and meeting it again by
// `arrive` (radians, a cubic Hermite curve).
struct GuideArc {
  double ax = 0, ay = 0;
  double bx = 0, by = 0;
  double leave = 0, arrive = 0;
};
// The arc's point at u in [0, 1]: (ax, ay) at 0, (bx, by) at 1.
void ArcPoint(const GuideArc& arc, double u, double& x, double& y);

std::vector<GuideLine> FindGuideLines(const FillLevel& finest, const GuideOptions& options = {},
                                      std::vector<GuideArc>* arcs = nullptr);

// The lines and arcs of coarse level l (1 / 2^l of the finest level's
// pixels across), found there as FindGuideLines finds them at the finest,
// in the finest level's pixels, less those that run along one of
// `finestLines` (within 10 degrees, their middle within two of level l's
// pixels of it), and less those whose colours beside them are unlike
// where they run into the hole and where they come out (the means on
// either side, 3 of level l's pixels off the line, more than 60 apart in
// RGB): two soft edges of different things in line, a leaf's and a
// beetle's shell's, are no edge across the hole.  An edge blurred over some ten pixels is too weak at
// the picture's own resolution to be found, and at a quarter of it is as
// sharp as a line there; its place is known to a pixel of level l.
std::vector<GuideLine> FindCoarseGuideLines(const FillLevel& coarse, int l,
                                            const std::vector<GuideLine>& finestLines,
                                            const GuideOptions& options = {});

// Draws the lines into level l's guide plane (1 / 2^l of the finest
// level's pixels across): 255 on a line, falling to 0 kGuideHalfWidth
// level pixels from it, with `gain` its weight in the patch distance; the
// plane is left empty when there is no line.
inline constexpr double kGuideHalfWidth = 2.5;
void SetGuide(FillLevel& level, const std::vector<GuideLine>& lines, int l, double gain);

// A line found on one side of the hole kLeadRatio times as strongly as on
// the other or more, across a run of at least kLeadRun of level l's
// pixels, with the colours beside it alike where it runs into the hole
// and out (FindCoarseGuideLines' test), is that side's edge running on:
// on the other side a few of its pixels only lie in line with it (a stem
// runs into the hole sharp from one side and comes out at a node where it
// bends).  The front-driven start carries such an edge across the whole
// hole from its strong side, from its own patches there, before it fills
// anything else, instead of meeting the weak side's look halfway.
//
// For level l (1 / 2^l of the finest level's pixels across): `order`
// holds, for the hole pixels within kLeadFlank of such a line, 1 plus
// how far along the run they lie from the weak side (0 there, 1 at
// the strong side), plus 2 within kLeadHalfWidth of the line (so that
// the line itself goes first, then its flanks), and 0 elsewhere; `line`
// holds the line's number (from 1) at those pixels and at the known
// pixels within kLeadFlank of its strong side's part, and 0 elsewhere.
// Both empty when no line leads.
struct EdgeLead {
  std::vector<float> order;
  std::vector<std::uint8_t> line;
};
inline constexpr double kLeadRatio = 8;
inline constexpr double kLeadRun = 27;
inline constexpr double kLeadHalfWidth = 1.5;
inline constexpr double kLeadFlank = 8;
EdgeLead LeadEdges(const FillLevel& level, const std::vector<GuideLine>& lines, int l);

}  // namespace fillfront
