#pragma once
#include <cstdint>
#include <vector>

#include "FillLevel.h"
#include "PatchSearch.h"
#include "RowWorkers.h"

namespace fillfront {

// How the patches covering a hole pixel decide its values.
enum class VoteKind {
  // The mean of what every covering patch's source says, weighted by
  // exp(-d / (2 s)) where d is the patch's distance per pixel and channel
  // and s that of the target at the given share of all (after Wexler,
  // Shechtman and Irani, "Space-time completion of video", PAMI 2007).
  Weighted,
  // What the nearest covering patch's source says: no averaging, so no
  // blur (after Newson et al., "Video inpainting of complex scenes", 2014).
  Nearest,
};

struct VoteOptions {
  VoteKind kind = VoteKind::Weighted;
  // The share of the targets whose distance sets the weights' scale.
  double scaleShare = 0.75;
};

// A vote in two steps:
// 1. Accumulate: every target whose patch covers a hole pixel says what
//    its source holds at that place; the tally gathers it for each hole
//    pixel (weighted sums of the planes, or the nearest target's source
//    pixel).  Only known pixels are read: every source patch is wholly
//    known.
// 2. Resolve: every hole pixel takes its values from its tally; a pixel
//    that no target covers keeps its estimate.
// Since the accumulation reads no hole pixel, the two steps give what a
// vote pixel by pixel in place would.  Another resolve (one that solves
// for the hole as a whole, say) takes the same tally.

// What the covering patches say of each hole pixel of one level.
struct VoteTally {
  // The weighted sums of one hole pixel's votes, and of their weights.
  struct Sums {
    double red = 0, green = 0, blue = 0, texture = 0, weight = 0;
  };

  // The tally of `level`'s hole (which must not change while the tally is
  // used), empty.
  explicit VoteTally(const FillLevel& level);

  VoteKind kind = VoteKind::Weighted;
  // The hole pixels as indices of the level, row after row; those of row
  // y are pixel[rowStart[y]] to pixel[rowStart[y + 1] - 1].
  std::vector<std::size_t> pixel;
  std::vector<std::size_t> rowStart;
  // Per hole pixel, for a Weighted vote.
  std::vector<Sums> sums;
  // Per hole pixel, for a Nearest vote: the level index of the pixel whose
  // values it takes, -1 where no target covers it.
  std::vector<std::int32_t> nearest;
};

// Step 1: fills the tally with the votes of the search's targets.  The
// result is the same for any number of threads.
void Accumulate(const FillLevel& level, const PatchSearch& search, const VoteOptions& options,
                VoteTally& tally, RowWorkers& workers);
// Step 2: every hole pixel of `level` takes its tally's values: the
// weighted means rounded to the nearest (halves up), or the nearest
// source's pixel.  Returns the mean absolute change of R, G and B per hole
// pixel and channel.
double Resolve(FillLevel& level, const VoteTally& tally, RowWorkers& workers);

// How the gradient-domain resolve blends the patches.
struct MeldOptions {
  // The weight of the nearest vote's own values against the guides'
  // differences: smaller spreads a colour step over more pixels.
  double screen = 0.005;
  int sweeps = 30;
  double relaxation = 1.8;
  // When set (the level's colours, all of them): the values the hole
  // stays near, and starts from, in place of the nearest vote's own.
  const std::vector<TColor>* anchor = nullptr;
};

// Step 2 in the gradient domain, for a Nearest tally (any other is
// resolved as by Resolve): where the nearest patches of two neighbouring
// hole pixels come from different places, their colours may step where
// the picture has no edge (a seam), also against the known pixels around
// the hole.  Each hole pixel then takes the values that keep, as nearly
// as they can, the differences to its four neighbours that the picture
// holds beside its source and beside theirs, and stay near the vote's own
// (a screened Poisson problem, solved by over-relaxed Gauss-Seidel, red
// and black, with the known pixels fixed; after Darabi et al., "Image
// melding", 2012).  Seams fade into smooth colour changes, and texture
// and edges, being differences, stay.  Where the two sources' differences
// disagree, the one nearer to the vote's own is taken; no value goes far
// beyond the vote's values and the known pixels near it (VoteMeld.cpp).
// Returns Resolve's change.
double ResolveMelded(FillLevel& level, const VoteTally& tally, const MeldOptions& options,
                     RowWorkers& workers);

// Both steps: every hole pixel of `level` takes the vote of the targets
// whose patch covers it; known pixels stay.  Returns Resolve's change.
double Vote(FillLevel& level, const PatchSearch& search, const VoteOptions& options,
            RowWorkers& workers);

}  // namespace fillfront
