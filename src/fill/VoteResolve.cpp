/*
 * Turns a vote tally into pixel values: each hole pixel gets the rounded weighted mean of its sums
 * or a copy of one source pixel, which ApplyTallied stores while measuring the change.
 */
#include "PatchVote.h"
#include "VoteRows.h"

namespace fillfront {

double Resolve(FillLevel& level, const VoteTally& tally, RowWorkers& workers) {
  const bool weighted = tally.kind == VoteKind::Weighted;
  return ApplyTallied(level, tally, workers, [&](std::size_t k, TColor& colour, std::uint8_t& texture) {
    if (weighted) {
      const VoteTally::Sums& s = tally.sums[k];
      // Without weight there is no mean to divide out, so the pixel keeps its own values.
      if (s.weight > 0) {
        // The cast truncates, so adding 0.5 rounds to nearest: 301 / 2 gives 150.5, then 151.
        colour = RGB(static_cast<int>(s.red / s.weight + 0.5), static_cast<int>(s.green / s.weight + 0.5),
                     static_cast<int>(s.blue / s.weight + 0.5));
        texture = static_cast<std::uint8_t>(s.texture / s.weight + 0.5);
      }
    } else if (tally.nearest[k] >= 0) {
      // An index into the level's arrays, unlike k; a negative one leaves the pixel unchanged.
      const auto from = static_cast<std::size_t>(tally.nearest[k]);
      colour = level.colours[from];
      texture = level.texture[from];
    }
  });
}

}  // namespace fillfront
