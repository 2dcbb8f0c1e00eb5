#include "ExemplarFill.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <queue>
#include <stdexcept>

#include "RowWorkers.h"
#include "analysis/FillFront.h"
#include "grid/RgbToLab.h"

namespace fillfront {

namespace {

constexpr int kR = kFillPatchRadius;
constexpr int kSide = 2 * kR + 1;
// Central differences of the lightness, scaled so that white is 255.
constexpr float kLightnessHalfStep = static_cast<float>(0.5 * 255.0 / 142.478876);

// The best candidate of a search: least distance, then first by row, then
// column.
struct Candidate {
  float distance = std::numeric_limits<float>::infinity();
  int x = -1;
  int y = -1;
  bool BetterThan(const Candidate& o) const {
    if (distance != o.distance) return distance < o.distance;
    if (y != o.y) return y < o.y;
    return x < o.x;
  }
};

// The best few candidates, best first.
struct Best {
  static constexpr int kMax = 8;
  Candidate c[kMax];
  int n = 0;
  int limit = 1;

  // Whether k would be kept.  Candidates may come in any order: of equal
  // distances the one first by row, then column, is kept all the same.
  bool Takes(const Candidate& k) const { return n < limit || k.BetterThan(c[n - 1]); }
  void Insert(const Candidate& k) {
    int i = n < limit ? n++ : n - 1;
    while (i > 0 && k.BetterThan(c[i - 1])) {
      c[i] = c[i - 1];
      --i;
    }
    c[i] = k;
  }
  static Best Merge(const Best& a, const Best& b) {
    Best m;
    m.limit = a.limit;
    int i = 0, j = 0;
    while (m.n < m.limit && (i < a.n || j < b.n))
      m.c[m.n++] = (j >= b.n || (i < a.n && !b.c[j].BetterThan(a.c[i]))) ? a.c[i++] : b.c[j++];
    return m;
  }
};

// One known pixel of the target patch: its offset and its colour.
struct TargetPixel {
  int dx;
  int dy;
  float l;
  float a;
  float b;
  float t;  // the texture plane's value; 0 without one
};

// One unknown pixel of the target patch in the guide plane.
struct GuidePixel {
  int dx;
  int dy;
  float g;
};

struct HeapEntry {
  double priority;
  int y;
  int x;
  std::uint16_t stamp;
  float confidence;
  double data;
  float lead;
  // std::priority_queue puts the greatest on top: the greatest lead, then
  // the highest priority, then topmost, then leftmost.
  bool operator<(const HeapEntry& o) const {
    if (lead != o.lead) return lead < o.lead;
    if (priority != o.priority) return priority < o.priority;
    if (y != o.y) return y > o.y;
    return x > o.x;
  }
};

// Sixteen candidates' sums: the compiler maps it onto the widest vectors of
// the machine (one AVX-512 register, two AVX ones, four SSE ones).
typedef float Lanes __attribute__((vector_size(64)));
constexpr int kLanes = 16;
// Candidates summed together: two sets of lanes, so that one set's
// additions need not wait for the other's.
constexpr int kBlock = 2 * kLanes;
// The colour planes reach this far past their last pixel, so that the last
// block of a row may read past the row's end (into the next row, or the
// padding) for candidates it then ignores.
constexpr int kPlanePadding = kBlock + 2 * kFillPatchRadius;

// On x86 RowDistances is built three times, for AVX-512, AVX2 and the
// machine's base, and the loader picks the widest that runs; elsewhere
// once, for the base.
#if defined(__x86_64__) || defined(__i386__)
#define FILLFRONT_WIDEST_VECTORS __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define FILLFRONT_WIDEST_VECTORS
#endif

// The distances of the candidate centres (x0 + i, y) for i < n to the
// target, each summed over the target's known pixels in their order, then
// (when guideCount is above 0) over the guide plane G at the target's
// unknown pixels.  Each candidate's sum keeps that order, so the result
// does not depend on how wide the machine's vectors are.  A block whose partial sums all exceed
// `bound` stops early and reports infinity: sums only grow, so none of its
// candidates could come under the bound.  `out` has room for n rounded up
// to a whole block.
FILLFRONT_WIDEST_VECTORS void RowDistances(
    const float* L, const float* A, const float* B, const float* T, int stride,
    const TargetPixel* target, int targetCount, const float* G, const GuidePixel* guide,
    int guideCount, int x0, int y, int n, float bound, float* out) {
  constexpr int kCheckEvery = 8;
  for (int i0 = 0; i0 < n; i0 += kBlock) {
    Lanes first = {}, second = {};
    bool abandoned = false;
    for (int k = 0; k < targetCount && !abandoned; ++k) {
      const TargetPixel& t = target[k];
      const std::size_t start = static_cast<std::size_t>(y + t.dy) * stride + (x0 + i0 + t.dx);
      // Loaded in place: a helper returning a vector would pass it by
      // another convention than the clones', which compilers refuse or get
      // wrong without optimisation.
      Lanes l0, l1, a0, a1, b0, b1;
      std::memcpy(&l0, L + start, sizeof l0);
      std::memcpy(&l1, L + start + kLanes, sizeof l1);
      std::memcpy(&a0, A + start, sizeof a0);
      std::memcpy(&a1, A + start + kLanes, sizeof a1);
      std::memcpy(&b0, B + start, sizeof b0);
      std::memcpy(&b1, B + start + kLanes, sizeof b1);
      const Lanes dl0 = l0 - t.l, dl1 = l1 - t.l;
      const Lanes da0 = a0 - t.a, da1 = a1 - t.a;
      const Lanes db0 = b0 - t.b, db1 = b1 - t.b;
      first += dl0 * dl0 + da0 * da0 + db0 * db0;
      second += dl1 * dl1 + da1 * da1 + db1 * db1;
      if (T != nullptr) {
        Lanes t0, t1;
        std::memcpy(&t0, T + start, sizeof t0);
        std::memcpy(&t1, T + start + kLanes, sizeof t1);
        const Lanes dt0 = t0 - t.t, dt1 = t1 - t.t;
        first += dt0 * dt0;
        second += dt1 * dt1;
      }
      if (k % kCheckEvery == kCheckEvery - 1) {
        // Only the block's own candidates count: lanes past n read pixels
        // that may not have been converted.
        float least = first[0];
        for (int j = 0; j < std::min(kBlock, n - i0); ++j)
          least = std::min(least, j < kLanes ? first[j] : second[j - kLanes]);
        abandoned = least > bound;
      }
    }
    if (abandoned) {
      std::fill(out + i0, out + i0 + kBlock, std::numeric_limits<float>::infinity());
      continue;
    }
    // Only a block still under the bound: the guide only adds.
    for (int k = 0; k < guideCount; ++k) {
      const GuidePixel& t = guide[k];
      const std::size_t start = static_cast<std::size_t>(y + t.dy) * stride + (x0 + i0 + t.dx);
      Lanes g0, g1;
      std::memcpy(&g0, G + start, sizeof g0);
      std::memcpy(&g1, G + start + kLanes, sizeof g1);
      const Lanes d0 = g0 - t.g, d1 = g1 - t.g;
      first += d0 * d0;
      second += d1 * d1;
    }
    std::memcpy(out + i0, &first, sizeof first);
    std::memcpy(out + i0 + kLanes, &second, sizeof second);
  }
}

class Filler {
 public:
  Filler(Bitmap& result, const std::vector<std::uint8_t>& hole, int w, int h, Grid& grid, int W,
         int H, const FillOptions& options, const ExemplarGuide& guide)
      : result_(result),
        w_(w),
        h_(h),
        grid_(grid),
        W_(W),
        H_(H),
        options_(options),
        lead_(guide.lead),
        leadLine_(guide.leadLine),
        streaks_(guide.streakWeight > 0 ? guide.streaks : nullptr),
        streakWeight_(static_cast<float>(guide.streakWeight)),
        everyQuadrant_(guide.everyQuadrant),
        workers_(options.threads) {
    const std::size_t n = static_cast<std::size_t>(w) * h;
    known_.resize(n);
    for (std::size_t i = 0; i < n; ++i) known_[i] = hole[i] == 0;
    remaining_ = static_cast<std::size_t>(std::count(known_.begin(), known_.end(), 0));
    BuildValidCentres();
    if (guide.plane != nullptr && guide.weight > 0 &&
        std::any_of(guide.plane, guide.plane + n, [](std::uint8_t v) { return v != 0; })) {
      // 255 weighs as a lightness of 100.
      const float scale = static_cast<float>(100.0 / 255.0 * std::sqrt(guide.weight));
      G_.reset(new float[n + kPlanePadding]());
      for (std::size_t i = 0; i < n; ++i) G_[i] = guide.plane[i] * scale;
    }
    if (guide.texture != nullptr && guide.textureWeight > 0) {
      // A feature of 255 weighs as a lightness of 100, as the guide's.
      const float scale = static_cast<float>(100.0 / 255.0 * std::sqrt(guide.textureWeight));
      T_.reset(new float[n + kPlanePadding]());
      for (std::size_t i = 0; i < n; ++i) T_[i] = known_[i] ? guide.texture[i] * scale : 0.0f;
    }
  }

