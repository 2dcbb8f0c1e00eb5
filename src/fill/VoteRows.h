#pragma once
// What the vote's steps share: going through a tally's hole pixels row by
// row on the workers, and giving each hole pixel its resolved values.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "PatchVote.h"

namespace fillfront {

// body(k, y) for every hole pixel k of the tally (its row y), the rows
// shared among the workers.
template <typename Body>
void ForEachTallied(const VoteTally& tally, int height, RowWorkers& workers, Body body) {
  workers.Reduce<int>(
      0, height, 0,
      [&](int y, int&, std::vector<float>&) {
        for (std::size_t k = tally.rowStart[static_cast<std::size_t>(y)];
             k < tally.rowStart[static_cast<std::size_t>(y) + 1]; ++k)
          body(k, y);
      },
      [](int, int) { return 0; });
}

// Every hole pixel k of `level` takes the colour and texture feature that
// choose(k, colour, texture) leaves in the two (given the pixel's own).
// Returns the mean absolute change of R, G and B per hole pixel and
// channel, counted in whole steps so that its sum does not depend on how
// the rows were shared among the workers.
template <typename Choose>
double ApplyTallied(FillLevel& level, const VoteTally& tally, RowWorkers& workers, Choose choose) {
  const std::uint64_t changed = workers.Reduce<std::uint64_t>(
      0, level.height, 0,
      [&](int y, std::uint64_t& change, std::vector<float>&) {
        for (std::size_t k = tally.rowStart[static_cast<std::size_t>(y)];
             k < tally.rowStart[static_cast<std::size_t>(y) + 1]; ++k) {
          const std::size_t i = tally.pixel[k];
          const TColor old = level.colours[i];
          TColor chosen = old;
          std::uint8_t texture = level.texture[i];
          choose(k, chosen, texture);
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
