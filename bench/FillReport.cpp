/*
 * Runs the fill and the peer programs over the benchmark's cases and prints quality, time and
 * memory as Markdown tables, on request with a picture sheet of tiles. For a set of cases, one
 * pass gathers a score for each method and case, and a second reduces these to summary rows.
 * Within a case the own fill must come first: the hole it reports decides the damaged picture the
 * peers receive, the pixels that are scored and the square the tiles show. The two scaling tables
 * run separately and look only at how time and memory grow with the hole.
 */
#include "FillReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <set>
#include <string>

#include "FillMetrics.h"
#include "FillfrontRun.h"
#include "batch/FillOrder.h"
#include "platform/ImageWriters.h"

namespace fillfront {

namespace fs = std::filesystem;

namespace {

// The outcome of one method on one case. The quality measures mean something only when the status
// is Ok; `seconds` is also used for a timeout. `note` holds the reason when there is no result and
// the memory text when there is one.
struct Score {
  PeerStatus status = PeerStatus::NotRun;
  std::string note;
  // extraMb is resident memory for the own fill and the peak for a peer.
  double psnr = 0, ssim = 0, texture = 0, centreTexture = 0, edgeF1 = 0, seconds = 0, extraMb = 0;
  bool Ok() const { return status == PeerStatus::Ok; }
};

// The values are matched to Score's fields by position, so the two orders must stay the same:
// swapped doubles would still compile. The note is left for the caller to fill in.
Score Measure(const Bitmap& filled, const Bitmap& truth, const HoleMask& hole, double seconds,
              double extraMb) {
  return {PeerStatus::Ok,
          "",
          HolePsnr(filled, truth, hole),
          HoleSsim(filled, truth, hole),
          TextureRatio(filled, hole),
          CentreTexture(filled, hole),
          EdgeF1(filled, truth, hole).f1,
          seconds,
          extraMb};
}

// Takes a copy because it sorts. An even count gives the mean of the middle two, so 1, 2, 10, 20
// has median 6; an empty list gives 0.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}
double Mean(const std::vector<double>& v) {
  return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

double HolePercent(const HoleMask& hole) {
  return 100.0 * static_cast<double>(HolePixels(hole)) / (static_cast<double>(hole.width) * hole.height);
}

// The square around the hole that a tile shows: its bounding box and a
// margin of a quarter of its size (at least 12 pixels), within the picture.
HoleBox TileBox(const HoleMask& hole) {
  const HoleBox box = BoundsOf(hole);
  const int size = std::max(box.Width(), box.Height());
  // A hole 40 x 20 has size 40 and a margin of max(12, 10) = 12, so the side is 64. The cap by
  // both picture sizes keeps the upper limits of the clamps below from going negative.
  const int side = std::min({size + 2 * std::max(12, size / 4), hole.width, hole.height});
  // Near a border the square is shifted and not cut: with its centre at 10 and a side of 64, the
  // left edge moves from -22 to 0.
  const int x0 = std::clamp((box.x0 + box.x1 + 1) / 2 - side / 2, 0, hole.width - side);
  const int y0 = std::clamp((box.y0 + box.y1 + 1) / 2 - side / 2, 0, hole.height - side);
  return {x0, y0, x0 + side - 1, y0 + side - 1};
}

// The box must be square, as TileBox makes it, or the picture would be stretched.
Bitmap Tile(const Bitmap& from, const HoleBox& box, int tile) {
  return Scaled(Crop(from, box.x0, box.y0, box.Width(), box.Height()), tile, tile);
}

// Tiles sit side + 4 pixels apart, the spacing the sheet is sized for in RunSet; the four pixels
// between them keep the sheet's white.
void PasteTile(Bitmap& sheet, const Bitmap& tile, int col, int row) {
  const int side = tile.Width();
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) sheet.SetPixel(col * (side + 4) + x, row * (side + 4) + y, tile.Pixel(x, y));
}

// The format must take exactly one double; text beyond 31 characters is cut off.
std::string Cell(double v, const char* format) {
  char text[32];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

std::string StatusText(const Score& s) {
  switch (s.status) {
    case PeerStatus::Ok: return "";
    case PeerStatus::NotRun: return s.note.empty() ? "not run" : s.note;
    case PeerStatus::Failed: return s.note.empty() ? "failed" : "failed: " + s.note;
    case PeerStatus::TimedOut: return "timed out after " + Cell(s.seconds, "%.0f") + " s";
  }
  return "";
}

void PrintScoreRow(const Case& c, double holePercent, const std::string& method, const Score& s) {
  std::printf("| %s | %dx%d | %.1f %% | %s |", c.name.c_str(), c.truth.Width(), c.truth.Height(), holePercent,
              method.c_str());
  // Both branches print seven cells after the method, so a row without a result still fills the
  // table's eleven columns.
  if (s.Ok())
    std::printf(" %.2f | %.3f | %.2f | %.2f | %.2f | %.3f | %s |\n", s.psnr, s.ssim, s.texture, s.centreTexture,
                s.edgeF1, s.seconds, s.note.c_str());
  else
    std::printf(" %s | | | | | | |\n", StatusText(s).c_str());
  // A case can take long; flushing shows each row at once, even when the output goes to a file or
  // a pipe.
  std::fflush(stdout);
}

// What RunSet hands to PrintSummary. Each list in `scores` has one entry per case in case order,
// so an index means the same case for every method. `methods` keeps the order for printing, which
// the map, sorted by name, would lose.
struct SetResult {
  std::vector<std::string> methods;
  std::map<std::string, std::vector<Score>> scores;  // per method, per case
  // Holds successful fills only, so its positions do not match case numbers.
  std::vector<double> ourCpu;
  double mostResidentMb = 0, mostHeapMb = 0;
  std::string mostCase;  // where the fill added the most memory
  double mostCasePixels = 0;
  bool residentMeasured = true;
};

// Runs every method on every case, printing a row after each run, and collects the scores and
// picture tiles on the way.
SetResult RunSet(const std::vector<Case>& cases, const std::vector<Peer>& peers, const BenchOptions& o) {
  SetResult r;
  r.methods.push_back("fillfront");
  for (const Peer& p : peers) r.methods.push_back(p.name);
  // Beside the peers there are three columns: the hole, the own fill and the untouched picture.
  const int columns = static_cast<int>(peers.size()) + 3;
  Bitmap sheet;
  if (!o.picture.empty())
    sheet = Bitmap(columns * (o.tile + 4), static_cast<int>(cases.size()) * (o.tile + 4), kWhite);

  std::set<std::string> warmed;
  std::printf("| case | picture | hole | method | PSNR (dB) | SSIM | texture | centre texture | edge F1 | "
              "fill time (s) | memory added |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // Steps are recorded for the first case only, and only when an animation was asked for.
    Ours f = FillWithFillfront(c, o.fill, o.repeat, i == 0 && !o.animation.empty());
    if (i == 0 && !o.animation.empty()) {
      if (f.record.steps.empty())
        std::fprintf(stderr, "fill_bench: the fill recorded no steps to animate\n");
      else
        batch::SaveFillAnimation(f.record, o.animation.string());
    }
    const double percent = HolePercent(f.hole);
    const Bitmap damaged = Damaged(c.truth, f.hole);
    const HoleBox tileBox = TileBox(f.hole);
    const Bitmap grey(o.tile, o.tile, RGB(128, 128, 128));
    std::vector<Bitmap> tiles;
    if (!o.picture.empty()) tiles.push_back(Tile(damaged, tileBox, o.tile));

    Score ours;
    if (f.ok) {
      ours = Measure(f.result, c.truth, f.hole, f.seconds, f.residentMb);
      ours.note = f.residentMeasured
                      ? Cell(f.residentMb, "%+.1f") + " MB resident, " + Cell(f.heapMb, "%+.1f") + " MB heap"
                      : Cell(f.heapMb, "%+.1f") + " MB heap";
      r.ourCpu.push_back(f.cpuSeconds);
      // One fill without a measurement marks the whole set, since the maximum would then not cover
      // all its cases.
      r.residentMeasured = r.residentMeasured && f.residentMeasured;
      // The case's name and size are kept with the maximum so that the summary can relate the two.
      // If no fill added resident memory, the name stays empty.
      if (f.residentMb > r.mostResidentMb) {
        r.mostResidentMb = f.residentMb;
        r.mostCase = c.name;
        r.mostCasePixels = static_cast<double>(c.truth.Width()) * c.truth.Height();
      }
      r.mostHeapMb = std::max(r.mostHeapMb, f.heapMb);
    } else {
      ours.status = PeerStatus::Failed;
      ours.note = f.why;
    }
    r.scores["fillfront"].push_back(ours);
    PrintScoreRow(c, percent, "fillfront", ours);
    if (!o.picture.empty()) tiles.push_back(f.ok ? Tile(f.result, tileBox, o.tile) : grey);
    // The filled picture has been scored and tiled by now; only the hole is still needed, so its
    // memory is given back before the peers run.
    f.result = Bitmap();

    const fs::path dir = o.work / c.name;
    // A negative maxCases means no limit; 2 means the cases with index 0 and 1.
    auto runsHere = [&](const Peer& p) { return p.maxCases < 0 || static_cast<int>(i) < p.maxCases; };
    bool anyPeer = false, anyPng = false;
    for (const Peer& p : peers)
      if (runsHere(p)) anyPeer = true, anyPng = anyPng || p.png;
    // The input files are written once per case and shared by its peers, with PNGs only if a peer
    // running on this case wants them.
    if (anyPeer) WritePeerInputs(damaged, f.hole, dir, anyPng);
    for (const Peer& p : peers) {
      Score s;
      Bitmap tile = grey;
      if (!runsHere(p)) {
        s.note = "not run (first " + std::to_string(p.maxCases) + " cases only)";
      } else {
        // The first run of a peer reads its program from the disk: one run
        // without the fill beforehand keeps that out of the times.
        const bool first = warmed.insert(p.name).second;
        // `first` is true only for the first case in which this peer runs, as the set accepts each
        // name once.
        const PeerRun run = RunPeer(p, dir, o.repeat, o.peerTimeout, first);
        s.status = run.status;
        s.seconds = run.seconds;
        // The measures use the same coordinates in both pictures, so a result of another size must
        // be turned away before it is scored.
        if (run.status == PeerStatus::Ok &&
            (run.result.Width() != c.truth.Width() || run.result.Height() != c.truth.Height())) {
          s.status = PeerStatus::Failed;
          s.note = "output of another size";
        } else if (run.status == PeerStatus::Ok) {
          // Replaces the whole score, including the status and time set above, so the note has to
          // be written after it.
          s = Measure(run.result, c.truth, f.hole, run.seconds, run.extraMb);
          s.note = Cell(run.extraMb, "%+.1f") + " MB peak";
          if (!o.picture.empty()) tile = Tile(run.result, tileBox, o.tile);
        }
        PrintScoreRow(c, percent, p.name, s);
      }
      // A peer that did not run is stored too; without the entry its later scores would slide to
      // the wrong cases.
      r.scores[p.name].push_back(s);
      if (!o.picture.empty()) tiles.push_back(std::move(tile));
    }
    if (!o.picture.empty()) {
      // The untouched picture comes last. The tiles must be pushed in the order that RunCases
      // names the columns, and a grey tile keeps the place of a method without a result.
      tiles.push_back(Tile(c.truth, tileBox, o.tile));
      for (std::size_t col = 0; col < tiles.size(); ++col)
        PasteTile(sheet, tiles[col], static_cast<int>(col), static_cast<int>(i));
    }
  }
  if (!o.picture.empty()) SavePngRgb(sheet, o.picture.string());
  return r;
}

// The peer is looked up by exactly this name; under any other, the comparison columns are left
// out.
const char* const kGmic = "G'MIC inpaint";

// A cell of the summary for one case's time: the seconds, or why there are
// none.
std::string TimeCell(const Score& s, const char* format = "%.2f") {
  switch (s.status) {
    case PeerStatus::Ok: return Cell(s.seconds, format);
    case PeerStatus::TimedOut: return "timed out";
    case PeerStatus::Failed: return "failed";
    case PeerStatus::NotRun: return "–";
  }
  return "";
}

// How many times as fast as `theirs` `ours` is.
std::string SpeedUp(double theirs, double ours) {
  // The time is floored at a millisecond to avoid dividing by zero. Ratios below 1 get a second
  // decimal: 6 s against 0.5 s prints as 12.0 x, 0.45 s against 1 s as 0.45 x.
  const double ratio = theirs / std::max(ours, 1e-3);
  return Cell(ratio, ratio < 1 ? "%.2f" : "%.1f") + " x";
}

void PrintSummary(const SetResult& r, const std::vector<Case>& cases) {
  // Equals end() when that peer is not among the methods; each comparison below checks for this
  // first.
  const auto gmic = r.scores.find(kGmic);
  std::vector<std::size_t> all(cases.size()), twelve;
  std::iota(all.begin(), all.end(), std::size_t{0});
  // Each of these cases gets a time column of its own.
  for (std::size_t i = 0; i < cases.size(); ++i)
    if (cases[i].twelveMp) twelve.push_back(i);

  std::printf("\n| method | cases | PSNR mean (dB) | PSNR >= G'MIC's | SSIM mean | texture ratio mean | "
              "centre texture mean | edge F1 mean | "
              "fill time median (s) | memory added median (MB) |");
  for (std::size_t i : twelve) std::printf(" %s (s) |", cases[i].name.c_str());
  if (gmic != r.scores.end()) std::printf(" speed-up over G'MIC (ratio of medians) |");
  // The separator needs as many cells as the header: ten fixed ones, one per 12-megapixel case and
  // one more with G'MIC.
  std::printf("\n|---|---|---|---|---|---|---|---|---|---|");
  for (std::size_t k = 0; k < twelve.size(); ++k) std::printf("---|");
  if (gmic != r.scores.end()) std::printf("---|");
  std::printf("\n");

  // Prints one summary line for method `m` over the cases in `subset`. The label is separate from
  // the method so that one method can have several lines over different cases.
  auto row = [&](const std::string& label, const std::string& m, const std::vector<std::size_t>& subset) {
    const std::vector<Score>& scores = r.scores.at(m);
    std::vector<double> psnr, ssim, texture, centre, edges, seconds, memory, ownTimes, gmicTimes;
    int atLeastGmic = 0, compared = 0;
    for (std::size_t i : subset) {
      const Score& s = scores[i];
      // Failures and timeouts do not enter the means and medians; they show only in the count.
      if (!s.Ok()) continue;
      psnr.push_back(s.psnr);
      ssim.push_back(s.ssim);
      texture.push_back(s.texture);
      centre.push_back(s.centreTexture);
      edges.push_back(s.edgeF1);
      seconds.push_back(s.seconds);
      memory.push_back(s.extraMb);
      // The comparison takes only cases that both finished, so the two medians of the speed-up
      // cover the same pictures. With G'MIC done on 3 of 10 cases, each list holds at most 3
      // times.
      if (gmic != r.scores.end() && gmic->second[i].Ok()) {
        ++compared;
        if (s.psnr >= gmic->second[i].psnr) ++atLeastGmic;
        ownTimes.push_back(s.seconds);
        gmicTimes.push_back(gmic->second[i].seconds);
      }
    }
    // Reads "6" when every case gave a result and "4 of 6" when two did not.
    std::string count = std::to_string(psnr.size());
    if (psnr.size() != subset.size()) count += " of " + std::to_string(subset.size());
    if (psnr.empty()) {
      std::printf("| %s | %s | | | | | | | | |", label.c_str(), count.c_str());
    } else {
      const std::string versus = gmic == r.scores.end() || m == kGmic
                                     ? "–"
                                     : std::to_string(atLeastGmic) + " of " + std::to_string(compared);
      std::printf("| %s | %s | %.2f | %s | %.3f | %.2f | %.2f | %.2f | %.3f | %.1f |", label.c_str(),
                  count.c_str(), Mean(psnr), versus.c_str(), Mean(ssim), Mean(texture), Mean(centre),
                  Mean(edges), Median(seconds), Median(memory));
    }
    // A 12-megapixel case outside the subset gets a dash even if the method has a time for it,
    // because the line speaks for the subset only.
    for (std::size_t i : twelve)
      std::printf(" %s |", std::find(subset.begin(), subset.end(), i) == subset.end() ? "–" : TimeCell(scores[i]).c_str());
    if (gmic != r.scores.end())
      std::printf(" %s |", m == kGmic || ownTimes.empty()
                               ? "–"
                               : SpeedUp(Median(gmicTimes), Median(ownTimes)).c_str());
    std::printf("\n");
  };
  for (const std::string& m : r.methods) {
    const std::vector<Score>& scores = r.scores.at(m);
    // Failed and timed-out cases stay in, so that the count reveals them; only those not run are
    // left out.
    std::vector<std::size_t> ran;
    for (std::size_t i = 0; i < scores.size(); ++i)
      if (scores[i].status != PeerStatus::NotRun) ran.push_back(i);
    if (ran.empty()) continue;  // a peer left out of every case of this set
    row(m == "fillfront" ? "**fillfront**" : m, m, ran);
    // A peer run on some cases only: fillfront on the same ones beside it.
    std::vector<std::size_t> ok;
    for (std::size_t i : ran)
      if (scores[i].Ok()) ok.push_back(i);
    // A peer tried on 2 of 6 cases, both finished, is followed by a line "fillfront on the same
    // 2", since the means over all six would not be comparable.
    if (m != "fillfront" && ran.size() < cases.size() && !ok.empty())
      row("fillfront on the same " + std::to_string(ok.size()), "fillfront", ok);
  }

  std::printf("\nfillfront's fill: CPU time median %.3f s (all threads).", Median(r.ourCpu));
  // The factor compares bytes with bytes: 96 MB for 12 million pixels is 96 x 2^20 / 48 million,
  // about 2.1 times. When the memory was measured but no fill added any, neither sentence is
  // printed.
  if (!r.mostCase.empty() && r.residentMeasured)
    std::printf("  It added at most %.1f MB of resident memory (%s, %.1f times the picture's 4-byte pixels); "
                "at most %.1f MB of heap.",
                r.mostResidentMb, r.mostCase.c_str(), r.mostResidentMb * (1 << 20) / (4 * r.mostCasePixels),
                r.mostHeapMb);
  else if (!r.residentMeasured)
    std::printf("  The resident memory could not be measured here (no /proc/self/clear_refs); at most %.1f MB of heap.",
                r.mostHeapMb);
  std::printf("\n");
  if (gmic != r.scores.end())
    for (std::size_t i : twelve) {
      // Index i is the same case in both lists, so each line compares two times for one picture.
      const Score &ours = r.scores.at("fillfront")[i], &theirs = gmic->second[i];
      if (ours.Ok() && theirs.Ok())
        std::printf("%s: fillfront %.2f s, G'MIC %.2f s: %.1f times as fast.\n", cases[i].name.c_str(),
                    ours.seconds, theirs.seconds, theirs.seconds / std::max(ours.seconds, 1e-4));
    }
}

}  // namespace

// Prints the rows of each case, then the summary, then a legend for the sheet whose column order
// has to follow the order of the tiles in RunSet.
void RunCases(const std::vector<Case>& cases, const std::vector<Peer>& peers, const BenchOptions& o) {
  const SetResult r = RunSet(cases, peers, o);
  PrintSummary(r, cases);
  if (!o.picture.empty()) {
    std::printf("\nColumns of %s: hole, fillfront", o.picture.c_str());
    for (const Peer& p : peers) std::printf(", %s", p.name.c_str());
    std::printf(", untouched (grey: not run or failed).\n");
  }
}

// Prints one line per hole size for a single sample, with G'MIC's time beside it when that peer is
// present. `samples` must not be empty, as its first picture is named in the heading.
void Scaling(const std::vector<Photo>& samples, const BenchOptions& o, const std::vector<Peer>& peers) {
  const Peer* gmic = nullptr;
  for (const Peer& p : peers)
    if (p.name == kGmic) gmic = &p;
  std::printf("\nTime of the fill alone by hole size (%s crop, one smooth outline, fastest of %d):\n\n",
              samples.front().name.c_str(), o.repeat);
  std::printf("| hole | pixels | fillfront (s) | CPU (s) | memory added (MB) | patches placed |%s\n",
              gmic ? " G'MIC inpaint (s) |" : "");
  std::printf("|---|---|---|---|---|---|%s\n", gmic ? "---|" : "");
  for (double fraction : {0.005, 0.01, 0.02, 0.05, 0.10}) {
    // Index and jitter are the same on every pass; only the share of the hole changes.
    const Case c = SmallCase(samples, 0, fraction, 0.15);
    const Ours f = FillWithFillfront(c, o.fill, o.repeat, false);
    std::printf("| %.1f %% | %lld |", HolePercent(f.hole), HolePixels(f.hole));
    if (f.ok)
      std::printf(" %.3f | %.3f | %.1f | %s |", f.seconds, f.cpuSeconds, f.residentMb,
                  f.steps ? std::to_string(f.steps).c_str() : "–");
    else
      std::printf(" failed: %s | | | |", f.why.c_str());
    if (gmic) {
      // Each size gets its own directory, from scaling-0.5 to scaling-10.0, so that one size's
      // files do not overwrite another's.
      const fs::path dir = o.work / ("scaling-" + Cell(fraction * 100, "%.1f"));
      WritePeerInputs(Damaged(c.truth, f.hole), f.hole, dir, false);
      // The comparison is exact because the value comes from the same literal in the list; it asks
      // for the warming run on the first size only.
      const PeerRun run = RunPeer(*gmic, dir, o.repeat, o.peerTimeout, fraction == 0.005);
      // Serves only to pass the status and time to TimeCell; no quality is measured here.
      Score s;
      s.status = run.status;
      s.seconds = run.seconds;
      std::printf(" %s |", TimeCell(s, "%.3f").c_str());
    }
    std::printf("\n");
    std::fflush(stdout);
  }
}

// Fills the same holes in a 4- and a 12-megapixel version of one photograph, to tell cost that
// follows the hole from cost that follows the picture. Without the chosen photograph it reports
// that on the error stream and prints no table.
void FullScaling(const std::vector<Photo>& photos, const BenchOptions& o) {
  const auto photo = std::find_if(photos.begin(), photos.end(), [&](const Photo& p) { return p.name == o.growthPhoto; });
  if (photo == photos.end()) {
    std::fprintf(stderr, "fill_bench: no photograph %s in %s\n", o.growthPhoto.c_str(), o.photos.c_str());
    return;
  }
  const std::vector<GrowthCase> cases = GrowthCases(*photo, {0.005, 0.01, 0.02, 0.05, 0.10});
  // The first case stands for all in the heading, as every case uses the same two picture sizes.
  // The references stay valid because `cases` is not changed and outlives them.
  const Bitmap& four = cases.front().small.truth;
  const Bitmap& twelve = cases.front().large.truth;
  std::printf("\nThe fill's time and added memory by hole size, the same holes in %s at 4 and at 12 "
              "megapixels (fastest of %d):\n\n",
              photo->name.c_str(), o.repeat);
  std::printf("| hole (of 4 MP) | pixels | %dx%d: fill (s) | memory added (MB) | %dx%d: fill (s) | "
              "memory added (MB) | 12 MP time / 4 MP time |\n",
              four.Width(), four.Height(), twelve.Width(), twelve.Height());
  std::printf("|---|---|---|---|---|---|---|\n");
  for (const GrowthCase& g : cases) {
    const Ours a = FillWithFillfront(g.small, o.fill, o.repeat, false);
    const Ours b = FillWithFillfront(g.large, o.fill, o.repeat, false);
    std::printf("| %.1f %% | %lld |", 100 * g.fraction, HolePixels(a.hole));
    for (const Ours* f : {&a, &b}) {
      if (f->ok)
        std::printf(" %.3f | %.1f |", f->seconds, f->residentMb);
      else
        std::printf(" failed: %s | |", f->why.c_str());
    }
    // Cost that depends on the hole alone gives a ratio near 1, cost in proportion to the picture
    // one near 3. For instance 0.30 s and 0.36 s print as 1.20.
    if (a.ok && b.ok)
      std::printf(" %.2f |\n", b.seconds / std::max(a.seconds, 1e-4));
    else
      std::printf(" |\n");
    // The pixel column shows the count of the smaller picture, so a different count in the larger
    // one is stated: the ratio above then compares holes of unequal size.
    if (HolePixels(a.hole) != HolePixels(b.hole))
      std::printf("(the hole has %lld pixels in the 12-megapixel picture)\n", HolePixels(b.hole));
    std::fflush(stdout);
  }
}

}  // namespace fillfront
