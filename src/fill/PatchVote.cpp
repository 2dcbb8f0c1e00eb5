#include "PatchVote.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace fillfront {

double Vote(FillLevel& level, const PatchSearch& search, const VoteOptions& options,
            RowWorkers& workers) {
  const int r = search.Radius();
  const int w = level.width, h = level.height;
  const double perPatch = 3.0 * (2 * r + 1) * (2 * r + 1);

  // The weights' scale: the distance per pixel and channel of the target
  // at the given share.
  double scale = 1.0;
  if (options.kind == VoteKind::Weighted) {
    std::vector<std::uint32_t> d = search.TargetDistances();
    if (!d.empty()) {
      const auto at = static_cast<std::ptrdiff_t>(
          std::clamp(options.scaleShare, 0.0, 1.0) * static_cast<double>(d.size() - 1));
      std::nth_element(d.begin(), d.begin() + at, d.end());
      scale = std::max(1.0, static_cast<double>(d[static_cast<std::size_t>(at)]) / perPatch);
    }
  }
  // exp(-d / 2s) for each target, once: a pixel has many covering patches.
  const Rect box = search.TargetBox();
  const int bw = box.right - box.left;
  std::vector<float> weight(static_cast<std::size_t>(bw) * std::max(0, box.bottom - box.top), 0.0f);
  if (options.kind == VoteKind::Weighted) {
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x)
        if (search.IsTarget(x, y))
          weight[static_cast<std::size_t>(y - box.top) * bw + (x - box.left)] = static_cast<float>(
              std::exp(-static_cast<double>(search.DistanceOf(x, y)) / perPatch / (2.0 * scale)) +
              1e-12);
  }

  // The change is counted in whole steps, so that its sum does not depend
  // on how the rows were shared among threads.
  const std::uint64_t changed = workers.Reduce<std::uint64_t>(
      0, h, 0,
      [&](int y, std::uint64_t& change, std::vector<float>&) {
        TColor* row = level.Row(y);
        std::uint8_t* texture = level.texture.data() + level.Index(0, y);
        const std::uint8_t* hole = level.hole.data() + level.Index(0, y);
        for (int x = 0; x < w; ++x) {
          if (!hole[x]) continue;
          double sr = 0, sg = 0, sb = 0, st = 0, sw = 0;
          std::uint32_t nearest = 0xFFFFFFFFu;
          TColor chosen = row[x];
          std::uint8_t chosenTexture = texture[x];
          // Every centre within reach of a hole pixel whose patch lies
          // inside the level is a target.
          const int cx0 = std::max(r, x - r), cx1 = std::min(w - 1 - r, x + r);
          for (int cy = std::max(r, y - r); cy <= std::min(h - 1 - r, y + r); ++cy) {
            // The rows of the target box start at its left edge: columns
            // are counted from there.
            const std::int32_t* sources = search.SourceRow(cy);
            const std::uint32_t* distances = search.DistanceRow(cy);
            const float* weights = weight.data() + static_cast<std::size_t>(cy - box.top) * bw;
            for (int cx = cx0; cx <= cx1; ++cx) {
              const std::size_t slot = static_cast<std::size_t>(cx - box.left);
              const std::int32_t s = sources[slot];
              if (s < 0) continue;
              // The source pixel at the place of (x, y) in the patch.
              const std::size_t from = static_cast<std::size_t>(
                  static_cast<std::ptrdiff_t>(s) + static_cast<std::ptrdiff_t>(y - cy) * w + (x - cx));
              const TColor c = level.colours[from];
              if (options.kind == VoteKind::Nearest) {
                if (distances[slot] < nearest) {
                  nearest = distances[slot];
                  chosen = c;
                  chosenTexture = level.texture[from];
                }
                continue;
              }
              const double wt = weights[slot];
              sr += wt * RedOf(c);
              sg += wt * GreenOf(c);
              sb += wt * BlueOf(c);
              st += wt * static_cast<double>(level.texture[from]);
              sw += wt;
            }
          }
          if (options.kind == VoteKind::Weighted && sw > 0) {
            chosen = RGB(static_cast<int>(sr / sw + 0.5), static_cast<int>(sg / sw + 0.5),
                         static_cast<int>(sb / sw + 0.5));
            chosenTexture = static_cast<std::uint8_t>(st / sw + 0.5);
          }
          const TColor old = row[x];
          change += static_cast<std::uint64_t>(std::abs(RedOf(chosen) - RedOf(old)) + std::abs(GreenOf(chosen) - GreenOf(old)) +
                    std::abs(BlueOf(chosen) - BlueOf(old)));
          row[x] = chosen;
          texture[x] = chosenTexture;
        }
      },
      [](std::uint64_t a, std::uint64_t b) { return a + b; });
  std::size_t holes = 0;
  for (std::uint8_t v : level.hole) holes += v;
  return holes == 0 ? 0.0 : static_cast<double>(changed) / (3.0 * static_cast<double>(holes));
}

}  // namespace fillfront
