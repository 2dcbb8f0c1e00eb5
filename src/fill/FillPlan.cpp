#include "FillPlan.h"

#include <algorithm>

#include "Pyramid.h"

namespace fillfront {

namespace {

constexpr int kExemplarSide = 2 * kFillPatchRadius + 1;

// Whether some 9 x 9 patch of the level lies wholly outside its hole.
bool HasExemplarSource(const FillLevel& level) {
  const int w = level.width, h = level.height;
  if (w < kExemplarSide || h < kExemplarSide) return false;
  std::vector<int> column(static_cast<std::size_t>(w), 0);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* hole = level.hole.data() + level.Index(0, y);
    const std::uint8_t* gone =
        y >= kExemplarSide ? level.hole.data() + level.Index(0, y - kExemplarSide) : nullptr;
    for (int x = 0; x < w; ++x) column[x] += hole[x] - (gone != nullptr ? gone[x] : 0);
    if (y < kExemplarSide - 1) continue;
    int holes = 0;
    for (int x = 0; x < w; ++x) {
      holes += column[x];
      if (x >= kExemplarSide) holes -= column[x - kExemplarSide];
      if (x >= kExemplarSide - 1 && holes == 0) return true;
    }
  }
  return false;
}

}  // namespace

std::optional<FillPlan> PlanFill(const Bitmap& picture, const std::vector<std::uint8_t>& hole,
                                 const Rect& box, const FillOptions& options) {
  FillPlan plan;
  plan.holeBox = box;
  const int W = picture.Width(), H = picture.Height();
  // The levels' pixels lie on the picture's grid: pixel (x, y) of level l
  // covers the picture's pixels from (x0 + x * 2^l, y0 + y * 2^l), with the
  // area's corner x0, y0 a multiple of 2^l, so that a pattern of the
  // picture looks the same at a level wherever the hole lies.
  const auto sideAt = [&](int l) {
    return std::max(((box.right - 1) >> l) - (box.left >> l) + 1,
                    ((box.bottom - 1) >> l) - (box.top >> l) + 1);
  };
  int coarsest = sideAt(0) > options.finestExemplarSide ? 1 : 0;
  while (coarsest < 16 && sideAt(coarsest) > options.coarsestHoleSide) ++coarsest;
  const int side = std::max(box.right - box.left, box.bottom - box.top);
  long long margin = std::max<long long>(
      options.minMargin, static_cast<long long>(options.marginShare * side + 0.5));
  for (;;) {
    const int x0 = static_cast<int>(std::max<long long>(0, box.left - margin)) >> coarsest << coarsest;
    const int y0 = static_cast<int>(std::max<long long>(0, box.top - margin)) >> coarsest << coarsest;
    const int width = static_cast<int>(std::min<long long>(W, box.right + margin)) - x0;
    const int height = static_cast<int>(std::min<long long>(H, box.bottom + margin)) - y0;
    // A level keeps two 9 x 9 patches across.
    while (coarsest > 0 && ((width >> coarsest) < 2 * kExemplarSide ||
                            (height >> coarsest) < 2 * kExemplarSide))
      --coarsest;
    plan.x0 = x0;
    plan.y0 = y0;
    plan.levels.clear();
    plan.levels.push_back(CropLevel(picture, hole, x0, y0, width, height));
    for (int l = 1; l <= coarsest; ++l) plan.levels.push_back(Downsample(plan.levels.back()));
    if (HasExemplarSource(plan.levels.back())) return plan;
    const bool whole = width == W && height == H;
    if (!whole) {
      margin = std::max<long long>(1, 2 * margin);  // a margin of 0 grows too
    } else if (coarsest > 0) {
      --coarsest;
    } else {
      return std::nullopt;
    }
  }
}

}  // namespace fillfront
