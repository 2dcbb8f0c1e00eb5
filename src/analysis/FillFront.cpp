/*
 * Follows an outline of red pixels and scores each pixel it visits by how much of its 9 x 9
 * surroundings counts as known. AnalyseFillFront resets the confidences, finds the start and hands
 * a WalkState to TraceFillFront, which alternates PatchConfidence with FindNextFrontPixel until
 * the walk ends. Scores are written into the grid they are computed from, so each one enters the
 * sums of nearby pixels visited later; the order of the walk therefore shapes the results.
 */
#include "FillFront.h"

#include <cfloat>
#include <cstring>
#include <unordered_set>

#include "platform/NumText.h"

namespace fillfront {

static_assert(LDBL_MANT_DIG == 64,
              "The patch confidence is defined on the 80-bit extended format; this "
              "compiler's long double is another format");

namespace {

// 1/81 rounded to the nearest extended value.
constexpr long double kOneEightyFirst = 1.0L / 81.0L;

bool IsRedInside(const Canvas& result, int w, int h, std::int64_t x, std::int64_t y) {
  return x >= 0 && y >= 0 && x < w && y < h && result.Pixel(x, y) == kRed;
}

// StartPoint and MaxPoint are left out here and in StateEqual: neither influences which neighbour
// comes next, so two states alike in the hashed fields continue along the same path.
struct StateHash {
  std::size_t operator()(const WalkState& s) const {
    std::uint64_t v = 1469598103934665603ull;
    for (std::int32_t part : {s.CurrentPoint.x, s.CurrentPoint.y, s.PreviousPoint.x,
                              s.PreviousPoint.y, s.EarlierPoint.x, s.EarlierPoint.y, s.StepState}) {
      v ^= static_cast<std::uint32_t>(part);
      v *= 1099511628211ull;
    }
    return static_cast<std::size_t>(v);
  }
};
struct StateEqual {
  bool operator()(const WalkState& a, const WalkState& b) const {
    return a.CurrentPoint == b.CurrentPoint && a.PreviousPoint == b.PreviousPoint &&
           a.EarlierPoint == b.EarlierPoint && a.StepState == b.StepState;
  }
};

std::string PointText(Point p) { return IntToStr(p.x) + "," + IntToStr(p.y); }

}  // namespace

void BuildConfidenceMap(const Canvas& result, Grid& grid, int w, int h) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TColor c = result.Pixel(x, y);
      grid(x, y).Confidence = (c == kRed || c == kWhite) ? 0.0f : 1.0f;
    }
}

std::optional<Point> FindStartPoint(const Canvas& result, int w, int h) {
  const Bitmap& bmp = result.GetBitmap();
  // Clipping to the bitmap as well keeps the direct row reads inside it when the working area is
  // larger.
  const int rows = std::min(h, bmp.Height());
  const int cols = std::min(w, bmp.Width());
  for (int y = 0; y < rows; ++y) {
    const TColor* row = bmp.Row(y);
    for (int x = 0; x < cols; ++x)
      if (row[x] == kRed) return Point{x, y};
  }
  return std::nullopt;
}

long double PatchConfidence(const Grid& grid, int w, int h, int x, int y) {
  float sum = 0.0f;
  for (int yy = y - 4; yy <= y + 4; ++yy) {
    if (yy < 0 || yy >= h) continue;
    for (int xx = x - 4; xx <= x + 4; ++xx) {
      if (xx < 0 || xx >= w) continue;
      sum = sum + grid(xx, yy).Confidence;
    }
  }
  // The divisor stays 81 at the edges: in a corner 25 cells lie inside, so even with all of them
  // at 1 the result is 25/81, about 0.309.
  return static_cast<long double>(sum) * kOneEightyFirst;
}

