// Pictures and masks, as other inpainting tools take them: the fill on
// free-form masks (brush strokes and blobs, 5 to 40 % of the picture,
// several pieces, some touching the edge) cut into the photographs at
// 512 pixels and at their own size, against G'MIC, OpenCV and GIMP's
// Resynthesizer on the same masks; and, with --speed, fillfront-batch
// --inpaint end to end on a 12-megapixel JPEG against G'MIC's own one-line
// equivalent, a folder of 20 such pictures, reading JPEG against djpeg and
// the peak memory.
//
//   inpaint_bench [--photos DIR] [--sizes 512,full] [--sets free,structure]
//                 [--only NAME,...] [--no-peers] [--resynth] [--peer-timeout S]
//                 [--mask-set N] [--mask-sets N] [--tuned NAME,...]
//                 [--picture SHEET.png] [--sheet-rows N] [--work DIR] [--speed]
//                 [--keep-fills (fillfront's result as WORK/SET/CASE/fillfront.png, truth.png beside it)]
//                 [--batch PATH (the fillfront-batch that --speed times)]
//                 [fill options: --repeats N, --reuse F, --guide F, --meld F, --meld-sweeps N,
//                  --meld-levels 0|1,
//                  --gain F, --fine-texture F, --fine-from L, --lattice 0|1, --lattice-levels 0|1,
//                  --min-depth N, --whole-share F, --finest-start N,
//                  --coarsest-hole-side N, ...]
//
// The structure set (StructureCases.h) lays holes across long straight
// edges of the photographs and across composed regular patterns.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "FillCases.h"
#include "FillMetrics.h"
#include "PeerRunner.h"
#include "RunProcess.h"
#include "StructureCases.h"
#include "fill/MaskFill.h"
#include "platform/ImageWriters.h"
#include "platform/PhotoFiles.h"

