#include <algorithm>
#include <cmath>

#include "PatchVote.h"
#include "VoteRows.h"

namespace fillfront {

namespace {

// exp(-d / 2s) for each target of the search's target box (0 elsewhere),
// row after row: a pixel has many covering patches, so each weight is
// reckoned once.  s is the distance per pixel and channel of the target at
// the given share.
std::vector<float> TargetWeights(const PatchSearch& search, double scaleShare) {
  const int r = search.Radius();
  const double perPatch = 3.0 * (2 * r + 1) * (2 * r + 1);
  double scale = 1.0;
  std::vector<std::uint32_t> d = search.TargetDistances();
  if (!d.empty()) {
    const auto at = static_cast<std::ptrdiff_t>(std::clamp(scaleShare, 0.0, 1.0) *
                                                static_cast<double>(d.size() - 1));
    std::nth_element(d.begin(), d.begin() + at, d.end());
    scale = std::max(1.0, static_cast<double>(d[static_cast<std::size_t>(at)]) / perPatch);
  }
  const Rect box = search.TargetBox();
  const int bw = box.right - box.left;
  std::vector<float> weight(static_cast<std::size_t>(bw) * std::max(0, box.bottom - box.top), 0.0f);
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x)
      if (search.IsTarget(x, y))
        weight[static_cast<std::size_t>(y - box.top) * bw + (x - box.left)] = static_cast<float>(
            std::exp(-static_cast<double>(search.DistanceOf(x, y)) / perPatch / (2.0 * scale)) +
            1e-12);
  return weight;
}

}  // namespace

VoteTally::VoteTally(const FillLevel& level) {
  rowStart.reserve(static_cast<std::size_t>(level.height) + 1);
  for (int y = 0; y < level.height; ++y) {
    rowStart.push_back(pixel.size());
    const std::uint8_t* hole = level.hole.data() + level.Index(0, y);
    for (int x = 0; x < level.width; ++x)
      if (hole[x]) pixel.push_back(level.Index(x, y));
  }
  rowStart.push_back(pixel.size());
}

void Accumulate(const FillLevel& level, const PatchSearch& search, const VoteOptions& options,
                VoteTally& tally, RowWorkers& workers) {
  const int r = search.Radius();
  const int w = level.width, h = level.height;
  const bool weighted = options.kind == VoteKind::Weighted;
  tally.kind = options.kind;
  if (weighted) {
    // Every pixel's entry is written below: the last round's need not be
    // cleared first.
    tally.sums.resize(tally.pixel.size());
  } else {
    tally.nearest.resize(tally.pixel.size());
  }
  const std::vector<float> weight = weighted ? TargetWeights(search, options.scaleShare) : std::vector<float>{};
  const Rect box = search.TargetBox();
  const int bw = box.right - box.left;

  ForEachTallied(tally, h, workers, [&](std::size_t k, int y) {
    const int x = static_cast<int>(tally.pixel[k] - level.Index(0, y));
    VoteTally::Sums sums;
    std::uint32_t nearest = 0xFFFFFFFFu;
    std::int32_t chosen = -1;
    // Every centre within reach of a hole pixel whose patch lies
    // inside the level is a target.
    const int cx0 = std::max(r, x - r), cx1 = std::min(w - 1 - r, x + r);
    for (int cy = std::max(r, y - r); cy <= std::min(h - 1 - r, y + r); ++cy) {
      // The rows of the target box start at its left edge: columns
      // are counted from there.
      const std::int32_t* sources = search.SourceRow(cy);
      const std::uint32_t* distances = search.DistanceRow(cy);
      const float* weights =
          weighted ? weight.data() + static_cast<std::size_t>(cy - box.top) * bw : nullptr;
      for (int cx = cx0; cx <= cx1; ++cx) {
        const std::size_t slot = static_cast<std::size_t>(cx - box.left);
        const std::int32_t s = sources[slot];
        if (s < 0) continue;
        // The source pixel at the place of (x, y) in the patch.
        const std::size_t from = static_cast<std::size_t>(
            static_cast<std::ptrdiff_t>(s) + static_cast<std::ptrdiff_t>(y - cy) * w + (x - cx));
        if (!weighted) {
          if (distances[slot] < nearest) {
            nearest = distances[slot];
            chosen = static_cast<std::int32_t>(from);
          }
          continue;
        }
        const TColor c = level.colours[from];
        const double wt = weights[slot];
        sums.red += wt * RedOf(c);
        sums.green += wt * GreenOf(c);
        sums.blue += wt * BlueOf(c);
        sums.texture += wt * static_cast<double>(level.texture[from]);
        sums.weight += wt;
      }
    }
    if (weighted)
      tally.sums[k] = sums;
    else
      tally.nearest[k] = chosen;
  });
}

}  // namespace fillfront