  bool HasSourcePatch() const { return anyValid_; }
  bool HasHole() const { return remaining_ > 0; }

  // False when the observer asked it to stop.
  bool Run(FillRecord& record, FillObserver& observer);

 private:
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * w_ + x; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
  bool Known(int x, int y) const { return Inside(x, y) && known_[Index(x, y)]; }

  void BuildValidCentres();
  bool AnyValidCentreIn(int x0, int y0, int x1, int y1) const;
  // The valid centres in [x0, x1] x [y0, y1] (with everyQuadrant_ only).
  std::uint32_t ValidCentresIn(int x0, int y0, int x1, int y1) const;
  // Whether each quadrant of [x0, x1] x [y0, y1] around the target (px,
  // py) holds a valid centre, of those at least a patch's radius across.
  bool EveryQuadrantHoldsOne(int x0, int y0, int x1, int y1, int px, int py) const;
  // Converts the known pixels of rows y0 to y1 to CIELab, once: only the
  // rows that searches reach are ever converted.
  void ConvertRows(int y0, int y1);
  void SetConfidenceMap();
  bool OnFront(int x, int y) const;
  double DataTerm(int x, int y) const;
  void Prioritise(int x, int y);
  Best Search(int px, int py);
  // The search over the valid centres within `radius` of the target (the
  // square doubled until it holds one), those of `along` alone unless 0.
  Best SearchWithin(int px, int py, int radius, std::uint8_t along);
  // The distance of the candidate centred at (cx, cy), infinity once past
  // `bound`.
  float CandidateDistance(int cx, int cy, float bound) const;
  // What a source at offset (ox, oy) from the target costs for lying off
  // the line through it along its streak (ax, ay): the weight times the
  // square of its distance from the line times the square root of the
  // streak's sureness, that product at most a patch's radius.
  float StreakCost(int ox, int oy, float ax, float ay) const {
    const float across = std::min(std::fabs(static_cast<float>(ox) * ay - static_cast<float>(oy) * ax),
                                  static_cast<float>(kR));
    return streakWeight_ * across * across;
  }
  // Adds to `best` the valid centres along the streak through the target,
  // outside the window [x0, x1] x [y0, y1] that the search covered.
  void AlongStreak(int px, int py, float ax, float ay, int x0, int y0, int x1, int y1, Best& best);
  int Copy(int px, int py, const Best& sources, float confidence, std::int32_t step,
           std::vector<std::int32_t>& filledAt);
  void SetColour(std::size_t i, TColor c);