namespace fillfront {
namespace {

namespace fs = std::filesystem;

// The defaults give the plain run: free-form masks at both sizes against the peers. With speed
// set, main runs the timings alone, so the sets, sizes and sheet settings then have no effect.
struct Options {
  // The macro must expand to a string literal, since it is joined to the next literal when the
  // program is compiled.
  fs::path photos = FILLFRONT_SOURCE_DIR "/../shared/photos";
  fs::path work = fs::temp_directory_path() / "fillfront-inpaint-bench";
  fs::path picture;
  bool small = true;
  bool full = true;
  bool peers = true;
  bool resynth = false;
  bool speed = false;
  bool freeForm = true;    // the free-form masks
  bool structure = false;  // the structure set (StructureCases.h)
  // Compared with a case's name before any "#set" suffix is added, so one name picks that
  // photograph in each of the mask sets.
  std::vector<std::string> only;  // only the cases of these names (all when empty)
  double peerTimeout = 900;
  std::size_t sheetRows = 6;
  bool keepFills = false;  // fillfront's filled pictures into the work folder
  unsigned maskSet = 0;    // 0: the free-form masks reported; others: more of them
  unsigned maskSets = 1;   // how many sets of free-form masks, from maskSet on
  // The photographs a change was tuned on: the means are then also given
  // over these and over the others.
  std::vector<std::string> tuned;
  std::string batch = FILLFRONT_BATCH;
  FillOptions fill;  // the fill's options, to try others
};

// ------------------------------------------------------------ masks

void Disc(HoleMask& m, double cx, double cy, double r) {
  // The bounds are clamped to the picture, so the centre may lie outside it: with cx = -10 and r =
  // 5 the columns run from 0 to -5 and nothing is drawn. Strokes rely on this when they walk over
  // the edge. Pixels already in the hole just stay 1.
  for (int y = std::max(0, static_cast<int>(cy - r)); y <= std::min(m.height - 1, static_cast<int>(cy + r)); ++y)
    for (int x = std::max(0, static_cast<int>(cx - r)); x <= std::min(m.width - 1, static_cast<int>(cx + r)); ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) m.in[static_cast<std::size_t>(y) * m.width + x] = 1;
}

// A free-form mask as inpainting papers draw them: brush strokes (random
// walks of a round brush) and blobs (ellipses), piece by piece until about
// `share` of the picture is covered.  Every third piece starts at the edge.
HoleMask FreeFormMask(std::mt19937& rng, int w, int h, double share) {
  // One byte per pixel, row by row, 0 for kept and 1 for hole; pixel (x, y) is at y * w + x.
  HoleMask m{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h, 0)};
  std::uniform_real_distribution<double> u(0, 1);
  const double side = std::min(w, h);
  // Rounded down to whole pixels: a share of 0.1 of 512 x 384 gives 19660.
  const long long target = static_cast<long long>(share * w * h);
  // The cover is checked between pieces, so a mask can end above its target by part of the last
  // piece. Overlaps count once because the mask itself is counted, not the pieces' areas. The
  // limit of 60 pieces ends the loop even when the target is not reached.
  for (int piece = 0; HolePixels(m) < target && piece < 60; ++piece) {
    // The order and number of draws from rng define the masks. One draw more or less here changes
    // the later pieces, and also the masks of later pictures, as the caller's generator goes on
    // from where this leaves it.
    double x = u(rng) * w, y = u(rng) * h;
    // Pieces 2, 5, 8 and so on start on the left edge (x = 0) or the top edge (y = 0), with even
    // odds. The conditional picks the variable that is set to 0; the other keeps its random place.
    if (piece % 3 == 2) (u(rng) < 0.5 ? x : y) = 0;  // from the edge
    // About six pieces in ten are strokes, the others are blobs.
    if (u(rng) < 0.6) {
      // The radius is 1.5 % to 4.5 % of the shorter side: about 6 to 17 pixels when that side is
      // 384.
      const double r = side * (0.015 + 0.03 * u(rng));
      double angle = u(rng) * 2 * M_PI;
      // Gives 4 to 11 segments, as the draw stays below 1 and the cast rounds down.
      const int steps = 4 + static_cast<int>(u(rng) * 8);
      for (int s = 0; s < steps; ++s) {
        const double length = side * (0.05 + 0.1 * u(rng));
        // Discs half a radius apart overlap into an unbroken band. The last one may fall short of
        // the segment's end by less than r / 2; the next segment starts exactly at the end and
        // closes that gap.
        for (double t = 0; t <= length; t += r / 2) Disc(m, x + std::cos(angle) * t, y + std::sin(angle) * t, r);
        x += std::cos(angle) * length;
        y += std::sin(angle) * length;
        // Turns by at most one radian to either side, so a stroke bends but does not double back
        // at a single joint.
        angle += (u(rng) - 0.5) * 2.0;
      }
    } else {
      // The half-axes are drawn separately, each 4 % to 14 % of the shorter side: about 15 to 54
      // pixels for a side of 384.
      const double rx = side * (0.04 + 0.1 * u(rng)), ry = side * (0.04 + 0.1 * u(rng));
      // Clamped as in Disc, so a blob centred near an edge is cut off there; the test below keeps
      // the pixels inside the ellipse.
      for (int yy = std::max(0, static_cast<int>(y - ry)); yy <= std::min(h - 1, static_cast<int>(y + ry)); ++yy)
        for (int xx = std::max(0, static_cast<int>(x - rx)); xx <= std::min(w - 1, static_cast<int>(x + rx)); ++xx)
          if ((xx - x) * (xx - x) / (rx * rx) + (yy - y) * (yy - y) / (ry * ry) <= 1)
            m.in[static_cast<std::size_t>(yy) * w + xx] = 1;
    }
  }
  return m;
}

// ------------------------------------------------------------ quality

struct Result {
  // A default Result, with ok false, stands for a fill that failed or was not run. Its zeros must
  // not enter a mean, so the sums test ok first.
  double psnr = 0, texture = 0, centre = 0, edges = 0, seconds = 0;
  EdgeScore edgeScore;
  bool ok = false;
};

// The measures of a fill against the truth.
Result Measured(const Bitmap& filled, const MaskCase& c, double seconds) {
  // The edge score is kept whole beside its f1, because the pooled figure needs the scores of all
  // the cases together and cannot be made from their f1 values.
  Result r;
  r.ok = true;
  r.seconds = seconds;
  r.psnr = HolePsnr(filled, c.truth, c.hole);
  r.texture = TextureRatio(filled, c.hole);
  r.centre = CentreTexture(filled, c.hole);
  r.edgeScore = EdgeF1(filled, c.truth, c.hole);
  r.edges = r.edgeScore.f1;
  return r;
}

// The eight columns must stay in step with the heading that RunQuality prints, as must the rows
// written there for failed runs.
void PrintRow(const MaskCase& c, double percent, const std::string& method, const Result& r) {
  std::printf("| %s | %.1f %% | %s | %.2f | %.2f | %.2f | %.2f | %.3f |\n", c.name.c_str(), percent,
              method.c_str(), r.psnr, r.texture, r.centre, r.edges, r.seconds);
}


// The side-by-side picture: for each case a row of tiles (the hole, then
// each method, then the truth), each labelled.
void SaveSheet(const fs::path& path, const std::vector<std::string>& labels,
               const std::vector<std::vector<Bitmap>>& rows, int tile) {
  // Height of the strip at the top that holds the labels; the rows start below it.
  const int header = 28;
  // Each row as tall as its first picture at the tile's width.
  std::vector<int> heights;
  int total = header;
  for (const auto& row : rows) {
    const Bitmap& first = row.front();
    // A 512 x 384 picture at tile 256 gives a row 192 high. An empty first picture gets a square
    // row, and the lower limit of 1 keeps a very flat one visible. The call to front() above needs
    // each row to hold at least one picture.
    const int h = first.Empty() ? tile : std::max(1, tile * first.Height() / std::max(1, first.Width()));
    heights.push_back(h);
    total += h + 4;
  }
  QImage sheet(tile * static_cast<int>(labels.size()), total, QImage::Format_RGB888);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  QFont font("DejaVu Sans");
  font.setPixelSize(16);
  painter.setFont(font);
  for (std::size_t c = 0; c < labels.size(); ++c)
    painter.drawText(QRect(static_cast<int>(c) * tile, 0, tile, header), Qt::AlignCenter,
                     QString::fromStdString(labels[c]));
  int top = header;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const Bitmap& b = rows[r][c];
      // The tile stays white where a method has no picture. The empty entry still takes its place
      // in the row, so the tiles after it remain under their own labels.
      if (b.Empty()) continue;
      QImage img(b.Width(), b.Height(), QImage::Format_RGB888);
      for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
          const TColor p = b.Pixel(x, y);
          img.setPixel(x, y, qRgb(RedOf(p), GreenOf(p), BlueOf(p)));
        }
      // Two pixels are left free on each side of a tile. The proportions are kept, so the picture
      // can end up a little lower than its row: 512 x 384 in a box of 252 x 192 becomes 252 x 189.
      const QImage scaled =
          img.scaled(tile - 4, heights[r], Qt::KeepAspectRatio, Qt::SmoothTransformation);
      painter.drawImage(QPoint(static_cast<int>(c) * tile + 2, top), scaled);
    }
    top += heights[r] + 4;
  }
  // Painting has to be finished before the image is written out.
  painter.end();
  sheet.save(QString::fromStdString(path.string()));
}

