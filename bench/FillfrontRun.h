#pragma once
// fillfront's fill of one case, timed in this process around the fill
// command, with the memory it adds while it runs.
#include <cstddef>
#include <string>

#include "FillCases.h"
#include "FillMetrics.h"
#include "fill/FillCommand.h"

namespace fillfront {

// The fastest of `repeat` fills of a case, and the most memory any of them
// added.
struct Ours {
  bool ok = false;
  std::string why;  // when not ok
  HoleMask hole;    // as the removal left it, before the fill
  Bitmap result;    // the whole filled picture
  double seconds = 1e9;
  double cpuSeconds = 1e9;  // of all threads: steadier than the wall clock on a busy machine
  // The peak resident memory during the fill over that just before it: the
  // fill's large arrays come from the large-page allocator, which the heap
  // count does not see.
  double residentMb = 0;
  double heapMb = 0;  // the same for the heap alone (operator new)
  bool residentMeasured = true;  // false where the peak cannot be reset
  std::size_t steps = 0;  // patches placed, where the fill records them
  FillRecord record;      // the last fill's record, when asked for
};

Ours FillWithFillfront(const Case& c, const FillOptions& options, int repeat, bool keepRecord);

}  // namespace fillfront