  Bitmap& result_;
  int w_;
  int h_;
  Grid& grid_;
  int W_;
  int H_;
  FillOptions options_;
  // ExemplarGuide's lead and leadLine.
  const float* lead_ = nullptr;
  const std::uint8_t* leadLine_ = nullptr;
  const float* streaks_ = nullptr;
  float streakWeight_ = 0;
  bool everyQuadrant_ = false;
  RowWorkers workers_;

  std::vector<std::uint8_t> known_;
  std::size_t remaining_ = 0;
  // The centres whose patch lies wholly in Φ.
  std::vector<std::uint8_t> validCentre_;
  bool anyValid_ = false;
  // The valid centres above and left of each pixel, (w + 1) x (h + 1),
  // row after row; only with everyQuadrant_.
  std::vector<std::uint32_t> validSum_;
  // CIELab of the known pixels, in the rows converted so far.
  // Left unset where not converted: only the rows that searches reach are
  // written, so a small hole costs the system only their pages.  Nothing
  // reads a value that was not converted, but for the candidates past a
  // row's end that a vector of them reads and ignores.
  std::unique_ptr<float[]> L_, A_, B_;
  std::vector<std::uint8_t> rowConverted_;
  // Counts the priorities given to each pixel, so that the heap's older
  // entries are known as such; a pixel is re-prioritised at most once per
  // patch placed within reach of it, far fewer than 65536 times.
  std::vector<std::uint16_t> stamp_;
  std::priority_queue<HeapEntry> heap_;
  std::size_t compactAt_ = 4096;
  std::vector<TargetPixel> target_;
  std::vector<int> rowOrder_;
  // The guide plane, scaled, and kPlanePadding zeros past it; none
  // without a guide or where it is empty.
  std::unique_ptr<float[]> G_;
  std::vector<GuidePixel> guideTarget_;
  // ExemplarGuide's texture, scaled, at the known pixels (copied with the
  // colours into those filled), and kPlanePadding zeros past it; none
  // without one.
  std::unique_ptr<float[]> T_;
};

void Filler::BuildValidCentres() {
  // A centre is valid when its 9 x 9 window lies inside and holds no hole
  // pixel: hole pixels counted down each column over the last 9 rows, then
  // along the row over 9 columns.
  validCentre_.assign(static_cast<std::size_t>(w_) * h_, 0);
  std::vector<int> column(static_cast<std::size_t>(w_), 0);
  for (int y = 0; y < h_; ++y) {
    for (int x = 0; x < w_; ++x) {
      column[x] += known_[Index(x, y)] ? 0 : 1;
      if (y >= kSide) column[x] -= known_[Index(x, y - kSide)] ? 0 : 1;
    }
    if (y < kSide - 1) continue;
    int holes = 0;
    for (int x = 0; x < w_; ++x) {
      holes += column[x];
      if (x >= kSide) holes -= column[x - kSide];
      if (x >= kSide - 1 && holes == 0) {
        validCentre_[Index(x - kR, y - kR)] = 1;
        anyValid_ = true;
      }
    }
  }
  if (!everyQuadrant_) return;
  const std::size_t stride = static_cast<std::size_t>(w_) + 1;
  validSum_.assign(stride * (static_cast<std::size_t>(h_) + 1), 0);
  for (int y = 0; y < h_; ++y) {
    std::uint32_t row = 0;
    for (int x = 0; x < w_; ++x) {
      row += validCentre_[Index(x, y)];
      validSum_[(y + 1) * stride + x + 1] = validSum_[y * stride + x + 1] + row;
    }
  }
}

bool Filler::AnyValidCentreIn(int x0, int y0, int x1, int y1) const {
  if (x1 < x0) return false;
  for (int y = y0; y <= y1; ++y)
    if (std::memchr(validCentre_.data() + Index(x0, y), 1, static_cast<std::size_t>(x1 - x0 + 1)))
      return true;
  return false;
}

std::uint32_t Filler::ValidCentresIn(int x0, int y0, int x1, int y1) const {
  if (x1 < x0 || y1 < y0) return 0;
  const std::size_t stride = static_cast<std::size_t>(w_) + 1;
  return validSum_[(y1 + 1) * stride + x1 + 1] - validSum_[y0 * stride + x1 + 1] -
         validSum_[(y1 + 1) * stride + x0] + validSum_[y0 * stride + x0];
}

bool Filler::EveryQuadrantHoldsOne(int x0, int y0, int x1, int y1, int px, int py) const {
  // A target within a patch's radius of the area's border splits the
  // square at its first centre.
  const int xm = std::clamp(px, x0, x1), ym = std::clamp(py, y0, y1);
  const int xs[2][2] = {{x0, xm - 1}, {xm + 1, x1}};
  const int ys[2][2] = {{y0, ym - 1}, {ym + 1, y1}};
  for (const auto& xq : xs)
    for (const auto& yq : ys)
      if (xq[1] >= xq[0] + kR && yq[1] >= yq[0] + kR && ValidCentresIn(xq[0], yq[0], xq[1], yq[1]) == 0)
        return false;
  return true;
}

void Filler::SetColour(std::size_t i, TColor c) {
  Inpaint cell;
  RgbToLab(cell, RedOf(c), GreenOf(c), BlueOf(c));
  L_[i] = static_cast<float>(cell.L);
  A_[i] = static_cast<float>(cell.A);
  B_[i] = static_cast<float>(cell.B);
}

void Filler::ConvertRows(int y0, int y1) {
  y0 = std::max(y0, 0);
  y1 = std::min(y1, h_ - 1);
  while (y0 <= y1 && rowConverted_[y0]) ++y0;
  while (y1 >= y0 && rowConverted_[y1]) --y1;
  if (y0 > y1) return;
  // Rows apart are independent: the workers share them.
  workers_.Reduce<int>(
      y0, y1 + 1, 0,
      [&](int y, int&, std::vector<float>&) {
        if (rowConverted_[y]) return;
        // Photographs repeat colours from pixel to pixel: the last one is kept.
        const TColor* row = result_.Row(y);
        TColor last = kInvalidColor;
        float lab[3] = {};
        for (int x = 0; x < w_; ++x) {
          const std::size_t i = Index(x, y);
          if (!known_[i]) continue;
          if (row[x] != last) {
            SetColour(i, row[x]);
            last = row[x];
            lab[0] = L_[i];
            lab[1] = A_[i];
            lab[2] = B_[i];
          } else {
            L_[i] = lab[0];
            A_[i] = lab[1];
            B_[i] = lab[2];
          }
        }
      },
      [](int, int) { return 0; });
  for (int y = y0; y <= y1; ++y) rowConverted_[y] = 1;
}

void Filler::SetConfidenceMap() {
  for (int x = 0; x < W_; ++x) {
    Inpaint* column = grid_.Column(x);
    for (int y = 0; y < H_; ++y) column[y].Confidence = Known(x, y) || !Inside(x, y) ? 1.0f : 0.0f;
  }
}

bool Filler::OnFront(int x, int y) const {
  if (!Inside(x, y) || known_[Index(x, y)]) return false;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if ((dx != 0 || dy != 0) && Known(x + dx, y + dy)) return true;
  return false;
}

double Filler::DataTerm(int x, int y) const {
  auto m = [&](int dx, int dy) { return Known(x + dx, y + dy) ? 1 : 0; };
  const int nx = (m(1, -1) + 2 * m(1, 0) + m(1, 1)) - (m(-1, -1) + 2 * m(-1, 0) + m(-1, 1));
  const int ny = (m(-1, 1) + 2 * m(0, 1) + m(1, 1)) - (m(-1, -1) + 2 * m(0, -1) + m(1, -1));
  if (nx == 0 && ny == 0) return 0.0;

  float bestGx = 0, bestGy = 0, bestMagnitude = 0;
  for (int qy = y - kR; qy <= y + kR; ++qy)
    for (int qx = x - kR; qx <= x + kR; ++qx) {
      if (!Known(qx, qy) || !Known(qx - 1, qy) || !Known(qx + 1, qy) || !Known(qx, qy - 1) ||
          !Known(qx, qy + 1))
        continue;
      const float gx = (L_[Index(qx + 1, qy)] - L_[Index(qx - 1, qy)]) * kLightnessHalfStep;
      const float gy = (L_[Index(qx, qy + 1)] - L_[Index(qx, qy - 1)]) * kLightnessHalfStep;
      const float magnitude = gx * gx + gy * gy;
      if (magnitude > bestMagnitude) {
        bestMagnitude = magnitude;
        bestGx = gx;
        bestGy = gy;
      }
    }
  const double length = std::sqrt(static_cast<double>(nx) * nx + static_cast<double>(ny) * ny);
  // The isophote (-gy, gx) against the unit normal.
  const double along = (-static_cast<double>(bestGy) * nx + static_cast<double>(bestGx) * ny) / length;
  return std::min(1.0, std::fabs(along) / 255.0);
}

void Filler::Prioritise(int x, int y) {
  ConvertRows(y - kR - 1, y + kR + 1);
  const float confidence = static_cast<float>(PatchConfidence(grid_, W_, H_, x, y));
  const double data = DataTerm(x, y);
  const double priority = static_cast<double>(confidence) * (data + options_.dataFloor);
  const std::size_t i = Index(x, y);
  heap_.push({priority, y, x, ++stamp_[i], confidence, data, lead_ != nullptr ? lead_[i] : 0.0f});
}

Best Filler::Search(int px, int py) {
  // The target patch's known pixels, row by row.
  ConvertRows(py - kR, py + kR);
  target_.clear();
  for (int dy = -kR; dy <= kR; ++dy)
    for (int dx = -kR; dx <= kR; ++dx)
      if (Known(px + dx, py + dy)) {
        const std::size_t i = Index(px + dx, py + dy);
        target_.push_back({dx, dy, L_[i], A_[i], B_[i], T_ ? T_[i] : 0.0f});
      }
  // The guide at the patch's unknown pixels, where any of them is on it.
  guideTarget_.clear();
  if (G_) {
    bool any = false;
    for (int dy = -kR; dy <= kR && !any; ++dy)
      for (int dx = -kR; dx <= kR && !any; ++dx)
        any = Inside(px + dx, py + dy) && !Known(px + dx, py + dy) &&
              G_[Index(px + dx, py + dy)] != 0;
    if (any)
      for (int dy = -kR; dy <= kR; ++dy)
        for (int dx = -kR; dx <= kR; ++dx)
          if (Inside(px + dx, py + dy) && !Known(px + dx, py + dy))
            guideTarget_.push_back({dx, dy, G_[Index(px + dx, py + dy)]});
  }

  // A leading pixel's edge is copied from its own patches where it runs
  // outside the hole, however far; where none is whole, as any other.
  const std::uint8_t along = leadLine_ != nullptr ? leadLine_[Index(px, py)] : 0;
  if (along != 0) {
    Best found = SearchWithin(px, py, std::max(w_, h_), along);
    if (found.n > 0) return found;
  }
  return SearchWithin(px, py, std::max(1, options_.searchRadius), 0);
}

Best Filler::SearchWithin(int px, int py, int radius, std::uint8_t along) {
  int x0, y0, x1, y1;
  // With everyQuadrant_, once more at most past the first square that
  // holds a valid centre.
  bool grown = !everyQuadrant_ || along != 0;
  for (;;) {
    x0 = std::max(kR, px - radius);
    y0 = std::max(kR, py - radius);
    x1 = std::min(w_ - 1 - kR, px + radius);
    y1 = std::min(h_ - 1 - kR, py + radius);
    // The whole area holds one, so this ends.
    if (AnyValidCentreIn(x0, y0, x1, y1)) {
      if (grown || EveryQuadrantHoldsOne(x0, y0, x1, y1, px, py)) break;
      grown = true;
    }
    radius *= 2;
  }

  ConvertRows(y0 - kR, y1 + kR);
  const float ax = streaks_ != nullptr ? streaks_[2 * Index(px, py)] : 0.0f;
  const float ay = streaks_ != nullptr ? streaks_[2 * Index(px, py) + 1] : 0.0f;
  Best none;
  none.limit = std::clamp(options_.blend, 1, Best::kMax);
  // Rows from the target's outwards: the closest patches are often the
  // best, and finding them first lets the kernel give up on more blocks.
  rowOrder_.clear();
  for (int d = 0; rowOrder_.size() < static_cast<std::size_t>(y1 - y0 + 1); ++d) {
    if (py - d >= y0 && py - d <= y1) rowOrder_.push_back(py - d);
    if (d > 0 && py + d >= y0 && py + d <= y1) rowOrder_.push_back(py + d);
  }
  Best found = workers_.Reduce<Best>(
      0, static_cast<int>(rowOrder_.size()), none,
      [&](int row, Best& best, std::vector<float>& distances) {
        const int y = rowOrder_[static_cast<std::size_t>(row)];
        // Only the stretch from the row's first to its last valid centre.
        const std::uint8_t* valid = validCentre_.data() + Index(0, y);
        const std::uint8_t* line = along != 0 ? leadLine_ + Index(0, y) : nullptr;
        const auto takes = [&](int x) { return valid[x] != 0 && (line == nullptr || line[x] == along); };
        int first = x0, last = x1;
        while (first <= last && !takes(first)) ++first;
        while (last >= first && !takes(last)) --last;
        if (first > last) return;
        const int count = last - first + 1;
        distances.resize(static_cast<std::size_t>(count + kBlock));
        const float bound = best.n < best.limit ? std::numeric_limits<float>::infinity()
                                                : best.c[best.n - 1].distance;
        RowDistances(L_.get(), A_.get(), B_.get(), T_.get(), w_, target_.data(),
                     static_cast<int>(target_.size()), G_.get(), guideTarget_.data(),
                     static_cast<int>(guideTarget_.size()), first, y, count, bound,
                     distances.data());
        if (ax != 0 || ay != 0)
          for (int i = 0; i < count; ++i) distances[i] += StreakCost(first + i - px, y - py, ax, ay);
        for (int i = 0; i < count; ++i)
          if (takes(first + i) && best.Takes({distances[i], first + i, y}))
            best.Insert({distances[i], first + i, y});
      },
      Best::Merge);
  if (along == 0 && ax * ax + ay * ay >= kStreakLineSure) AlongStreak(px, py, ax, ay, x0, y0, x1, y1, found);
  return found;
}

float Filler::CandidateDistance(int cx, int cy, float bound) const {
  float sum = 0;
  for (const TargetPixel& t : target_) {
    const std::size_t i = Index(cx + t.dx, cy + t.dy);
    const float dl = L_[i] - t.l, da = A_[i] - t.a, db = B_[i] - t.b;
    sum += dl * dl + da * da + db * db;
    if (T_) {
      const float dt = T_[i] - t.t;
      sum += dt * dt;
    }
    if (sum > bound) return std::numeric_limits<float>::infinity();
  }
  for (const GuidePixel& g : guideTarget_) {
    const float d = G_[Index(cx + g.dx, cy + g.dy)] - g.g;
    sum += d * d;
  }
  return sum;
}

void Filler::AlongStreak(int px, int py, float ax, float ay, int x0, int y0, int x1, int y1, Best& best) {
  const double length = std::sqrt(static_cast<double>(ax) * ax + static_cast<double>(ay) * ay);
  const double dx = ax / length, dy = ay / length;
  for (int sign = -1; sign <= 1; sign += 2)
    for (int t = 1, taken = 0; taken < kStreakLineCentres; ++t) {
      const double fx = px + sign * t * dx, fy = py + sign * t * dy;
      if (fx < kR - 1 || fy < kR - 1 || fx > w_ - kR || fy > h_ - kR) break;
      // The line and a pixel to each side of it.
      for (int side = -1; side <= 1; ++side) {
        const int cx = static_cast<int>(std::lround(fx - side * dy));
        const int cy = static_cast<int>(std::lround(fy + side * dx));
        if (cx < kR || cy < kR || cx >= w_ - kR || cy >= h_ - kR) continue;
        if (cx >= x0 && cx <= x1 && cy >= y0 && cy <= y1) continue;  // the window's
        if (!validCentre_[Index(cx, cy)]) continue;
        bool seen = false;
        for (int k = 0; k < best.n && !seen; ++k) seen = best.c[k].x == cx && best.c[k].y == cy;
        if (seen) continue;
        ++taken;
        ConvertRows(cy - kR, cy + kR);
        const float bound =
            best.n < best.limit ? std::numeric_limits<float>::infinity() : best.c[best.n - 1].distance;
        const Candidate c{CandidateDistance(cx, cy, bound) + StreakCost(cx - px, cy - py, ax, ay), cx, cy};
        if (best.Takes(c)) best.Insert(c);
      }
    }
}

int Filler::Copy(int px, int py, const Best& sources, float confidence, std::int32_t step,
                 std::vector<std::int32_t>& filledAt) {
  int filled = 0;
  const int n = sources.n;
  for (int dy = -kR; dy <= kR; ++dy)
    for (int dx = -kR; dx <= kR; ++dx) {
      const int tx = px + dx, ty = py + dy;
      if (!Inside(tx, ty) || known_[Index(tx, ty)]) continue;
      const std::size_t t = Index(tx, ty);
      if (n == 1) {
        const std::size_t s = Index(sources.c[0].x + dx, sources.c[0].y + dy);
        result_.SetPixel(tx, ty, result_.Pixel(sources.c[0].x + dx, sources.c[0].y + dy));
        L_[t] = L_[s];
        A_[t] = A_[s];
        B_[t] = B_[s];
        if (T_) T_[t] = T_[s];
      } else {
        // The mean of the best patches, rounded per channel.
        int r = 0, g = 0, b = 0;
        for (int k = 0; k < n; ++k) {
          const TColor c = result_.Pixel(sources.c[k].x + dx, sources.c[k].y + dy);
          r += RedOf(c);
          g += GreenOf(c);
          b += BlueOf(c);
        }
        const TColor mean = RGB((r + n / 2) / n, (g + n / 2) / n, (b + n / 2) / n);
        result_.SetPixel(tx, ty, mean);
        SetColour(t, mean);
        if (T_) {
          float sum = 0;
          for (int k = 0; k < n; ++k) sum += T_[Index(sources.c[k].x + dx, sources.c[k].y + dy)];
          T_[t] = sum / static_cast<float>(n);
        }
      }
      known_[t] = 1;
      grid_(tx, ty).Confidence = confidence;
      filledAt[t] = step;
      ++filled;
    }
  remaining_ -= static_cast<std::size_t>(filled);
  return filled;
}

bool Filler::Run(FillRecord& record, FillObserver& observer) {
  record.before = result_;
  record.steps.clear();
  record.width = w_;
  record.height = h_;
  record.filledAt.assign(static_cast<std::size_t>(w_) * h_, 0);

  const std::size_t n = static_cast<std::size_t>(w_) * h_;
  L_.reset(new float[n + kPlanePadding]);
  A_.reset(new float[n + kPlanePadding]);
  B_.reset(new float[n + kPlanePadding]);
  rowConverted_.assign(static_cast<std::size_t>(h_), 0);
  SetConfidenceMap();
  stamp_.assign(n, 0);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x)
      if (OnFront(x, y)) Prioritise(x, y);

