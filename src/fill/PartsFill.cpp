/*
 * Splits a hole into rectangles that lie far enough apart to be filled on their own, fills them
 * one after another and gathers their pixels in one picture. HoleParts finds the touching pieces
 * and merges near ones; FillPictureInParts runs FillPicture on each part, with a PartObserver
 * between that fill and the whole's observer. Each part starts from the same untouched picture,
 * and its share of the hole's pixels decides how far it moves the progress.
 */
#include "PartsFill.h"

#include <algorithm>
#include <numeric>

#include "FillCommand.h"

namespace fillfront {

namespace {

// Beyond this many pieces the hole is filled as one: a speckled mask would
// cost more to part than to fill.
constexpr std::size_t kMaxPieces = 512;

// A stretch of hole pixels within one row, as long as it can be inside the searched columns.
struct Run {
  int y;
  int x0;
  int x1;  // exclusive
};

// Finds the root of a run's piece, the run that is its own parent. On the way each visited entry
// is pointed at its grandparent, which shortens later walks: with 5 -> 3 -> 1, entry 5 then points
// straight at 1.
std::size_t Find(std::vector<std::size_t>& parent, std::size_t i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

// The margin grows with the longer side: a 40 x 10 piece at a share of 0.5 gets 20 pixels on every
// side, or minMargin if that is larger. The result is not cut to the picture and may have negative
// edges, so it serves for comparing, not for indexing.
Rect Grown(const Rect& r, const FillOptions& options) {
  const int side = std::max(r.right - r.left, r.bottom - r.top);
  const int margin = std::max(options.minMargin, static_cast<int>(options.marginShare * side + 0.5));
  return Rect{r.left - margin, r.top - margin, r.right + margin, r.bottom + margin};
}

// Edges are exclusive on the right and bottom, so rectangles that merely share an edge do not
// meet.
bool Meet(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Reads rows without clipping, so r must lie inside the picture, as the parts from HoleParts do.
long long PixelsIn(const std::vector<std::uint8_t>& hole, int width, const Rect& r) {
  long long n = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    const std::uint8_t* row = hole.data() + static_cast<std::size_t>(y) * width;
    for (int x = r.left; x < r.right; ++x) n += row[x] != 0;
  }
  return n;
}

}  // namespace

std::vector<Rect> HoleParts(const std::vector<std::uint8_t>& hole, int width, int height,
                            const Rect& within, const FillOptions& options) {
  const int x0 = std::max(within.left, 0), x1 = std::min(within.right, width);
  const int y0 = std::max(within.top, 0), y1 = std::min(within.bottom, height);
  // The hole's runs, row after row, joined into pieces where they touch
  // (diagonally too).
  std::vector<Run> runs;
  // Each run's parent by index into runs; a run starts as its own root.
  std::vector<std::size_t> parent;
  // The runs of the row above.
  std::size_t previousStart = 0, previousEnd = 0;
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* row = hole.data() + static_cast<std::size_t>(y) * width;
    const std::size_t start = runs.size();
    for (int x = x0; x < x1;) {
      if (!row[x]) {
        ++x;
        continue;
      }
      const int from = x;
      while (x < x1 && row[x]) ++x;
      runs.push_back({y, from, x});
      parent.push_back(runs.size() - 1);
      const Run& r = runs.back();
      // With exclusive ends, <= lets runs touch at a corner: 3 to 5 above and 5 to 8 below join,
      // while 3 to 5 and 6 to 8 do not.
      for (std::size_t i = previousStart; i < previousEnd; ++i)
        if (runs[i].x0 <= r.x1 && r.x0 <= runs[i].x1) {
          const std::size_t a = Find(parent, i), b = Find(parent, runs.size() - 1);
          // The smaller index becomes the root, which the loop over runs below relies on: a
          // piece's rectangle exists before its other runs widen it.
          if (a != b) parent[std::max(a, b)] = std::min(a, b);
        }
    }
    previousStart = start;
    previousEnd = runs.size();
  }
  if (runs.empty()) return {};

  std::vector<Rect> pieces;
  std::vector<std::size_t> pieceOf(runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const std::size_t root = Find(parent, i);
    if (root == i) {
      pieceOf[i] = pieces.size();
      pieces.push_back(Rect{runs[i].x0, runs[i].y, runs[i].x1, runs[i].y + 1});
    } else {
      // A root comes before the runs it gathers.
      pieceOf[i] = pieceOf[root];
      pieces[pieceOf[i]] = Union(pieces[pieceOf[i]], Rect{runs[i].x0, runs[i].y, runs[i].x1, runs[i].y + 1});
    }
  }
  // The merging below compares pairs and starts over after each merge, so a large count goes back
  // as one rectangle around everything.
  if (pieces.size() > kMaxPieces) {
    Rect all = pieces.front();
    for (const Rect& p : pieces) all = Union(all, p);
    return {all};
  }
  // Pieces within each other's margin fill together: merged until no two
  // parts are that near.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < pieces.size() && !merged; ++i)
      for (std::size_t j = i + 1; j < pieces.size(); ++j)
        if (Meet(Grown(pieces[i], options), pieces[j]) || Meet(Grown(pieces[j], options), pieces[i])) {
          pieces[i] = Union(pieces[i], pieces[j]);
          pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(j));
          // The union may have a wider margin than either piece and reach one already passed, so
          // the scan starts again. It ends because each merge removes a piece.
          merged = true;
          break;
        }
  }
  std::sort(pieces.begin(), pieces.end(), [](const Rect& a, const Rect& b) {
    return a.top != b.top ? a.top < b.top : a.left < b.left;
  });
  return pieces;
}

