#include "ExemplarFill.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <stdexcept>

#include "RowWorkers.h"
#include "analysis/FillFront.h"
#include "grid/RgbToLab.h"

namespace fillfront {

namespace {

constexpr int kR = kFillPatchRadius;
constexpr int kSide = 2 * kR + 1;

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

// One known pixel of the target patch: its offset and its colour.
struct TargetPixel {
  int dx;
  int dy;
  float l;
  float a;
  float b;
};

struct HeapEntry {
  double priority;
  int y;
  int x;
  std::uint32_t stamp;
  float confidence;
  double data;
  // std::priority_queue puts the greatest on top: highest priority, then
  // topmost, then leftmost.
  bool operator<(const HeapEntry& o) const {
    if (priority != o.priority) return priority < o.priority;
    if (y != o.y) return y > o.y;
    return x > o.x;
  }
};

// The distances of the candidate centres (x0 + i, y) for i < n to the
// target, each summed over the target's known pixels in their order.  Kept
// apart so that the compiler runs the inner loop over several candidates
// at once; each candidate's sum keeps its order, so the result does not
// depend on how wide that is.
__attribute__((target_clones("avx2", "default"))) void RowDistances(
    const float* L, const float* A, const float* B, int stride, const TargetPixel* target,
    int targetCount, int x0, int y, int n, float* out) {
  std::fill(out, out + n, 0.0f);
  for (int k = 0; k < targetCount; ++k) {
    const TargetPixel& t = target[k];
    const std::size_t start = static_cast<std::size_t>(y + t.dy) * stride + (x0 + t.dx);
    const float* l = L + start;
    const float* a = A + start;
    const float* b = B + start;
    const float tl = t.l, ta = t.a, tb = t.b;
    for (int i = 0; i < n; ++i) {
      const float dl = l[i] - tl;
      const float da = a[i] - ta;
      const float db = b[i] - tb;
      out[i] += dl * dl + da * da + db * db;
    }
  }
}

class Filler {
 public:
  Filler(Bitmap& result, const std::vector<std::uint8_t>& hole, int w, int h, Grid& grid, int W,
         int H, const FillOptions& options)
      : result_(result),
        w_(w),
        h_(h),
        grid_(grid),
        W_(W),
        H_(H),
        options_(options),
        workers_(options.threads) {
    const std::size_t n = static_cast<std::size_t>(w) * h;
    known_.resize(n);
    for (std::size_t i = 0; i < n; ++i) known_[i] = hole[i] == 0;
    remaining_ = static_cast<std::size_t>(std::count(known_.begin(), known_.end(), 0));
    BuildValidCentres();
  }

  bool HasSourcePatch() const { return validPrefix_.back() > 0; }

  void Run(FillRecord& record, const FillProgress& progress);

 private:
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * w_ + x; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
  bool Known(int x, int y) const { return Inside(x, y) && known_[Index(x, y)]; }

  void BuildValidCentres();
  int ValidCentresIn(int x0, int y0, int x1, int y1) const;
  void ConvertKnownPixels();
  void SetConfidenceMap();
  bool OnFront(int x, int y) const;
  double DataTerm(int x, int y) const;
  void Prioritise(int x, int y);
  Candidate Search(int px, int py);
  int Copy(int px, int py, const Candidate& source, float confidence, std::int32_t step,
           std::vector<std::int32_t>& filledAt);
  void SetColour(std::size_t i, TColor c);

  Bitmap& result_;
  int w_;
  int h_;
  Grid& grid_;
  int W_;
  int H_;
  FillOptions options_;
  RowWorkers workers_;

