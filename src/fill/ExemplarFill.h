#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "FillObserver.h"
#include "grid/Grid.h"
#include "grid/Workspace.h"
#include "platform/Bitmap.h"

namespace fillfront {

// Exemplar-based region filling driven by the fill front, after Criminisi,
// Pérez and Toyama, "Region filling and object removal by exemplar-based
// image inpainting", IEEE Transactions on Image Processing 13(9), 2004.
//
// The fill works on the top-left `width` x `height` pixels of the result
// view's bitmap (the part of the working area that the bitmap holds):
//
// 1. The hole Ω is given (the region removal painted white plus the red
//    outline); the source Φ is every other pixel of that area.  Only the
//    bitmap's colours are read: nothing under Ω is ever looked at.
// 2. Confidence: the grid's Confidence is set to 0 on Ω and 1 elsewhere in
//    the working area (W x H, as the analysis does).  C(p) is the patch
//    confidence of the analysis (9 x 9, 32-bit float sum, times the extended
//    1/81), stored as a 32-bit float.
// 3. Front: pixels of Ω not yet filled with at least one of their 8
//    neighbours known (in Φ or filled).
// 4. Data term D(p) = |∇I⊥(p) · n(p)| / 255 in [0, 1]: n(p) is the unit
//    normal of the front (the Sobel gradient of the known/unknown mask at p,
//    outside the area counting as unknown); ∇I(p) is the strongest image
//    gradient (central differences of the CIELab lightness, scaled so that
//    white is 255) among the known pixels of p's 9 x 9 patch whose four
//    neighbours are known; ⊥ turns it by 90°, along the isophote.  D = 0
//    where n or ∇I is zero.
//    Priority P(p) = C(p) · (1 + D(p)): the plain product C·D is 0 along
//    every flat part of the front and leaves the order there to ties; with
//    the floor of 1 the front moves in by confidence where the picture is
//    flat, and a pixel where an edge meets the front goes first among
//    pixels of similar confidence (an edge of D = 0.5 is worth half again
//    as much).  Floors from 0 to 10 were measured; 1 gave the best fills.
// 5. Exemplar: the front pixel of highest priority (of equal ones the
//    topmost, then leftmost) is the target.  Of the 9 x 9 patches wholly in
//    Φ whose centres lie within `searchRadius` of the target (the square
//    doubles until it holds one), the one with the least sum of squared
//    CIELab differences (RgbToLab of the bitmap's colours, summed in 32-bit
//    floats) over the target patch's known pixels wins; of equal ones the
//    first by row, then column, of its centre.
// 6. Copy: the target patch's unknown pixels take the mean colour (each of
//    R, G, B rounded to the nearest, halves up) of the `blend` best patches
//    in that order (the winner alone when blend is 1), and become known
//    with C(p) as their confidence.  Averaging a few good patches keeps the
//    texture but smooths the seams between placed patches.  The front and
//    the priorities within reach of the patch are updated; repeat until Ω
//    is filled.
//
// The result is the same, byte for byte, for any number of threads.

// 9 x 9 patches.
inline constexpr int kFillPatchRadius = 4;

struct FillOptions {
  // Candidate centres within this many pixels of the target, in x and in y.
  int searchRadius = 48;
  // Threads for the exemplar search; 0: one per core.  Any number gives
  // the same bytes.  One is the default: a search takes some tens of
  // microseconds, about what handing half of it to another thread costs,
  // and on the benchmark's two cores two threads were no faster.
  unsigned threads = 1;
  // The floor added to the data term in the priority.
  double dataFloor = 1.0;
  // How many of the best source patches are averaged into the hole (1 to 8).
  int blend = 4;
  // The weight of the guide plane of edges that cross the hole
  // (EdgeGuide.h) in the search of the coarse-to-fine fill's front-driven
  // start (ExemplarGuide below); 0: the start searches by colour alone.
  double startGuideGain = 0.25;
  // The weight of how busy the picture is (TexturePlane.h's KnownBusyness)
  // in the same search (ExemplarGuide's texture); 0: left out.
  double startTextureGain = 1.0;
  // The weight of the streaks (StreakField.h) in the same search
  // (ExemplarGuide's streaks): a source that lies off the line through
  // the target along the picture's streaks costs this much per pixel
  // squared that it lies off, up to a patch's radius; 0: left out.
  double startStreakGain = 10.0;
  // The same search's square grows once more where a quadrant of it
  // holds no valid centre (ExemplarGuide's everyQuadrant).
  bool startEveryQuadrant = true;