  // Beyond the patch, a fill changes the confidence and the data term of
  // front pixels up to a patch and a gradient step away.
  constexpr int kReach = 2 * kR + 1;
  while (remaining_ > 0) {
    if (heap_.empty()) throw std::logic_error("fill front lost with pixels left to fill");
    const HeapEntry top = heap_.top();
    heap_.pop();
    const std::size_t i = Index(top.x, top.y);
    if (known_[i] || top.stamp != stamp_[i]) continue;

    const Best sources = Search(top.x, top.y);
    const Candidate& source = sources.c[0];
    const auto step = static_cast<std::int32_t>(record.steps.size() + 1);
    const int filled = Copy(top.x, top.y, sources, top.confidence, step, record.filledAt);
    record.steps.push_back({top.x, top.y, top.confidence, top.data, top.priority, source.x, source.y,
                            source.distance, filled});

    for (int y = std::max(0, top.y - kReach); y <= std::min(h_ - 1, top.y + kReach); ++y)
      for (int x = std::max(0, top.x - kReach); x <= std::min(w_ - 1, top.x + kReach); ++x)
        if (OnFront(x, y)) Prioritise(x, y);

    // Outdated entries pile up in the heap: drop them now and then, so it
    // holds about as many entries as the front has pixels.
    if (heap_.size() > compactAt_) {
      std::vector<HeapEntry> live;
      while (!heap_.empty()) {
        const HeapEntry& e = heap_.top();
        const std::size_t k = Index(e.x, e.y);
        if (!known_[k] && e.stamp == stamp_[k]) live.push_back(e);
        heap_.pop();
      }
      heap_ = std::priority_queue<HeapEntry>(std::less<HeapEntry>(), std::move(live));
      compactAt_ = std::max<std::size_t>(4096, 4 * heap_.size());
    }

    observer.PictureChanged(Rect{std::max(0, top.x - kR), std::max(0, top.y - kR),
                                 std::min(w_, top.x + kR + 1), std::min(h_, top.y + kR + 1)});
    if (observer.StopRequested()) return false;
  }
  record.after = result_;
  return true;
}

// The observer of a fill that reports to a progress function.
class ProgressObserver : public FillObserver {
 public:
  explicit ProgressObserver(const FillProgress& progress) : progress_(progress) {}
  bool WatchesPicture() const override { return static_cast<bool>(progress_); }
  void PictureChanged(const Rect& changed) override {
    if (progress_) progress_(changed);
  }