bool FindNextFrontPixel(WalkState& s, const Canvas& result, int w, int h) {
  static constexpr int kProbes[8][2] = {{0, -1}, {1, -1}, {1, 0},  {1, 1},
                                        {0, 1},  {-1, 1}, {-1, 0}, {-1, -1}};
  for (const auto& d : kProbes) {
    const std::int64_t qx = static_cast<std::int64_t>(s.CurrentPoint.x) + d[0];
    const std::int64_t qy = static_cast<std::int64_t>(s.CurrentPoint.y) + d[1];
    if (!IsRedInside(result, w, h, qx, qy)) continue;
    const Point q{static_cast<std::int32_t>(qx), static_cast<std::int32_t>(qy)};
    // In state 0 PreviousPoint still holds its default (0, 0). From FindStartPoint's start that
    // hides no candidate: were (0, 0) red, it would be the start itself.
    if (q == s.PreviousPoint) continue;
    // At a corner the pixel before the last can still be a neighbour, and taking it would turn the
    // walk back. With both barred, the start can be reached again on the fourth move at the
    // earliest.
    if (s.StepState == 2 && q == s.EarlierPoint) continue;
    if (s.StepState > 0) s.EarlierPoint = s.PreviousPoint;
    s.PreviousPoint = s.CurrentPoint;
    s.CurrentPoint = q;
    if (s.StepState < 2) ++s.StepState;
    return true;
  }
  return false;
}

void TraceFillFront(WalkState& s, const Canvas& result, Grid& grid, int w, int h, Host& host,
                    char decimalSeparator, std::vector<FrontStep>& steps) {
  std::unordered_set<WalkState, StateHash, StateEqual> seen;
  for (;;) {
    const Point p = s.CurrentPoint;
    Inpaint& cell = grid(p.x, p.y);
    cell.Confidence = static_cast<float>(PatchConfidence(grid, w, h, p.x, p.y));
    host.ShowMessage("cp = " + FloatToStr(cell.Confidence, decimalSeparator));
    // Strictly greater, so among equal scores the earliest visited stays. On the first step
    // MaxPoint is this very cell and nothing changes.
    if (cell.Confidence > grid(s.MaxPoint.x, s.MaxPoint.y).Confidence) s.MaxPoint = p;
    host.ShowMessage("max_cp = (" + IntToStr(s.MaxPoint.x) + " " + IntToStr(s.MaxPoint.y) + ")");
    steps.push_back({p.x, p.y, cell.Confidence, s.MaxPoint.x, s.MaxPoint.y});

    const bool moved = FindNextFrontPixel(s, result, w, h);
    // Tested before moved: a lone red pixel has no neighbour to go to, is still at the start and
    // ends with kDoneMessage.
    if (s.CurrentPoint == s.StartPoint) {
      host.ShowMessage(kDoneMessage);
      return;
    }
    if (!moved) {
      host.ShowMessage(kNotClosedMessage + PointText(s.CurrentPoint));
      return;
    }
    // There are finitely many states, so a walk that misses the start must repeat one; without
    // this check it would never end.
    if (!seen.insert(s).second) {
      host.ShowMessage(kLoopMessage + PointText(s.CurrentPoint));
      return;
    }
  }
}

void AnalyseFillFront(Workspace& ws, Host& host) {
  const int w = ws.W();
  const int h = ws.H();
  if (!ws.grid || ws.grid->Width() != w || ws.grid->Height() != h) {
    host.ShowMessage(kNoGridMessage);
    return;
  }
  const Canvas& result = ws.Image2.GetCanvas();
  // Cleared after the grid check, so a call without a matching grid leaves the last recorded front
  // alone, while a picture without an outline empties it.
  ws.lastFront.clear();
  BuildConfidenceMap(result, *ws.grid, w, h);
  const std::optional<Point> start = FindStartPoint(result, w, h);
  if (!start) {
    host.ShowMessage(kNoOutlineMessage);
    return;
  }
  host.ShowMessage(PointText(*start));
  WalkState s;
  s.StartPoint = *start;
  s.CurrentPoint = *start;
  s.MaxPoint = *start;
  TraceFillFront(s, result, *ws.grid, w, h, host, ws.decimalSeparator, ws.lastFront);
}

}  // namespace fillfront