namespace {

// Hears one part's fill for the whole: its picture reaches the whole
// picture as it changes, its share of the work is weighed by its share of
// the hole, and the whole's observer decides when to stop.
class PartObserver : public FillObserver {
 public:
  PartObserver(FillObserver& whole, const Bitmap& part, Bitmap& filled,
               const std::vector<std::uint8_t>& hole, const Rect& box, double done,
               double share)
      : whole_(whole), part_(part), filled_(filled), hole_(hole), box_(box), done_(done),
        share_(share) {}
  bool WatchesPicture() const override { return whole_.WatchesPicture(); }
  void PictureChanged(const Rect& r) override {
    // Cut to this part's box, since copying beyond it could overwrite hole pixels of a part
    // already finished.
    const Rect in{std::max(r.left, box_.left), std::max(r.top, box_.top),
                  std::min(r.right, box_.right), std::min(r.bottom, box_.bottom)};
    if (in.Empty()) return;
    CopyHolePixels(part_, filled_, hole_, filled_.Width(), in);
    whole_.PictureChanged(in);
  }
  void Planned(int levels) override { whole_.Planned(levels); }
  void LevelBegun(int level) override { whole_.LevelBegun(level); }
  void Advanced(int permille) override {
    // With 0.25 of the hole done before and a share of 0.5, a part at 400 permille reports 250 +
    // 200 = 450 for the whole.
    whole_.Advanced(static_cast<int>(1000.0 * done_ + share_ * permille));
  }
  bool StopRequested() const override { return whole_.StopRequested(); }

 private:
  FillObserver& whole_;
  const Bitmap& part_;
  Bitmap& filled_;
  const std::vector<std::uint8_t>& hole_;
  Rect box_;
  double done_;   // the share of the hole in the parts before, 0 to 1
  double share_;  // this part's share of the hole
};

}  // namespace

FillOutcome FillPictureInParts(const Bitmap& picture, const std::vector<std::uint8_t>& hole,
                               const Rect& within, Bitmap& filled, FillRecord& record,
                               const FillOptions& options, FillObserver& observer) {
  const int W = picture.Width(), H = picture.Height();
  // HoleParts indexes the hole by the picture's size, so a hole of another size goes straight to
  // FillPicture.
  if (hole.size() != static_cast<std::size_t>(W) * static_cast<std::size_t>(H))
    return FillPicture(picture, hole, within, filled, record, options, observer);
  const std::vector<Rect> parts = HoleParts(hole, W, H, within, options);
  if (parts.size() <= 1) return FillPicture(picture, hole, within, filled, record, options, observer);

  std::vector<long long> pixels;
  for (const Rect& p : parts) pixels.push_back(PixelsIn(hole, W, p));
  // Not zero here, as every part holds at least one hole pixel.
  const double total = static_cast<double>(std::accumulate(pixels.begin(), pixels.end(), 0LL));
  double done = 0;
  filled = picture;
  FillRecord largest;
  long long largestPixels = -1;
  Bitmap part;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const double share = static_cast<double>(pixels[k]) / total;
    PartObserver heard(observer, part, filled, hole, parts[k], done, share);
    FillRecord partRecord;
    const FillOutcome outcome =
        FillPicture(picture, hole, parts[k], part, partRecord, options, heard);
    // Leaves early with the finished parts already in filled and record not yet written.
    if (outcome != FillOutcome::Filled) return outcome;
    // Copied again in full, because the part's fill need not have reported its final pixels
    // through PictureChanged.
    CopyHolePixels(part, filled, hole, W, parts[k]);
    done += share;
    // The record handed back is that of the part with the most hole pixels; among equals the first
    // stays.
    if (pixels[k] > largestPixels) {
      largestPixels = pixels[k];
      largest = std::move(partRecord);
    }
  }
  // The summed shares are rounded down to whole permille and may end just short of 1000.
  observer.Advanced(1000);
  record = std::move(largest);
  return FillOutcome::Filled;
}

FillOutcome FillPictureInParts(const Bitmap& picture, const std::vector<std::uint8_t>& hole,
                               const Rect& within, Bitmap& filled, FillRecord& record,
                               const FillOptions& options, const PictureProgress& progress,
                               FillControl* control) {
  ControlObserver observer(progress, control);
  return FillPictureInParts(picture, hole, within, filled, record, options, observer);
}

}  // namespace fillfront
