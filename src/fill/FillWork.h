#pragma once
#include <vector>

#include "FillObserver.h"

namespace fillfront {

// The share of a coarse-to-fine fill done, for its observer: the work of
// each level in hole pixels times passes over them.  A round of search and
// vote costs about as much for each hole pixel of its level, and so does
// the start of a level (carrying up, the first search); the front-driven
// fill of the coarsest level costs some rounds' worth per pixel.
class FillWork {
 public:
  // What the front-driven fill costs per hole pixel of the coarsest level,
  // in rounds of search and vote over it.
  static constexpr double kExemplarPasses = 4;

  // holes: the hole pixels of each level, finest first; passes: the
  // rounds of search and vote planned at each level, counting the start of
  // a level as one (0 for a level that is not refined).  Tells the
  // observer the number of levels and a share of 0.
  FillWork(const std::vector<double>& holes, const std::vector<int>& passes, FillObserver& observer);

  // Level l (0: the finest) begins: every coarser level counts as done,
  // however few rounds it took.
  void BeginLevel(int l);
  // One round's work at level l, or the front-driven fill's for `pixels`
  // pixels of the coarsest level.
  void RoundDone(int l) { Advance(refine_[static_cast<std::size_t>(l)] / passes_[static_cast<std::size_t>(l)]); }
  void ExemplarPixelsDone(double pixels) { Advance(pixels * kExemplarPasses); }
  // The whole fill is done.
  void Finished() { observer_.Advanced(1000); }

 private:
  void Advance(double units);

  FillObserver& observer_;
  std::vector<double> refine_;  // each level's rounds, finest first
  std::vector<int> passes_;
  double exemplar_ = 0;
  double total_ = 0;
  double done_ = 0;
};

}  // namespace fillfront