// The part of a picture that the side-by-side picture shows: at 512 the
// whole picture; at full size a square of `side` pixels at 1:1 around the
// middle of the hole's pixels, where seams and smudges show.
Bitmap ShownPart(const Bitmap& b, const HoleMask& hole, bool whole, int side) {
  // An empty picture, from a failed or skipped run, is handed on as it is and becomes a white
  // tile.
  if (whole || b.Empty()) return b;
  long long sx = 0, sy = 0, n = 0;
  for (int y = 0; y < hole.height; ++y)
    for (int x = 0; x < hole.width; ++x)
      if (hole.At(x, y)) sx += x, sy += y, ++n;
  // The mean position of the hole's pixels. With several pieces it can fall between them; with no
  // hole at all the middle of the picture is used.
  const int cx = n > 0 ? static_cast<int>(sx / n) : b.Width() / 2;
  const int cy = n > 0 ? static_cast<int>(sy / n) : b.Height() / 2;
  // Shifts the square to stay inside the picture. For a width of 4000 and a side of 320, a middle
  // at 100 gives x0 = 0 and one at 3950 gives 3680. A picture narrower than the square starts at 0
  // and is cropped to its own width. The window depends on the hole and the size alone, so all the
  // tiles of a case show the same place.
  const int x0 = std::clamp(cx - side / 2, 0, std::max(0, b.Width() - side));
  const int y0 = std::clamp(cy - side / 2, 0, std::max(0, b.Height() - side));
  return Crop(b, x0, y0, std::min(side, b.Width()), std::min(side, b.Height()));
}

// The names of a comma-separated list, empty ones left out.
std::vector<std::string> SplitCommas(const std::string& list) {
  std::vector<std::string> names;
  // The end of the list counts as a last comma, which is why find's "not found" is brought down to
  // the size. In "Wood,,Garden" the names are cut at 0 to 4 and 6 to 12, and the empty one at 5 is
  // passed over. An empty list gives no names.
  for (std::size_t at = 0; at <= list.size();) {
    const std::size_t comma = std::min(list.find(',', at), list.size());
    if (comma > at) names.push_back(list.substr(at, comma - at));
    at = comma + 1;
  }
  return names;
}

// The photograph or composed picture a case was cut from: its name
// without the mask set's suffix.
std::string PictureOf(const std::string& name) { return name.substr(0, name.find('#')); }