  // The coarse-to-fine fill of the whole picture (PictureFill.h).
  // The hole's larger side at the coarsest level, in that level's pixels,
  // is at most this: levels are added until it is.
  int coarsestHoleSide = 128;
  // A larger hole than this is not filled front by front at the picture's
  // own resolution, but at half of it at least (unless it is one for
  // minWholePatchShare and maxFinestStartPixels below): the front-driven
  // fill costs most, and the votes refine a hole of 64 to 128 pixels as
  // well as it does.
  int finestExemplarSide = 64;
  // Nor is any level coarser than the one where the hole is still this many
  // pixels deep (0: no such bound).
  int minCoarsestDepth = 6;
  // Nor is the coarsest level one where fewer than this share of the known
  // pixels of the fill's area lie in some whole 9 x 9 patch, one with no
  // hole pixel (what the front-driven start may copy): levels are taken
  // off until it is not, down to the lowest that finestExemplarSide
  // allows, or below (maxFinestStartPixels; 0: no such bound).  Strokes
  // all over the area widen at every coarser level and leave the start
  // only the parts of the picture that lie between strokes a patch or
  // more apart.  A compact hole keeps every known pixel in a whole patch,
  // however thin the margin around it.  The level still takes the finest
  // level's texture (fineTextureFrom) as the level the hole's box asked
  // for would.
  double minWholePatchShare = 0.98;
  // Those levels are taken off down to the picture's own resolution where
  // the hole holds at most this many pixels, past finestExemplarSide: the
  // front-driven fill's cost grows with the pixels it fills (a 40 % mask
  // of a 512 x 320 picture holds some 66 000).
  long long maxFinestStartPixels = 1 << 17;
  // The context around the hole: its bounding box grown on every side by
  // this share of its larger side, and at least by minMargin pixels.
  double marginShare = 0.25;
  int minMargin = 48;
  // The patches that refine the finer levels are 2 * refineRadius + 1
  // pixels square (1 to 4).
  int refineRadius = 3;
  // Rounds of search and vote per finer level, at most: fewer once the
  // estimate settles (its mean change per channel under settleChange).
  int refineRounds = 2;
  double settleChange = 0.5;
  // The coarsest level's fill is refined by rounds of search and vote too,
  // as the finer levels are.
  bool refineCoarsest = true;
  // Search passes per round, and over the coarsest level's fill.
  int searchPasses = 1;
  int coarsestPasses = 1;
  // The share of the hole's patches whose distance sets the scale of the
  // vote's weights (PatchVote.h): smaller gives sharper weights.
  double voteShare = 0.75;
  // The weight of the texture feature in patch distances (TexturePlane.h's
  // SetTexture); 0 leaves it out.
  double textureGain = 4.0;
  // Every level's texture feature adds the finest level's, carried down,
  // with this weight (TexturePlane.h's KnownTexture): a grain too fine for
  // a coarse level stays visible there, where the fill decides which
  // region a hole copies; 0 leaves it out.
  double fineTextureGain = 16.0;
  // Only when the coarsest level is at least this many halvings from the
  // finest (with the levels left out for minWholePatchShare): nearer, its
  // own gradients see the grain.
  int fineTextureFrom = 2;
  // Once the finest level has settled, one more search and a vote that
  // takes each pixel from its nearest patch alone.
  bool nearestAtFinest = true;
  // That last vote is resolved in the gradient domain (PatchVote.h's
  // ResolveMelded) with this screen weight; 0: plainly.
  double meldScreen = 0.005;
  int meldSweeps = 30;
  // Every coarser level ends so too, melded with the same screen: a seam
  // where the patches of two regions meet is smoothed at the level that
  // decides it, over as many of its pixels (2^l of the finest's each).
  // The coarsest searches once more first; a level between takes the
  // last round's patches, and from a quarter of the size down stays near
  // the estimate carried up to it rather than its nearest patches' values.
  bool meldEveryLevel = true;
  // How many offsets by which the known picture repeats itself
  // (RepeatOffsets.h) every level's search tries for each hole patch; 0:
  // none.
  int repeatOffsets = 6;
  // Where the coarsest level's known part is a lattice of one of those
  // offsets (LatticeStart.h), its hole starts as the lattice's copy.
  bool latticeStart = true;
  // Every finer level copies such a hole again, by the period measured at
  // that level, where its known part is still the lattice: the rounds
  // of the coarser levels let the copy slip out of step in places.
  bool latticeEveryLevel = true;
  // Every coarser level's search makes a source that the hole already
  // copies from more than once cost more, by this share of kUseCost per
  // pixel per further use (PatchSearch.h's PenaliseReuse); 0: no such
  // cost.  Off by default: it spreads the sources, but where the estimate
  // is still unsure of a pattern's phase it tips targets to the other
  // phase, and the vote then mixes the two.
  double reuseGain = 0.0;
  // The weight of the guide plane of straight edges that cross the hole
  // (EdgeGuide.h) in every level's patch distance; 0: no guide.
  double guideGain = 1.0;
  // The guide also joins edges that run into the hole from two sides by
  // an arc (EdgeGuide.h's GuideOptions::arcs).
  bool guideArcs = true;
  // The front-driven start carries an edge that runs into the hole from
  // one side only across it first, from that side (EdgeGuide.h's
  // LeadEdges).  Off by default: it carries a stem across the hole to the
  // node that ends it, where the two sides' fronts otherwise meet
  // halfway, but as often it carries on an edge that ends in the hole (a
  // petal's rim, a vein that the truth shifts), and the free-form masks
  // lose by it.
  bool leadEdges = false;
  // Before the front-driven start, each such arc's band is painted across
  // the hole, this many of the coarsest level's pixels to each side of the
  // edge, from the edge's colours across it where it runs in and out
  // (ArcBand.h); the start fills around the bands.  0: no bands.  A hole
  // that a band crosses does not start as a lattice's copy (LatticeStart.h):
  // copied along a period, a bent edge comes out at other heights.
  double arcBandWidth = 4;
  // Edges too soft to be found at the picture's resolution (blurred over
  // some ten pixels, the bands of a leaf out of focus) are looked for at
  // the coarsest level too (EdgeGuide.h's FindCoarseGuideLines), where it
  // is a quarter of the picture's size or less and the hole there is at
  // least this many of its pixels deep, and drawn into that level alone
  // (0: never).  Across a shallower hole the coarsest level's patches see
  // both sides and carry such an edge on their own, where a line placed to
  // a pixel of that level put it beside where it runs.
  int softEdgeDepth = 12;
  // Threads for the finer levels; 0: one for every 4000 of the finest
  // level's hole pixels, at most one per core (PictureFill.cpp).  Any
  // number gives the same bytes.
  unsigned refineThreads = 0;
};

enum class FillOutcome {
  Filled,         // every pixel of the hole is filled
  NoSourcePatch,  // no 9 x 9 patch lies wholly in Φ: nothing was changed
  Stopped,        // asked to stop while it ran (FillObserver.h)
};

// Called after each placed patch with the rectangle of the bitmap that it
// changed.
using FillProgress = std::function<void(const Rect& changed)>;

// Fills the hole (width x height bytes, row after row; nonzero = in Ω) in
// the top-left width x height of `result`; grid is the working area's grid
// (W x H, W >= width, H >= height).  `record` receives the fill order; it is
// left alone, as are the bitmap and the grid, when the outcome is
// NoSourcePatch.  An empty hole is filled at once (no steps).
FillOutcome ExemplarFill(Bitmap& result, const std::vector<std::uint8_t>& hole, int width,
                         int height, Grid& grid, int W, int H, FillRecord& record,
                         const FillOptions& options = {}, const FillProgress& progress = {});
// The same, heard by `observer`: it hears each placed patch's rectangle,
// and is asked after each whether to stop; a fill stopped so ends with
// Stopped, the bitmap, the grid and `record` holding a fill part-way.
FillOutcome ExemplarFill(Bitmap& result, const std::vector<std::uint8_t>& hole, int width,
                         int height, Grid& grid, int W, int H, FillRecord& record,
                         const FillOptions& options, FillObserver& observer);
// A plane over the fill's area (width x height bytes, row after row, in
// the hole as outside it) that the exemplar search weighs with the
// colours: where the target patch's unknown pixels hold a nonzero value,
// each candidate's distance adds, over those unknown pixels, the squared
// differences of the plane's values (scaled so that 255 counts as much as
// a lightness of 100) times `weight`.  The coarse-to-fine fill draws the
// edges that cross its hole there, so that its start copies an edge's own
// patches along it, into the place where the edge runs on; the known
// pixels are matched by their colours alone, as without a guide.
//
// `lead` (width x height floats; none when null) puts front pixels in
// order before their priority does: the greatest lead first, the pixels
// of none last.  Where `leadLine` (width x height bytes) holds a
// nonzero value at a target, its search takes only the centres, anywhere
// in the area, that hold the same value there (all of them when none is
// valid).  The coarse-to-fine fill gives the pixels along an edge that
// runs into the hole from one side a lead, and marks
// the centres of that edge's own patches outside the hole (EdgeGuide.h's
// LeadEdges), so that the edge is carried across the hole first, from
// its own patches.
//
// `texture` (width x height bytes; none when null or `textureWeight` is
// 0) says how busy the picture is around each pixel outside the hole
// (its values in the hole are not read): each candidate's distance adds,
// over the target patch's known pixels, the squared differences of the
// values (scaled as the guide's) times `textureWeight`, and a filled
// pixel takes the mean of its sources' values.  So a target in a grain
// takes a patch of the grain, not a blurred one that lies nearer by
// colour.
//
// `streaks` (two floats per pixel of the area; none when null or
// `streakWeight` is 0) says which way the picture's streaks run at each
// pixel and how surely (StreakField.h: a direction whose squared length
// is the sureness).  Each candidate's distance adds `streakWeight` times
// the square of how far its centre lies off the line through the target
// along the target's streak, times its sureness, counted up to a patch's
// radius: so among sources alike by colour the start takes the one that
// carries the streaks on, where a petal's soft veins, a stem out of
// focus or a grain otherwise came out marbled, the patches' streaks
// meeting out of step.  Where the streak is sure (a sureness of
// kStreakLineSure or more) the search also takes the centres on that
// line, and a pixel to each side, beyond its window (the nearest
// kStreakLineCentres each way, up to the area's border): a stroke along an
// edge longer than the window reaches finds the edge's own patches beyond
// it.
inline constexpr float kStreakLineSure = 0.25f;
inline constexpr int kStreakLineCentres = 24;
struct ExemplarGuide {
  const std::uint8_t* plane = nullptr;
  double weight = 0;
  const std::uint8_t* texture = nullptr;
  double textureWeight = 0;
  const float* lead = nullptr;
  const std::uint8_t* leadLine = nullptr;
  const float* streaks = nullptr;  // (ax, ay) per pixel
  double streakWeight = 0;
  // The search's square, once it holds a valid centre, doubles once more
  // where one of its four quadrants around the target (of those in the
  // area) holds none.  Deep in a large hole the first square that holds
  // a valid centre holds a few, in a corner, and where the hole's fronts
  // met they copied patches that matched neither side: a dark column in
  // the petals, a notch in a rail.  Once only: a square grown to the
  // whole picture finds far patches whose known part matches and whose
  // rest is an object of its own (a petal's tip in the dark).
  bool everyQuadrant = false;
};
FillOutcome ExemplarFill(Bitmap& result, const std::vector<std::uint8_t>& hole, int width,
                         int height, Grid& grid, int W, int H, FillRecord& record,
                         const FillOptions& options, FillObserver& observer,
                         const ExemplarGuide& guide);

}  // namespace fillfront