 private:
  const FillProgress& progress_;
};

}  // namespace

FillOutcome ExemplarFill(Bitmap& result, const std::vector<std::uint8_t>& hole, int width,
                         int height, Grid& grid, int W, int H, FillRecord& record,
                         const FillOptions& options, FillObserver& observer) {
  return ExemplarFill(result, hole, width, height, grid, W, H, record, options, observer,
                      ExemplarGuide{});
}

FillOutcome ExemplarFill(Bitmap& result, const std::vector<std::uint8_t>& hole, int width,
                         int height, Grid& grid, int W, int H, FillRecord& record,
                         const FillOptions& options, FillObserver& observer,
                         const ExemplarGuide& guide) {
  if (width < 0 || height < 0 || width > result.Width() || height > result.Height() ||
      width > W || height > H || W > grid.Width() || H > grid.Height() ||
      hole.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    throw std::invalid_argument("fill area larger than the bitmap, the grid or the hole mask");
  Filler filler(result, hole, width, height, grid, W, H, options, guide);
  if (filler.HasHole() && !filler.HasSourcePatch()) return FillOutcome::NoSourcePatch;
  return filler.Run(record, observer) ? FillOutcome::Filled : FillOutcome::Stopped;
}

FillOutcome ExemplarFill(Bitmap& result, const std::vector<std::uint8_t>& hole, int width,
                         int height, Grid& grid, int W, int H, FillRecord& record,
                         const FillOptions& options, const FillProgress& progress) {
  ProgressObserver observer(progress);
  return ExemplarFill(result, hole, width, height, grid, W, H, record, options, observer);
}

}  // namespace fillfront
