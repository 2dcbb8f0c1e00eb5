#include "FillPlan.h"

#include <algorithm>

#include "EdgeGuide.h"
#include "Pyramid.h"
#include "TexturePlane.h"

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

// How deep the hole reaches into the picture: the largest distance
// (chessboard) of a hole pixel within `box` to the nearest known pixel or
// the box's edge, in two passes over the box.
int HoleDepth(const std::vector<std::uint8_t>& hole, int W, const Rect& box) {
  const int w = box.right - box.left, h = box.bottom - box.top;
  if (w <= 0 || h <= 0) return 0;
  std::vector<int> d(static_cast<std::size_t>(w) * h);
  auto at = [&](int x, int y) -> int& { return d[static_cast<std::size_t>(y) * w + x]; };
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = hole.data() + static_cast<std::size_t>(box.top + y) * W + box.left;
    for (int x = 0; x < w; ++x) {
      if (!row[x]) {
        at(x, y) = 0;
        continue;
      }
      int v = std::min(x, y) + 1;
      if (x > 0) v = std::min(v, at(x - 1, y) + 1);
      if (y > 0) {
        v = std::min(v, at(x, y - 1) + 1);
        if (x > 0) v = std::min(v, at(x - 1, y - 1) + 1);
        if (x + 1 < w) v = std::min(v, at(x + 1, y - 1) + 1);
      }
      at(x, y) = v;
    }
  }
  int deepest = 0;
  for (int y = h - 1; y >= 0; --y)
    for (int x = w - 1; x >= 0; --x) {
      int& v = at(x, y);
      if (v == 0) continue;
      v = std::min(v, std::min(w - x, h - y));
      if (x + 1 < w) v = std::min(v, at(x + 1, y) + 1);
      if (y + 1 < h) {
        v = std::min(v, at(x, y + 1) + 1);
        if (x + 1 < w) v = std::min(v, at(x + 1, y + 1) + 1);
        if (x > 0) v = std::min(v, at(x - 1, y + 1) + 1);
      }
      deepest = std::max(deepest, v);
    }
  return deepest;
}

// How many of the pixels of `mask` (w x h, 0 or 1) lie within half a 9 x 9
// patch of each, along rows and columns; outside the grid counts as none.
// At most 81, so a byte holds it (a picture-sized area at full resolution
// costs a byte a pixel per plane).
std::vector<std::uint8_t> WithinPatch(const std::vector<std::uint8_t>& mask, int w, int h) {
  constexpr int r = kFillPatchRadius;
  static_assert((2 * r + 1) * (2 * r + 1) <= 255, "a window's count fits in a byte");
  std::vector<std::uint8_t> rows(mask.size()), near(mask.size());
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* in = mask.data() + static_cast<std::size_t>(y) * w;
    std::uint8_t* out = rows.data() + static_cast<std::size_t>(y) * w;
    int sum = 0;
    for (int x = 0; x < std::min(r, w); ++x) sum += in[x];
    for (int x = 0; x < w; ++x) {
      if (x + r < w) sum += in[x + r];
      if (x - r - 1 >= 0) sum -= in[x - r - 1];
      out[x] = static_cast<std::uint8_t>(sum);
    }
  }
  for (int x = 0; x < w; ++x) {
    int sum = 0;
    for (int y = 0; y < std::min(r, h); ++y) sum += rows[static_cast<std::size_t>(y) * w + x];
    for (int y = 0; y < h; ++y) {
      if (y + r < h) sum += rows[static_cast<std::size_t>(y + r) * w + x];
      if (y - r - 1 >= 0) sum -= rows[static_cast<std::size_t>(y - r - 1) * w + x];
      near[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(sum);
    }
  }
  return near;
}

// The share of the known pixels of level l over `area` (a rectangle of
// the picture, right and bottom exclusive) that lie in some whole 9 x 9
// patch of the level, one with no hole pixel (a level pixel being in the
// hole when any picture pixel under it is), the patch clipped to the
// area: what the start may copy.  1 where none is known.  A compact
// hole's known pixels all lie in one, however thin the margin around it;
// between strokes closer than a patch none does.
double WholePatchShare(const std::vector<std::uint8_t>& hole, int W, const Rect& area, int l) {
  const int cx0 = area.left >> l, cy0 = area.top >> l;
  const int w = ((area.right - 1) >> l) - cx0 + 1, h = ((area.bottom - 1) >> l) - cy0 + 1;
  std::vector<std::uint8_t> coarse(static_cast<std::size_t>(w) * h, 0);
  for (int y = area.top; y < area.bottom; ++y) {
    const std::uint8_t* row = hole.data() + static_cast<std::size_t>(y) * W;
    std::uint8_t* out = coarse.data() + static_cast<std::size_t>((y >> l) - cy0) * w;
    for (int x = area.left; x < area.right; ++x)
      if (row[x]) out[(x >> l) - cx0] = 1;
  }
  // The middles of the whole patches, then the pixels within one of them.
  const std::vector<std::uint8_t> holeNear = WithinPatch(coarse, w, h);
  std::vector<std::uint8_t> middles(coarse.size());
  for (std::size_t i = 0; i < coarse.size(); ++i) middles[i] = holeNear[i] == 0;
  const std::vector<std::uint8_t> middleNear = WithinPatch(middles, w, h);
  long long known = 0, covered = 0;
  for (std::size_t i = 0; i < coarse.size(); ++i)
    if (coarse[i] == 0) {
      ++known;
      covered += middleNear[i] > 0;
    }
  return known == 0 ? 1.0 : static_cast<double>(covered) / static_cast<double>(known);
}

}  // namespace