// Fills and measures the cases one by one, printing a row for each run, then prints the means and
// saves the sheet. The set's name is more than a heading: "512" in it lets in the peers that are
// not marked for full size and chooses the tile sizes, and the name is also the folder under the
// work directory. A full-size set must therefore not have "512" in its name.
void RunQuality(const std::vector<MaskCase>& cases, const std::string& set, const Options& o,
                const std::vector<Peer>& peers) {
  // Holds one entry per case for each method run, also when it failed or was left out, so index i
  // means the same case in every list. The comparison over common cases rests on that.
  std::map<std::string, std::vector<Result>> results;
  // Fixes the order of the table rows and of the sheet's columns, which the map, sorted by name,
  // would not keep. The test on peers here must match the one in the loop below, or labels and
  // tiles would no longer line up.
  std::vector<std::string> methods = {"fillfront"};
  for (const Peer& p : peers)
    if (set.find("512") != std::string::npos || p.fullSize) methods.push_back(p.name);
  std::vector<std::vector<Bitmap>> sheetRows;
  std::printf("\n### %s\n\n| case | hole | method | PSNR (dB) | texture | centre texture | edge F1 | time (s) |\n"
              "|---|---|---|---|---|---|---|---|\n",
              set.c_str());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const MaskCase& c = cases[i];
    const double percent = 100.0 * static_cast<double>(HolePixels(c.hole)) / (c.truth.Width() * c.truth.Height());
    std::vector<Bitmap> row;
    const bool whole = set.find("512") != std::string::npos;
    const int tileSide = whole ? 200 : 320;
    // A sheet row is built in the order of the labels: hole, fillfront, peers, truth. The row
    // joins sheetRows at the end of the case, so this test gives the same answer for all the tiles
    // of one case.
    if (sheetRows.size() < o.sheetRows) row.push_back(ShownPart(Damaged(c.truth, c.hole), c.hole, whole, tileSide));
    // fillfront
    {
      Result r;
      const auto start = std::chrono::steady_clock::now();
      Bitmap filled;
      try {
        filled = FillMaskedPicture(c.truth, c.hole.in, {}, {}, o.fill);
        // The elapsed time is worked out as an argument, before Measured starts, so the measures
        // are not part of it.
        r = Measured(filled, c, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        PrintRow(c, percent, "fillfront", r);
      } catch (const FillError& e) {
        // A FillError costs this case alone: r keeps ok false, filled stays empty, and the run
        // goes on with the peers.
        std::printf("| %s | | fillfront | failed: %s | | | | | |\n", c.name.c_str(), e.what());
      }
      results["fillfront"].push_back(r);
      if (o.keepFills && r.ok) {
        fs::create_directories(o.work / set / c.name);
        SavePictureAs(filled, (o.work / set / c.name / "fillfront.png").string());
        SavePictureAs(c.truth, (o.work / set / c.name / "truth.png").string());
      }
      if (sheetRows.size() < o.sheetRows) row.push_back(ShownPart(filled, c.hole, whole, tileSide));
    }
    const fs::path dir = o.work / set / c.name;
    // The peers read their input from this folder, so it must be written before the loop below.
    // With --keep-fills it is written even when there are no peers.
    if (!peers.empty() || o.keepFills) WritePeerInputs(Damaged(c.truth, c.hole), c.hole, dir, true);
    for (const Peer& p : peers) {
      if (set.find("512") == std::string::npos && !p.fullSize) continue;
      Result r;
      Bitmap out;
      // A negative maxCases means no limit; otherwise the peer gets the first maxCases cases and
      // prints no row for the rest.
      if (p.maxCases < 0 || static_cast<int>(i) < p.maxCases) {
        const PeerRun run = RunPeer(p, dir, 1, o.peerTimeout, i == 0);
        // A picture of another size counts as failed, since the measures compare it with the truth
        // under the same mask.
        if (run.status == PeerStatus::Ok && run.result.Width() == c.truth.Width() &&
            run.result.Height() == c.truth.Height()) {
          r = Measured(run.result, c, run.seconds);
          out = run.result;
          PrintRow(c, percent, p.name, r);
        } else {
          std::printf("| %s | %.1f %% | %s | %s | | | | | |\n", c.name.c_str(), percent, p.name.c_str(),
                      run.status == PeerStatus::TimedOut ? "timed out" : "failed");
        }
      }
      // Pushed for skipped cases too. A peer held to 3 cases therefore leaves at most 3 in the
      // table of cases that all methods filled.
      results[p.name].push_back(r);
      if (sheetRows.size() < o.sheetRows) row.push_back(ShownPart(out, c.hole, whole, tileSide));
    }
    if (sheetRows.size() < o.sheetRows) {
      row.push_back(ShownPart(c.truth, c.hole, whole, tileSide));
      sheetRows.push_back(std::move(row));
    }
    // Lets the rows be followed during a long run when the output goes to a file or a pipe.
    std::fflush(stdout);
  }
  // Means over every case a method filled, then over the cases that every
  // method filled, so that each is judged on the same holes.
  std::vector<bool> common(cases.size(), true);
  // A case stays common while each method's entry for it is ok; one failed or skipped run takes it
  // out.
  for (const auto& [m, rs] : results)
    for (std::size_t i = 0; i < rs.size(); ++i) common[i] = common[i] && rs[i].ok;
  // Which of the cases were tuned on: 0 not, 1 so; every case counts for
  // the plain means (-1).
  const auto isTuned = [&](std::size_t i) {
    // The mask set's suffix is dropped first, so "Garden#3" counts as tuned on when "Garden" is in
    // the list.
    return std::find(o.tuned.begin(), o.tuned.end(), PictureOf(cases[i].name)) != o.tuned.end() ? 1 : 0;
  };
  for (const bool onlyCommon : {false, true}) {
    std::printf("\n| method (%s, %s) | cases | PSNR mean (dB) | texture mean | centre texture mean | edge F1 mean | edge F1 pooled | time median (s) |\n"
                "|---|---|---|---|---|---|---|---|\n",
                set.c_str(), onlyCommon ? "the cases all filled" : "every case it filled");
    // Rows follow the order of methods. When photographs are named as tuned on, the first table
    // has three rows per method: all cases, those tuned on, the others. The table of common cases
    // keeps to one row.
    for (const std::string& m : methods)
      for (const int part : o.tuned.empty() || onlyCommon ? std::vector<int>{-1} : std::vector<int>{-1, 1, 0}) {
        const auto& rs = results[m];
        const std::string label = part < 0 ? m : m + (part ? " (tuned on)" : " (not tuned on)");
        Result sum;
        std::vector<double> times;
        std::vector<EdgeScore> edgeScores;
        int n = 0;
        for (std::size_t i = 0; i < rs.size(); ++i)
          if (rs[i].ok && (!onlyCommon || common[i]) && (part < 0 || isTuned(i) == part)) {
            sum.psnr += rs[i].psnr, sum.texture += rs[i].texture, sum.centre += rs[i].centre;
            sum.edges += rs[i].edges, times.push_back(rs[i].seconds), ++n;
            edgeScores.push_back(rs[i].edgeScore);
          }
        std::sort(times.begin(), times.end());
        // Guards the divisions and the median below. It happens when a method filled nothing, or
        // when --only or --tuned leaves no case in this part.
        if (n == 0) {
          std::printf("| %s | 0 | | | | | | |\n", label.c_str());
          continue;
        }
        // The mean edge F1 weighs each case alike, while the pooled one is made from all the edge
        // scores at once. The time is a median, so one slow full-size case does not dominate; with
        // an even count it is the upper of the middle two: 1, 2, 3, 4 s gives 3.
        std::printf("| %s | %d | %.2f | %.2f | %.2f | %.3f | %.3f | %.3f |\n", label.c_str(), n, sum.psnr / n,
                    sum.texture / n, sum.centre / n, sum.edges / n, PooledEdgeF1(edgeScores),
                    times[times.size() / 2]);
      }
    // The truth's own texture against the same ring: what a fill that
    // could not be told from the photograph would score there.
    double texture = 0, centre = 0;
    int n = 0;
    for (std::size_t i = 0; i < cases.size(); ++i)
      if (!onlyCommon || common[i]) {
        texture += TextureRatio(cases[i].truth, cases[i].hole);
        centre += CentreTexture(cases[i].truth, cases[i].hole);
        ++n;
      }
    if (n > 0) std::printf("| the truth | %d | | %.2f | %.2f | | | |\n", n, texture / n, centre / n);
  }
  if (!o.picture.empty()) {
    std::vector<std::string> labels = {"hole"};
    labels.insert(labels.end(), methods.begin(), methods.end());
    labels.push_back("truth");
    fs::path sheet = o.picture;
    // "free-form masks, 512" -> "free-form-masks-512"
    std::string slug;
    // Letters, digits and hyphens are kept, and any run of other characters becomes one hyphen:
    // the comma and the space in the set's name give a single one. A leading run gives none.
    for (const char ch : set)
      if (std::isalnum(static_cast<unsigned char>(ch)) || ch == '-') slug += ch;
      else if (!slug.empty() && slug.back() != '-') slug += '-';
    // Gives each set and size a file of its own, where a shared name would be overwritten:
    // "sheet.png" becomes "sheet-free-form-masks-512.png".
    sheet.replace_filename(sheet.stem().string() + "-" + slug + sheet.extension().string());
    SaveSheet(sheet, labels, sheetRows, set.find("512") != std::string::npos ? 256 : 320);
    std::printf("\nside by side: %s\n", sheet.string().c_str());
  }
}

