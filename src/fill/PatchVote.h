#pragma once
#include "PatchSearch.h"
#include "Pyramid.h"
#include "RowWorkers.h"

namespace fillfront {

// How the patches covering a hole pixel decide its colour.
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

// Every hole pixel of `level` takes the vote of the targets whose patch
// covers it; known pixels stay.  Only known pixels are read (every source
// patch is wholly known), so the pixels may be written in place.  The
// result is the same for any number of threads.  Returns the mean absolute
// change per hole pixel and channel.
double Vote(FillLevel& level, const PatchSearch& search, const VoteOptions& options,
            RowWorkers& workers);

}  // namespace fillfront
