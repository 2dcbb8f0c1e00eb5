/*
 * Turns hole pixels times passes into a running share in thousandths, which each level's beginning
 * resets to the planned work of the coarser levels.
 */
#include "FillWork.h"

#include <algorithm>
#include <numeric>

namespace fillfront {

FillWork::FillWork(const std::vector<double>& holes, const std::vector<int>& passes,
                   FillObserver& observer)
    : observer_(observer), passes_(passes) {
  const std::size_t coarsest = holes.size() - 1;
  refine_.assign(holes.size(), 0);
  for (std::size_t l = 0; l <= coarsest; ++l) {
    if (l == coarsest) total_ += holes[l] * kExemplarPasses;
    refine_[l] = holes[l] * passes[l];
    total_ += refine_[l];
  }
  // With holes {400, 100} and passes {2, 5}: 1700 - 1300 = 400, so level 0 begins at 900 / 1700,
  // reported as 529.
  exemplar_ = total_ - std::accumulate(refine_.begin(), refine_.end(), 0.0);
  observer_.Planned(static_cast<int>(holes.size()));
  observer_.Advanced(0);
}

void FillWork::BeginLevel(int l) {
  const std::size_t next = static_cast<std::size_t>(l) + 1;
  done_ = 0;
  for (std::size_t i = next; i < refine_.size(); ++i) done_ += refine_[i];
  if (next < refine_.size()) done_ += exemplar_;
  Advance(0);
  // Counts from 1 at the coarsest level.
  observer_.LevelBegun(static_cast<int>(refine_.size()) - l);
}

void FillWork::Advance(double units) {
  done_ += units;
  // A total of 0 would divide by zero.
  if (total_ > 0) observer_.Advanced(static_cast<int>(std::min(1000.0, 1000.0 * done_ / total_)));
}

}  // namespace fillfront