// Soft edges are looked for at the coarsest level only where it is at
// most a quarter of the picture's size: at half of it they are still too
// soft to be found, and what is found beside the finest level's lines is
// the same edges a pixel aside (the blinds' vein came out doubled).
constexpr int kSoftEdgeLevel = 2;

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
  const int lowest = sideAt(0) > options.finestExemplarSide ? 1 : 0;
  int coarsest = lowest;
  while (coarsest < 16 && sideAt(coarsest) > options.coarsestHoleSide) ++coarsest;
  // The hole's depth, found once when first asked for.
  int depth = -1;
  const auto holeDepth = [&] {
    if (depth < 0) depth = HoleDepth(hole, W, box);
    return depth;
  };
  // A thin hole (strokes across the picture) would vanish at a level
  // chosen by its box alone: no level coarser than keeps it minDepth deep.
  if (options.minCoarsestDepth > 0 && coarsest > lowest)
    while (coarsest > lowest && (holeDepth() >> coarsest) < options.minCoarsestDepth) --coarsest;
  const int side = std::max(box.right - box.left, box.bottom - box.top);
  long long margin = std::max<long long>(
      options.minMargin, static_cast<long long>(options.marginShare * side + 0.5));
  // Strokes all over the area widen at every coarser level, a level pixel
  // being in the hole when any pixel under it is, until few whole patches
  // are left between them: the start then copies what is left (a
  // flower's stamens, the dark behind it) into everything.  No level
  // coarser than keeps enough of them.
  if (options.minWholePatchShare > 0) {
    const Rect area{static_cast<int>(std::max<long long>(0, box.left - margin)),
                    static_cast<int>(std::max<long long>(0, box.top - margin)),
                    static_cast<int>(std::min<long long>(W, box.right + margin)),
                    static_cast<int>(std::min<long long>(H, box.bottom + margin))};
    // Below the lowest level finestExemplarSide allows only where the hole
    // is small enough for the front-driven fill to work through it at the
    // picture's own resolution; counted once, when first asked for.
    long long pixels = -1;
    const auto smallEnough = [&] {
      if (pixels < 0) {
        pixels = 0;
        for (int y = box.top; y < box.bottom; ++y) {
          const std::uint8_t* row = hole.data() + static_cast<std::size_t>(y) * W;
          for (int x = box.left; x < box.right; ++x) pixels += row[x] != 0;
        }
      }
      return pixels <= options.maxFinestStartPixels;
    };
    while (coarsest > 0 && (coarsest > lowest || smallEnough()) &&
           WholePatchShare(hole, W, area, coarsest) < options.minWholePatchShare) {
      --coarsest;
      ++plan.levelsForSources;
    }
  }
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
    plan.arcs.clear();
    plan.lead = EdgeLead();
    plan.levels.push_back(CropLevel(picture, hole, x0, y0, width, height));
    for (int l = 1; l <= coarsest; ++l) plan.levels.push_back(Downsample(plan.levels.back()));
    if (HasExemplarSource(plan.levels.back())) {
      if (options.guideGain > 0) {
        // Straight and bent edges that cross the hole, drawn into every
        // level.
        GuideOptions guide;
        guide.arcs = options.guideArcs;
        const std::vector<GuideLine> lines = FindGuideLines(plan.levels.front(), guide, &plan.arcs);
        for (int l = 0; l < coarsest; ++l)
          SetGuide(plan.levels[static_cast<std::size_t>(l)], lines, l, options.guideGain);
        // The coarsest level also takes the soft edges that only it sees.
        std::vector<GuideLine> coarsestLines = lines;
        if (options.softEdgeDepth > 0 && coarsest >= kSoftEdgeLevel &&
            (holeDepth() >> coarsest) >= options.softEdgeDepth) {
          const std::vector<GuideLine> soft =
              FindCoarseGuideLines(plan.levels.back(), coarsest, lines, guide);
          coarsestLines.insert(coarsestLines.end(), soft.begin(), soft.end());
        }
        SetGuide(plan.levels.back(), coarsestLines, coarsest, options.guideGain);
        if (options.leadEdges) plan.lead = LeadEdges(plan.levels.back(), coarsestLines, coarsest);
      }
      return plan;
    }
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

void PlanTexture(FillPlan& plan, const FillOptions& options, RowWorkers* workers) {
  if (plan.levels.empty() || options.fineTextureGain <= 0 || options.textureGain <= 0 ||
      plan.Coarsest() + plan.levelsForSources < options.fineTextureFrom)
    return;
  KnownTexture(plan.levels.front(), options.fineTextureGain, workers);
  std::vector<std::uint8_t> spreadFrom = TextureBesideLoneEdges(plan.levels.front(), workers);
  for (std::size_t l = 1; l < plan.levels.size(); ++l) {
    CarryTextureDown(plan.levels[l - 1], plan.levels[l]);
    spreadFrom = CarriedDown(spreadFrom, plan.levels[l - 1], plan.levels[l]);
  }
  SpreadTexture(plan.levels.back(), spreadFrom);
}

}  // namespace fillfront
