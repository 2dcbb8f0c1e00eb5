#include <cstdlib>

#include "PatchVote.h"

namespace fillfront {

double Resolve(FillLevel& level, const VoteTally& tally, RowWorkers& workers) {
  const bool weighted = tally.kind == VoteKind::Weighted;
  // The change is counted in whole steps, so that its sum does not depend
  // on how the rows were shared among threads.
  const std::uint64_t changed = workers.Reduce<std::uint64_t>(
      0, level.height, 0,
      [&](int y, std::uint64_t& change, std::vector<float>&) {
        for (std::size_t k = tally.rowStart[static_cast<std::size_t>(y)];
             k < tally.rowStart[static_cast<std::size_t>(y) + 1]; ++k) {
          const std::size_t i = tally.pixel[k];
          const TColor old = level.colours[i];
          TColor chosen = old;
          std::uint8_t texture = level.texture[i];
          if (weighted) {
            const VoteTally::Sums& s = tally.sums[k];
            if (s.weight > 0) {
              chosen = RGB(static_cast<int>(s.red / s.weight + 0.5), static_cast<int>(s.green / s.weight + 0.5),
                           static_cast<int>(s.blue / s.weight + 0.5));
              texture = static_cast<std::uint8_t>(s.texture / s.weight + 0.5);
            }
          } else if (tally.nearest[k] >= 0) {
            const auto from = static_cast<std::size_t>(tally.nearest[k]);
            chosen = level.colours[from];
            texture = level.texture[from];
          }
          change += static_cast<std::uint64_t>(std::abs(RedOf(chosen) - RedOf(old)) +
                                                std::abs(GreenOf(chosen) - GreenOf(old)) +
                                                std::abs(BlueOf(chosen) - BlueOf(old)));
          level.colours[i] = chosen;
          level.texture[i] = texture;
        }
      },
      [](std::uint64_t a, std::uint64_t b) { return a + b; });
  const std::size_t holes = tally.pixel.size();
  return holes == 0 ? 0.0 : static_cast<double>(changed) / (3.0 * static_cast<double>(holes));
}

}  // namespace fillfront