// One generator serves all the photographs in turn, so a mask depends on the seed and on the
// photographs before it. Adding or removing a picture changes the masks of those that follow. For
// the same reason --only is applied to the finished cases: a chosen photograph keeps the mask it
// has in a full run.
std::vector<MaskCase> MakeCases(const std::vector<Photo>& photos, bool small, unsigned seed) {
  std::mt19937 rng(seed);
  const double shares[] = {0.05, 0.1, 0.2, 0.3, 0.4};
  std::vector<MaskCase> cases;
  for (std::size_t i = 0; i < photos.size(); ++i) {
    MaskCase c;
    c.name = photos[i].name;
    const Bitmap& p = photos[i].pixels;
    if (small) {
      // Brings the longer side to 512 and keeps the proportions: 4000 x 3000 becomes 512 x 384. A
      // smaller photograph is enlarged.
      const double scale = 512.0 / std::max(p.Width(), p.Height());
      c.truth = Scaled(p, static_cast<int>(std::lround(p.Width() * scale)),
                       static_cast<int>(std::lround(p.Height() * scale)));
    } else {
      c.truth = p;
    }
    // At full size the peers take minutes on the largest holes: 5 to 20 %.
    const double share = small ? shares[i % 5] : shares[i % 3];
    // The mask is drawn at the size of the truth after scaling, so its strokes are in proportion
    // to the picture at either size.
    c.hole = FreeFormMask(rng, c.truth.Width(), c.truth.Height(), share);
    cases.push_back(std::move(c));
  }
  return cases;
}

// ------------------------------------------------------------ speed

