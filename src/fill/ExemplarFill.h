#pragma once
#include <cstdint>
#include <functional>
#include <vector>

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
//    gradient (central differences of the grey (R + G + B) / 3) among the
//    known pixels of p's 9 x 9 patch whose four neighbours are known; ⊥
//    turns it by 90°, along the isophote.  D = 0 where n or ∇I is zero.
//    Priority P(p) = C(p) · (D(p) + 0.05): the plain product C·D is 0
//    along every flat part of the front and would leave the order there to
//    ties; the floor keeps the order by confidence where the picture is
//    flat, and still lets an edge of gradient 13 or more out-rank a fully
//    confident flat pixel twice over (chosen on the benchmark's figures).
// 5. Exemplar: the front pixel of highest priority (of equal ones the
//    topmost, then leftmost) is the target.  Of the 9 x 9 patches wholly in
//    Φ whose centres lie within `searchRadius` of the target (the square
//    doubles until it holds one), the one with the least sum of squared
//    CIELab differences (RgbToLab of the bitmap's colours, summed in 32-bit
//    floats) over the target patch's known pixels wins; of equal ones the
//    first by row, then column, of its centre.
// 6. Copy: the winner's pixels go into the target patch's unknown pixels,
//    which become known with C(p) as their confidence.  The front and the
//    priorities within reach of the patch are updated; repeat until Ω is
//    filled.
//
// The result is the same, byte for byte, for any number of threads.

// 9 x 9 patches.
inline constexpr int kFillPatchRadius = 4;

struct FillOptions {
  // Candidate centres within this many pixels of the target, in x and in y.
  int searchRadius = 40;
  // Threads for the exemplar search; 0: one per core.
  unsigned threads = 0;
  // The floor added to the data term in the priority.
  double dataFloor = 0.05;
};

enum class FillOutcome {
  Filled,         // every pixel of the hole is filled
  NoSourcePatch,  // no 9 x 9 patch lies wholly in Φ: nothing was changed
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

}  // namespace fillfront
