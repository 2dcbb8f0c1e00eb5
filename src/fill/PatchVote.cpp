/*
 * Builds a tally for one call, fills it, then writes the level from it.
 */
#include "PatchVote.h"

namespace fillfront {

double Vote(FillLevel& level, const PatchSearch& search, const VoteOptions& options,
            RowWorkers& workers) {
  VoteTally tally(level);
  Accumulate(level, search, options, tally, workers);
  return Resolve(level, tally, workers);
}

}  // namespace fillfront