double Median(std::vector<double> v) {
  // Sorts its own copy and leaves the caller's order alone. An even count gives the upper of the
  // two middle values, and an empty list gives 0.
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Turns the mask's 0 and 1 into black and white, with white for the hole.
void SaveMaskPng(const HoleMask& m, const std::string& path) {
  std::vector<std::uint8_t> grey(m.in.size());
  for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = m.in[i] ? 255 : 0;
  SavePngGrey(grey, m.width, m.height, path);
}

// Needs at least one photograph, as it starts from the first; main has checked this before the
// call.
void RunSpeed(const std::vector<Photo>& photos, const Options& o) {
  fs::create_directories(o.work / "speed");
  const fs::path dir = o.work / "speed";
  const Photo* wood = &photos.front();
  for (const Photo& p : photos)
    if (p.name == "Wood") wood = &p;
  // Both sides are set outright, so a photograph that is not 4:3 is stretched. The percentages
  // printed below divide by 12e6 and depend on this size.
  const Bitmap big = Scaled(wood->pixels, 4000, 3000);
  const std::string jpeg = (dir / "photo.jpg").string();
  SaveJpeg(big, jpeg, 92);
  // A fixed seed gives the same two masks on each run. Both come from one generator, so the second
  // also depends on the draws made for the first.
  std::mt19937 rng(7);
  const HoleMask one = FreeFormMask(rng, 4000, 3000, 0.01);
  const HoleMask five = FreeFormMask(rng, 4000, 3000, 0.05);
  SaveMaskPng(one, (dir / "mask1.png").string());
  SaveMaskPng(five, (dir / "mask5.png").string());
  // Prints the shares really covered, as the 1 % and 5 % asked for are only targets.
  std::printf("\n### Speed: %s scaled to 4000 x 3000, JPEG quality 92 (%.1f MB); masks %.2f %% and %.2f %%\n\n",
              wood->name.c_str(), static_cast<double>(fs::file_size(jpeg)) / 1e6,
              100.0 * static_cast<double>(HolePixels(one)) / 12e6, 100.0 * static_cast<double>(HolePixels(five)) / 12e6);

  // Reading: in the program against djpeg writing the same pixels out.
  std::vector<double> ours, theirs;
  // The two readers take turns, so a slow spell of the machine tends to touch both and not just
  // one median.
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const DecodedPicture d = ReadPictureFile(jpeg, std::uint64_t{1} << 30);
    ours.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    theirs.push_back(RunProcess({"djpeg", "-outfile", (dir / "djpeg.ppm").string(), jpeg}, "", true).seconds);
  }
  // A ratio below 1 means that ReadPictureFile was the faster one. The djpeg time covers a whole
  // process and the writing of its PPM file.
  std::printf("| reading the JPEG | median (s) |\n|---|---|\n| fillfront (ReadPictureFile) | %.3f |\n"
              "| djpeg to a PPM file | %.3f |\n| ratio | %.2f |\n\n",
              Median(ours), Median(theirs), Median(ours) / Median(theirs));

  // End to end, one picture.
  std::vector<double> t1;
  long peak5 = 0;
  for (int i = 0; i < 3; ++i)
    t1.push_back(RunProcess({o.batch, "--inpaint", jpeg, (dir / "mask1.png").string(), (dir / "out1.jpg").string()}, "", true).seconds);
  std::vector<double> t5;
  for (int i = 0; i < 3; ++i) {
    const Run r = RunProcess({o.batch, "--inpaint", jpeg, (dir / "mask5.png").string(), (dir / "out5.jpg").string()}, "", true);
    t5.push_back(r.seconds);
    // The highest peak of the three runs is reported, where the time is their median.
    peak5 = std::max(peak5, r.peakKb);
  }
  std::printf("| --inpaint, 12 MP JPEG in and out | median (s) | peak memory (MB) |\n|---|---|---|\n");
  std::printf("| 1 %% mask | %.3f | |\n| 5 %% mask | %.3f | %.0f |\n", Median(t1), Median(t5), static_cast<double>(peak5) / 1024.0);
  if (o.peers) {
    // Loads the picture and the mask, fills the first with the second, drops the mask and writes
    // the result. It runs once, and the speed-up compares that time with the median of fillfront's
    // three runs on the same 1 % mask.
    const Run g = RunProcess({"gmic", jpeg, (dir / "mask1.png").string(), "inpaint[0]", "[1],9", "rm[1]", "o",
                              (dir / "gmic1.jpg").string()}, "", true, 1800);
    if (g.status == 0 && !g.timedOut)
      std::printf("| G'MIC's one line, 1 %% mask | %.3f | %.0f |\n| speed-up | %.1f x | |\n", g.seconds,
                  static_cast<double>(g.peakKb) / 1024.0, g.seconds / Median(t1));
    else
      std::printf("| G'MIC's one line, 1 %% mask | %s | |\n", g.timedOut ? "timed out" : "failed");
  }

  // A folder of 20.
  const fs::path in = dir / "in", masks = dir / "masks", out = dir / "out";
  fs::create_directories(in);
  fs::create_directories(masks);
  for (int i = 0; i < 20; ++i) {
    // Names run from p00 to p19, so i = 7 gives "p07"; a picture and its mask share the name apart
    // from the extension.
    const std::string name = std::string("p").append(std::to_string(i / 10)).append(std::to_string(i % 10));
    // The work folder may still hold the copies of an earlier run, on which copy_file would
    // otherwise throw.
    fs::copy_file(jpeg, in / (name + ".jpg"), fs::copy_options::overwrite_existing);
    fs::copy_file(dir / "mask1.png", masks / (name + ".png"), fs::copy_options::overwrite_existing);
  }
  // Adds up 20 separate processes, each with its own start and end, as the baseline for the single
  // folder run. They all write to the same output file, since only the time is used.
  double oneByOne = 0;
  for (int i = 0; i < 20; ++i) {
    const std::string name = std::string("p").append(std::to_string(i / 10)).append(std::to_string(i % 10));
    oneByOne += RunProcess({o.batch, "--inpaint", (in / (name + ".jpg")).string(), (masks / (name + ".png")).string(),
                            (dir / "single.jpg").string()}, "", true).seconds;
  }
  const Run folder = RunProcess({o.batch, "--inpaint", in.string(), masks.string(), out.string()}, "", true);
  std::printf("\n| 20 pictures of 12 MP, 1 %% masks | time (s) |\n|---|---|\n| one after the other (20 runs) | %.2f |\n"
              "| one folder run | %.2f |\n| speed-up | %.2f x |\n",
              oneByOne, folder.seconds, oneByOne / folder.seconds);
}

// Goes to stdout when asked for and to stderr after an unknown option. The list is kept by hand
// beside the options that main reads, so a new option has to be added in both places.
void PrintUsage(std::FILE* to) {
  std::fputs(
      "Usage: inpaint_bench [options]\n"
      "Fills free-form masks (and, with --sets structure, holes across long edges and\n"
      "regular patterns) cut into the photographs with fillfront and the peers; prints\n"
      "PSNR over the hole, the texture ratio, the centre texture, the edge F1 and the\n"
      "time, per case and per method, as markdown tables (the means with the edge F1\n"
      "pooled over the holes' edge pixels too).\n"
      "\n"
      "  --photos DIR          the photographs (default: the shared photographs)\n"
      "  --sizes 512,full      at 512 pixels, at their own size, or both\n"
      "  --sets free,structure the free-form masks, the structure set, or both\n"
      "  --only NAME,...       these photographs and composed pictures only\n"
      "  --no-peers            fillfront alone\n"
      "  --resynth             also GIMP's Resynthesizer, when its script is ready\n"
      "  --peer-timeout S      stop a peer's run after S seconds\n"
      "  --picture SHEET.png   a labelled side-by-side picture per set and size\n"
      "  --sheet-rows N        rows of that picture\n"
      "  --work DIR            where the inputs and outputs go\n"
      "  --keep-fills          fillfront's result as WORK/SET/CASE/fillfront.png, the\n"
      "                        photograph beside it as truth.png\n"
      "  --mask-set N          another set of free-form masks (0, the default: the\n"
      "                        set the README reports), to judge a change on masks\n"
      "                        it was not tuned on\n"
      "  --mask-sets N         N sets from that one on, their cases named NAME#SET,\n"
      "                        the means over all of them\n"
      "  --tuned NAME,...      the photographs a change was tuned on: every mean is\n"
      "                        also given over these and over the others\n"
      "  --speed               time fillfront-batch --inpaint on a 12-megapixel JPEG\n"
      "  --batch PATH          the fillfront-batch that --speed times\n"
      "The fill's settings: --repeats N, --reuse F, --guide F, --meld F, --meld-sweeps N,\n"
      "  --meld-levels 0|1, --gain F, --fine-texture F, --fine-from L, --lattice 0|1,\n"
      "  --lattice-levels 0|1, --min-depth N, --whole-share F, --finest-start N,\n"
      "  --coarsest-hole-side N, --finest-exemplar-side N, --min-margin N, --rounds N,\n"
      "  --radius N, --passes N, --vote-share F, --blend N, --data-floor F, --search-radius N,\n"
      "  --arcs 0|1, --lead 0|1, --start-guide F, --start-texture F, --start-streak F,\n"
      "  --start-quadrants 0|1,\n"
      "  --soft-edge-depth N, --arc-band F\n",
      to);
}

}  // namespace
}  // namespace fillfront

