#pragma once
#include <cstdint>
#include <vector>

#include "FillLevel.h"
#include "platform/Bitmap.h"

namespace fillfront {

// The offsets by which the known part of a level repeats itself: for
// samples of its known patches, the nearest other known patch at least a
// patch's side away (found by a randomised search with propagation over
// the samples), the offsets to them counted, and the most frequent ones
// kept (after He and Sun, "Statistics of patch offsets for image
// completion", ECCV 2012).  A brick wall, a fence, a row of windows or
// stripes give a few strong peaks; a natural scene scattered ones.
//
// The search offers every kept offset, and its opposite, to every hole
// patch as a candidate source, so that a regular pattern goes on through
// the hole in step.  Only known pixels are read.
struct RepeatOptions {
  int radius = 3;        // patches 2 * radius + 1 square
  int count = 6;         // offsets kept, at most (each also taken negated)
  int samples = 10000;   // known patches sampled, at most
  int passes = 4;        // search passes over the samples
  // An offset is kept only when this share of the samples (after merging
  // each offset's eight neighbours) found their match at it.
  double minShare = 0.015;
};

// The offsets, most frequent first, each with x > 0 or x == 0 and y > 0
// (an offset and its opposite count as one).  Empty when the level holds
// fewer than two known patches or none repeats often enough.  With
// `shares`, also the share of the samples that found each.
std::vector<Point> RepeatOffsets(const FillLevel& level, const RepeatOptions& options,
                                 std::uint64_t seed, std::vector<double>* shares = nullptr);

// 1 where the patch of side 2r + 1 centred at a pixel lies in the level
// and holds no hole pixel (a source centre), 0 elsewhere.
std::vector<std::uint8_t> KnownCentres(const FillLevel& level, int r);

// The offsets at a level twice as fine.
std::vector<Point> Doubled(const std::vector<Point>& offsets);

}  // namespace fillfront