  std::vector<std::uint8_t> known_;
  std::size_t remaining_ = 0;
  // Prefix sums of the centres whose patch lies wholly in Φ, (w + 1) x (h + 1).
  std::vector<std::int32_t> validPrefix_;
  std::vector<std::uint8_t> validCentre_;
  // Colour planes of the known pixels: CIELab, and grey for the gradients.
  std::vector<float> L_, A_, B_, grey_;
  TColor lastColour_ = kInvalidColor;
  float lastLab_[4] = {};
  std::vector<std::uint32_t> stamp_;
  std::priority_queue<HeapEntry> heap_;
  std::vector<TargetPixel> target_;
};

void Filler::BuildValidCentres() {
  // Integral image of the hole, then a centre is valid when its 9 x 9
  // window lies inside and holds no hole pixel.
  const int pw = w_ + 1;
  std::vector<std::int32_t> holes(static_cast<std::size_t>(pw) * (h_ + 1), 0);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x)
      holes[(y + 1) * pw + x + 1] = holes[y * pw + x + 1] + holes[(y + 1) * pw + x] -
                                    holes[y * pw + x] + (known_[Index(x, y)] ? 0 : 1);
  validCentre_.assign(static_cast<std::size_t>(w_) * h_, 0);
  for (int y = kR; y + kR < h_; ++y)
    for (int x = kR; x + kR < w_; ++x) {
      const int x0 = x - kR, y0 = y - kR, x1 = x + kR + 1, y1 = y + kR + 1;
      const int inHole =
          holes[y1 * pw + x1] - holes[y0 * pw + x1] - holes[y1 * pw + x0] + holes[y0 * pw + x0];
      validCentre_[Index(x, y)] = inHole == 0;
    }
  validPrefix_.assign(static_cast<std::size_t>(pw) * (h_ + 1), 0);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x)
      validPrefix_[(y + 1) * pw + x + 1] = validPrefix_[y * pw + x + 1] +
                                           validPrefix_[(y + 1) * pw + x] - validPrefix_[y * pw + x] +
                                           validCentre_[Index(x, y)];
}

int Filler::ValidCentresIn(int x0, int y0, int x1, int y1) const {
  const int pw = w_ + 1;
  if (x1 < x0 || y1 < y0) return 0;
  ++x1;
  ++y1;
  return validPrefix_[y1 * pw + x1] - validPrefix_[y0 * pw + x1] - validPrefix_[y1 * pw + x0] +
         validPrefix_[y0 * pw + x0];
}

void Filler::SetColour(std::size_t i, TColor c) {
  // Photographs repeat colours from pixel to pixel: the last one is kept.
  if (c != lastColour_) {
    Inpaint cell;
    RgbToLab(cell, RedOf(c), GreenOf(c), BlueOf(c));
    lastLab_[0] = static_cast<float>(cell.L);
    lastLab_[1] = static_cast<float>(cell.A);
    lastLab_[2] = static_cast<float>(cell.B);
    lastLab_[3] = static_cast<float>(RedOf(c) + GreenOf(c) + BlueOf(c)) / 3.0f;
    lastColour_ = c;
  }
  L_[i] = lastLab_[0];
  A_[i] = lastLab_[1];
  B_[i] = lastLab_[2];
  grey_[i] = lastLab_[3];
}

void Filler::ConvertKnownPixels() {
  const std::size_t n = static_cast<std::size_t>(w_) * h_;
  L_.assign(n, 0.0f);
  A_.assign(n, 0.0f);
  B_.assign(n, 0.0f);
  grey_.assign(n, 0.0f);
  for (int y = 0; y < h_; ++y) {
    const TColor* row = result_.Row(y);
    for (int x = 0; x < w_; ++x)
      if (known_[Index(x, y)]) SetColour(Index(x, y), row[x]);
  }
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
      const float gx = (grey_[Index(qx + 1, qy)] - grey_[Index(qx - 1, qy)]) * 0.5f;
      const float gy = (grey_[Index(qx, qy + 1)] - grey_[Index(qx, qy - 1)]) * 0.5f;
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
  const float confidence = static_cast<float>(PatchConfidence(grid_, W_, H_, x, y));
  const double data = DataTerm(x, y);
  const double priority = static_cast<double>(confidence) * (data + options_.dataFloor);
  const std::size_t i = Index(x, y);
  heap_.push({priority, y, x, ++stamp_[i], confidence, data});
}