// Reads the options, loads the photographs, then either runs the timings or the chosen sets and
// sizes. Returns 2 for an unknown option, 1 when no photographs are found and 0 otherwise, also
// when single fills failed.
int main(int argc, char** argv) {
  using namespace fillfront;
  // The side-by-side picture's labels need the font database of a GUI
  // application (offscreen when there is no display).
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // Takes Qt's own options out of argc and argv, so it has to come before the loop that rejects
  // unknown ones. It must also outlive the drawing of the sheets.
  QGuiApplication app(argc, argv);
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves i on to the value, so that the loop does not read it as an option. After the last
    // argument it gives an empty string.
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--help" || a == "-h") {
      PrintUsage(stdout);
      return 0;
    } else if (a == "--photos") o.photos = next();
    else if (a == "--work") o.work = next();
    else if (a == "--picture") o.picture = next();
    else if (a == "--no-peers") o.peers = false;
    else if (a == "--keep-fills") o.keepFills = true;
    else if (a == "--resynth") o.resynth = true;
    else if (a == "--speed") o.speed = true;
    else if (a == "--batch") o.batch = next();
    else if (a == "--coarsest-hole-side") o.fill.coarsestHoleSide = std::stoi(next());
    else if (a == "--finest-exemplar-side") o.fill.finestExemplarSide = std::stoi(next());
    else if (a == "--min-margin") o.fill.minMargin = std::stoi(next());
    else if (a == "--min-depth") o.fill.minCoarsestDepth = std::stoi(next());
    else if (a == "--whole-share") o.fill.minWholePatchShare = std::stod(next());
    else if (a == "--finest-start") o.fill.maxFinestStartPixels = std::stoll(next());
    else if (a == "--repeats") o.fill.repeatOffsets = std::stoi(next());
    else if (a == "--reuse") o.fill.reuseGain = std::stod(next());
    else if (a == "--guide") o.fill.guideGain = std::stod(next());
    else if (a == "--fine-texture") o.fill.fineTextureGain = std::stod(next());
    else if (a == "--fine-from") o.fill.fineTextureFrom = std::stoi(next());
    else if (a == "--start-texture") o.fill.startTextureGain = std::stod(next());
    else if (a == "--start-streak") o.fill.startStreakGain = std::stod(next());
    else if (a == "--start-quadrants") o.fill.startEveryQuadrant = std::stoi(next()) != 0;
    else if (a == "--lattice") o.fill.latticeStart = std::stoi(next()) != 0;
    else if (a == "--lattice-levels") o.fill.latticeEveryLevel = std::stoi(next()) != 0;
    else if (a == "--gain") o.fill.textureGain = std::stod(next());
    else if (a == "--meld") o.fill.meldScreen = std::stod(next());
    else if (a == "--meld-sweeps") o.fill.meldSweeps = std::stoi(next());
    else if (a == "--meld-levels") o.fill.meldEveryLevel = std::stoi(next()) != 0;
    else if (a == "--mask-set") o.maskSet = static_cast<unsigned>(std::stoul(next()));
    else if (a == "--mask-sets") o.maskSets = static_cast<unsigned>(std::max(1ul, std::stoul(next())));
    else if (a == "--tuned") {
      // Names are added to those already there, so the option can be given more than once.
      for (std::string& n : SplitCommas(next())) o.tuned.push_back(std::move(n));
    }
    else if (a == "--blend") o.fill.blend = std::stoi(next());
    else if (a == "--data-floor") o.fill.dataFloor = std::stod(next());
    else if (a == "--search-radius") o.fill.searchRadius = std::stoi(next());
    else if (a == "--soft-edge-depth") o.fill.softEdgeDepth = std::stoi(next());
    else if (a == "--arc-band") o.fill.arcBandWidth = std::stod(next());
    else if (a == "--arcs") o.fill.guideArcs = std::stoi(next()) != 0;
    else if (a == "--lead") o.fill.leadEdges = std::stoi(next()) != 0;
    else if (a == "--start-guide") o.fill.startGuideGain = std::stod(next());
    else if (a == "--rounds") o.fill.refineRounds = std::stoi(next());
    else if (a == "--radius") o.fill.refineRadius = std::stoi(next());
    else if (a == "--passes") o.fill.searchPasses = std::stoi(next());
    else if (a == "--vote-share") o.fill.voteShare = std::stod(next());
    else if (a == "--peer-timeout") o.peerTimeout = std::stod(next());
    else if (a == "--sheet-rows") o.sheetRows = static_cast<std::size_t>(std::max(1, std::stoi(next())));
    else if (a == "--only") {
      for (std::string& n : SplitCommas(next())) o.only.push_back(std::move(n));
    } else if (a == "--sets") {
      const std::string s = next();
      // Sets both flags from the one value, so "--sets structure" also turns the free-form masks
      // off. The last --sets given counts.
      o.freeForm = s.find("free") != std::string::npos;
      o.structure = s.find("structure") != std::string::npos;
    }
    else if (a == "--sizes") {
      const std::string s = next();
      // As with --sets, a size that is not named is switched off.
      o.small = s.find("512") != std::string::npos;
      o.full = s.find("full") != std::string::npos;
    } else {
      std::fprintf(stderr, "inpaint_bench: unknown option %s\n", a.c_str());
      PrintUsage(stderr);
      return 2;
    }
  }
  std::vector<Photo> photos;
  for (const auto& e : fs::directory_iterator(o.photos))
    if (e.path().extension() == ".jpg") photos.push_back({e.path().stem().string(), LoadPicture(e.path())});
  // A directory is listed in no fixed order. The sort makes the results repeatable, since the
  // hole's share goes by a photograph's index and its mask by those before it.
  std::sort(photos.begin(), photos.end(), [](const Photo& a, const Photo& b) { return a.name < b.name; });
  if (photos.empty()) {
    std::fprintf(stderr, "inpaint_bench: no photographs in %s\n", o.photos.string().c_str());
    return 1;
  }
  if (o.speed) {
    RunSpeed(photos, o);
    return 0;
  }
  // Resynthesizer takes seconds at 512 pixels and a minute at full size:
  // every case of the first, three of the second.
  auto peersFor = [&](int resynthCases) {
    std::vector<Peer> peers;
    // With --no-peers nothing is looked up and no notes are printed; RunQuality then reports
    // fillfront and the truth alone.
    if (!o.peers) return peers;
    std::vector<std::string> notes;
    PeerSettings settings{o.resynth, FILLFRONT_SOURCE_DIR "/../shared/peers/resynth_fill.sh",
                          resynthCases};
    peers = FindPeers(settings, notes);
    for (const std::string& n : notes) std::printf("note: %s\n", n.c_str());
    return peers;
  };
  // Keeps the cases named by --only, in their order, and returns them all when none are named. It
  // compares full names, so it has to run before a set number is appended.
  const auto chosen = [&](std::vector<MaskCase> cases) {
    if (o.only.empty()) return cases;
    std::vector<MaskCase> kept;
    for (MaskCase& c : cases)
      if (std::find(o.only.begin(), o.only.end(), c.name) != o.only.end()) kept.push_back(std::move(c));
    return kept;
  };
  // One set of masks, or several one after another, each case named by
  // its photograph and set ("Garden#3").
  const auto freeCases = [&](bool small) {
    std::vector<MaskCase> all;
    // The seed is 1 or 2 plus 100 per set: set 0 uses 1 at 512 pixels and 2 at full size, set 3
    // uses 301 and 302. The sizes and sets thus draw different masks, and a set stays the same
    // however many are run with it.
    for (unsigned k = o.maskSet; k < o.maskSet + o.maskSets; ++k)
      for (MaskCase& c : chosen(MakeCases(photos, small, (small ? 1 : 2) + 100 * k))) {
        // With several sets the suffix keeps the cases of one photograph apart, in the tables and
        // in the folders that are named after the case. PictureOf takes it off again.
        if (o.maskSets > 1) c.name.append(1, '#').append(std::to_string(k));
        all.push_back(std::move(c));
      }
    return all;
  };
  if (o.freeForm && o.small) RunQuality(freeCases(true), "free-form masks, 512", o, peersFor(10));
  if (o.freeForm && o.full) RunQuality(freeCases(false), "free-form masks, full", o, peersFor(3));
  if (o.structure) {
    // Holes across structure: composed patterns, then each photograph's
    // straightest strong edge.
    const auto structureCases = [&](bool small) {
      // The composed patterns come at 512 x 384 or 2048 x 1536, where the photographs are scaled
      // or kept at their own size.
      std::vector<MaskCase> cases = small ? ComposedCases(512, 384) : ComposedCases(2048, 1536);
      std::vector<Photo> sized;
      for (const Photo& p : photos) {
        if (!small) {
          sized.push_back(p);
          continue;
        }
        // The same scaling as in MakeCases, so both sets use a photograph at the same 512-pixel
        // size.
        const double scale = 512.0 / std::max(p.pixels.Width(), p.pixels.Height());
        sized.push_back({p.name, Scaled(p.pixels, static_cast<int>(std::lround(p.pixels.Width() * scale)),
                                        static_cast<int>(std::lround(p.pixels.Height() * scale)))});
      }
      // Appended after the composed cases, so a peer that is held to its first few cases meets the
      // composed ones first.
      for (MaskCase& c : EdgeCases(sized, 0.1)) cases.push_back(std::move(c));
      return chosen(std::move(cases));
    };
    if (o.small) RunQuality(structureCases(true), "structure, 512", o, peersFor(16));
    if (o.full) RunQuality(structureCases(false), "structure, full", o, peersFor(3));
  }
  return 0;
}