Candidate Filler::Search(int px, int py) {
  // The target patch's known pixels, row by row.
  target_.clear();
  for (int dy = -kR; dy <= kR; ++dy)
    for (int dx = -kR; dx <= kR; ++dx)
      if (Known(px + dx, py + dy)) {
        const std::size_t i = Index(px + dx, py + dy);
        target_.push_back({dx, dy, L_[i], A_[i], B_[i]});
      }

  int radius = std::max(1, options_.searchRadius);
  int x0, y0, x1, y1;
  for (;;) {
    x0 = std::max(kR, px - radius);
    y0 = std::max(kR, py - radius);
    x1 = std::min(w_ - 1 - kR, px + radius);
    y1 = std::min(h_ - 1 - kR, py + radius);
    if (ValidCentresIn(x0, y0, x1, y1) > 0) break;
    radius *= 2;  // the whole area holds one, so this ends
  }

  const int n = x1 - x0 + 1;
  return workers_.Reduce<Candidate>(
      y0, y1 + 1, Candidate{},
      [&](int y, Candidate& best, std::vector<float>& distances) {
        if (ValidCentresIn(x0, y, x1, y) == 0) return;
        distances.resize(n);
        RowDistances(L_.data(), A_.data(), B_.data(), w_, target_.data(),
                     static_cast<int>(target_.size()), x0, y, n, distances.data());
        const std::uint8_t* valid = validCentre_.data() + Index(x0, y);
        for (int i = 0; i < n; ++i)
          if (valid[i] && distances[i] < best.distance) best = {distances[i], x0 + i, y};
      },
      [](const Candidate& a, const Candidate& b) { return b.BetterThan(a) ? b : a; });
}

int Filler::Copy(int px, int py, const Candidate& source, float confidence, std::int32_t step,
                 std::vector<std::int32_t>& filledAt) {
  int filled = 0;
  for (int dy = -kR; dy <= kR; ++dy)
    for (int dx = -kR; dx <= kR; ++dx) {
      const int tx = px + dx, ty = py + dy;
      if (!Inside(tx, ty) || known_[Index(tx, ty)]) continue;
      const std::size_t t = Index(tx, ty);
      const std::size_t s = Index(source.x + dx, source.y + dy);
      result_.SetPixel(tx, ty, result_.Pixel(source.x + dx, source.y + dy));
      L_[t] = L_[s];
      A_[t] = A_[s];
      B_[t] = B_[s];
      grey_[t] = grey_[s];
      known_[t] = 1;
      grid_(tx, ty).Confidence = confidence;
      filledAt[t] = step;
      ++filled;
    }
  remaining_ -= static_cast<std::size_t>(filled);
  return filled;
}

void Filler::Run(FillRecord& record, const FillProgress& progress) {
  record.before = result_;
  record.steps.clear();
  record.width = w_;
  record.height = h_;
  record.filledAt.assign(static_cast<std::size_t>(w_) * h_, 0);

  ConvertKnownPixels();
  SetConfidenceMap();
  stamp_.assign(static_cast<std::size_t>(w_) * h_, 0);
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

    const Candidate source = Search(top.x, top.y);
    const auto step = static_cast<std::int32_t>(record.steps.size() + 1);
    const int filled = Copy(top.x, top.y, source, top.confidence, step, record.filledAt);
    record.steps.push_back({top.x, top.y, top.confidence, top.data, top.priority, source.x, source.y,
                            source.distance, filled});

    for (int y = std::max(0, top.y - kReach); y <= std::min(h_ - 1, top.y + kReach); ++y)
      for (int x = std::max(0, top.x - kReach); x <= std::min(w_ - 1, top.x + kReach); ++x)
        if (OnFront(x, y)) Prioritise(x, y);

    if (progress)
      progress(Rect{std::max(0, top.x - kR), std::max(0, top.y - kR), std::min(w_, top.x + kR + 1),
                    std::min(h_, top.y + kR + 1)});
  }
  record.after = result_;
}

}  // namespace

FillOutcome ExemplarFill(Bitmap& result, const std::vector<std::uint8_t>& hole, int width,
                         int height, Grid& grid, int W, int H, FillRecord& record,
                         const FillOptions& options, const FillProgress& progress) {
  Filler filler(result, hole, width, height, grid, W, H, options);
  if (!filler.HasSourcePatch()) return FillOutcome::NoSourcePatch;
  filler.Run(record, progress);
  return FillOutcome::Filled;
}

}  // namespace fillfront
