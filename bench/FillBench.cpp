// The fill against the inpainting tools a user would pick instead, on holes
// cut into pictures as a user cuts them: random closed outlines drawn with
// the mouse commands and removed with "刮除", fixed seeds.
//
// Two sets of cases: the small set (crops of 342 x 512, the result view's
// size, of the two sample pictures and the photographs, holes of 0.5 % to
// 6 %), and with --full the photographs at their own size (holes of 1 % to
// 5 % anywhere in them) and scaled to 12 megapixels (holes of 1 % and 5 %).
// The fill works over the whole picture and leaves it in ws.filled; every
// case is measured on that against the untouched picture, over the hole
// that the removal left.
//
// Per case and method: PSNR over the hole, SSIM over the hole's bounding
// box grown by 8 pixels, the texture ratio (mean gradient inside the hole
// over that in an 8-pixel ring around it), the centre texture (the same
// ratio over the hole's middle: its pixels farther from the known picture
// than 40 % of the deepest one), the edge F1 (Canny edges of the truth and
// of the fill in the hole, each found within 2 pixels of the other), the
// time of the fill alone and the memory it adds.  fillfront is timed in this process around the fill
// command; each peer is a process of its own, timed minus the same run
// without the fill (PeerRunner.h).  --help lists the options.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FillBenchOptions.h"
#include "FillCases.h"
#include "FillReport.h"
#include "PeerRunner.h"

namespace {

using namespace fillfront;
namespace fs = std::filesystem;

// The text is itself the printf format, so a percent sign in it has to be written twice. The
// defaults it names are typed by hand: a change to BenchOptions, or to the values set at the end
// of ParseOptions, has to be repeated here.
void PrintHelp() {
  std::printf(
      "Usage: fill_bench [options]\n"
      "Fills holes cut into pictures with fillfront and, where installed, G'MIC, OpenCV\n"
      "and (with --resynth) GIMP's Resynthesizer; prints PSNR over the hole, SSIM around\n"
      "it, the texture ratio over the hole and over its middle, the edge F1, the time of\n"
      "the fill alone and the memory it adds, per case and per method, as markdown tables.\n"
      "\n"
      "Cases:\n"
      "  (default)           the small set: 342 x 512 crops of the two sample pictures and\n"
      "                      the photographs, holes of 0.5 %% to 6 %% of the crop\n"
      "  --full              the full-size set instead: the photographs at their own size\n"
      "                      with holes of 1 %% to 5 %% anywhere in them, then the last one\n"
      "                      scaled to 12 megapixels with holes of 1 %% and 5 %%\n"
      "  --cases N           how many cases (24 small, 6 full-size; 0: none, for the\n"
      "                      growth runs alone).  Full-size: up to 4 are photographs at\n"
      "                      their own size, the 5th and 6th the 12-megapixel ones,\n"
      "                      more add photographs at their own size\n"
      "  --holes LO,HI       the small set's holes, percent of the crop (0.5,6)\n"
      "  --samples-only      the small set from the two sample pictures alone\n"
      "  --photos DIR        the photographs (Storm, TwoWings, LadyBird, Wood .jpg);\n"
      "                      default: the shared photographs beside the source folder\n"
      "  --repeat N          fills of each case, each peer run with and without the fill\n"
      "                      as often; the fastest counts (3 small, 1 full-size)\n"
      "\n"
      "Growth:\n"
      "  --scaling           also the fill's time with holes of 0.5, 1, 2, 5 and 10 %%\n"
      "                      of a 342 x 512 crop of the astronaut, and G'MIC's\n"
      "  --full-scaling      also the same holes (0.5, 1, 2, 5 and 10 %% of 4 megapixels)\n"
      "                      at one place in a 4-megapixel and a 12-megapixel version of\n"
      "                      one photograph: the fill's time and memory for each\n"
      "  --growth-photo NAME the photograph of --full-scaling (Wood)\n"
      "\n"
      "Peers:\n"
      "  --no-peers          fillfront alone\n"
      "  --peer-timeout S    stop a peer's run after S seconds and report it as timed\n"
      "                      out (600)\n"
      "  --resynth           also GIMP's Resynthesizer, when its script's --check says\n"
      "                      it is ready (slow: a few seconds of start-up per run)\n"
      "  --resynth-cases N   the Resynthesizer on the first N cases only (3)\n"
      "  --resynth-script F  its script (default: resynth_fill.sh of the shared peers\n"
      "                      beside the source folder)\n"
      "  OpenCV's FSR is left out of the full-size cases: it takes too long there.\n"
      "\n"
      "Output:\n"
      "  --work DIR          where the peers' inputs and outputs go (a temporary folder)\n"
      "  --picture OUT.png   a side-by-side picture: a row per case, its tiles the hole,\n"
      "                      fillfront, each peer and the untouched picture, each the\n"
      "                      hole's bounding box and a margin scaled to one size\n"
      "  --tile PX           the tiles' side (160 small, 320 full-size)\n"
      "  --animation F.webp  the first small case filling, as save-fill-animation draws it\n"
      "\n"
      "The fill's settings:\n"
      "  --radius N          the coarsest level's search radius (pixels)\n"
      "  --floor F           floor added to the data term in the priority\n"
      "  --blend N           source patches averaged into the hole\n"
      "  --start-texture F   weight of how busy the picture is in that search (0: none)\n"
      "  --start-streak F    weight of the streaks' direction in that search (0: none)\n"
      "  --start-quadrants 0|1  that search's square grown once where a quadrant has no source\n"
      "  --threads N         the coarsest level's search threads (0: one per core)\n"
      "  --coarsest-side N   the hole's larger side at the coarsest level, at most\n"
      "  --finest-side N     a larger hole gets at least one coarser level\n"
      "  --whole-share F     no coarser level than keeps this share of the known pixels\n"
      "                      in whole patches (0: no such bound)\n"
      "  --finest-start N    ... down to the picture's own resolution for a hole of at\n"
      "                      most N pixels\n"
      "  --margin F          context around the hole, as a share of its larger side\n"
      "  --refine-radius N   half the side of the patches of the finer levels\n"
      "  --rounds N          rounds of search and vote per level, at most\n"
      "  --soft-edge-depth N the hole's depth at the coarsest level from which soft\n"
      "                      edges are looked for there (0: never)\n"
      "  --arc-band F        half the width of the bands painted along bent edges\n"
      "                      before the start, in coarsest-level pixels (0: none)\n"
      "  --gain F            weight of the texture feature (0: none)\n"
      "  --no-nearest        no last nearest-patch vote at the finest level\n"
      "  --meld F            screen weight of the last vote's gradient-domain resolve\n"
      "                      (0: a plain resolve)\n"
      "  --meld-sweeps N     its relaxation sweeps\n"
      "  --meld-levels 0|1   every coarser level's last vote melded too (1)\n"
      "  --repeats N         repeat offsets the search tries (0: none)\n"
      "  --reuse F           cost of reusing a source, per further use (0: none)\n"
      "  --guide F           weight of the guide of straight edges across the hole (0: none)\n"
      "  --fine-texture F    weight of the finest level's texture at every level (0: none)\n"
      "  --fine-from L       ... only when the coarsest level is at least L halvings down\n"
      "  --lattice 0|1       start a lattice's hole as the lattice's copy\n"
      "  --lattice-levels 0|1  copy it again at every finer level (1)\n"
      "  --no-refine-coarsest  the coarsest level is left as the exemplar fill leaves it\n"
      "  --refine-threads N  threads of the finer levels (0: one per core)\n");
}

// Walks the arguments once, left to right, writing each into the options, so a repeated option
// keeps its last value. The fill's own settings go straight into o.fill and keep the defaults of
// FillOptions where nothing is given. A command line that cannot be used ends the process with
// status 2 before any picture is read.
BenchOptions ParseOptions(int argc, char** argv) {
  BenchOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the following argument as the value and moves i onto it, so that the loop's own step
    // lands on the next option: for --cases 8 --full, i is 1 at the option, 2 after this call and
    // 3 on the next turn. The argument is taken whatever it looks like, even when it starts with
    // dashes.
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "fill_bench: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    // Acts as soon as it is met, so options after it are not looked at.
    if (a == "--help") {
      PrintHelp();
      std::exit(0);
    }
    // Names are compared whole and values stand in an argument of their own; --cases=8 matches
    // nothing here and ends as an unknown option. The counts are raised to their least allowed
    // value as they are read: 0 for --cases, 1 for --repeat and 16 for --tile.
    if (a == "--work") o.work = next();
    else if (a == "--picture") o.picture = next();
    else if (a == "--animation") o.animation = next();
    else if (a == "--photos") o.photos = next();
    else if (a == "--full") o.full = true;
    else if (a == "--cases") o.cases = std::max(0, std::stoi(next()));
    else if (a == "--repeat") o.repeat = std::max(1, std::stoi(next()));
    else if (a == "--holes") {
      // For 0.5,6 the comma is at index 3, and the two halves become the shares 0.005 and 0.06.
      // The rest of the program works with shares of the picture, and main multiplies by 100 again
      // when it prints them.
      const std::string v = next();
      const std::size_t comma = v.find(',');
      if (comma == std::string::npos) {
        std::fprintf(stderr, "fill_bench: --holes takes LO,HI in percent\n");
        std::exit(2);
      }
      o.holesFrom = std::stod(v.substr(0, comma)) / 100;
      o.holesTo = std::stod(v.substr(comma + 1)) / 100;
    } else if (a == "--samples-only") o.samplesOnly = true;
    else if (a == "--tile") o.tile = std::max(16, std::stoi(next()));
    else if (a == "--no-peers") o.peers = false;
    else if (a == "--peer-timeout") o.peerTimeout = std::stod(next());
    else if (a == "--resynth") o.peerSettings.resynth = true;
    else if (a == "--resynth-cases") o.peerSettings.resynthCases = std::max(0, std::stoi(next()));
    else if (a == "--resynth-script") o.peerSettings.resynthScript = next();
    else if (a == "--scaling") o.scaling = true;
    else if (a == "--full-scaling") o.fullScaling = true;
    else if (a == "--growth-photo") o.growthPhoto = next();
    else if (a == "--radius") o.fill.searchRadius = std::stoi(next());
    else if (a == "--floor") o.fill.dataFloor = std::stod(next());
    else if (a == "--blend") o.fill.blend = std::stoi(next());
    else if (a == "--threads") o.fill.threads = static_cast<unsigned>(std::stoi(next()));
    else if (a == "--coarsest-side") o.fill.coarsestHoleSide = std::stoi(next());
    else if (a == "--finest-side") o.fill.finestExemplarSide = std::stoi(next());
    else if (a == "--min-depth") o.fill.minCoarsestDepth = std::stoi(next());
    else if (a == "--whole-share") o.fill.minWholePatchShare = std::stod(next());
    else if (a == "--finest-start") o.fill.maxFinestStartPixels = std::stoll(next());
    else if (a == "--margin") o.fill.marginShare = std::stod(next());
    else if (a == "--refine-radius") o.fill.refineRadius = std::stoi(next());
    else if (a == "--rounds") o.fill.refineRounds = std::stoi(next());
    else if (a == "--soft-edge-depth") o.fill.softEdgeDepth = std::stoi(next());
    else if (a == "--arc-band") o.fill.arcBandWidth = std::stod(next());
    else if (a == "--gain") o.fill.textureGain = std::stod(next());
    else if (a == "--no-nearest") o.fill.nearestAtFinest = false;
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
    else if (a == "--meld") o.fill.meldScreen = std::stod(next());
    else if (a == "--meld-sweeps") o.fill.meldSweeps = std::stoi(next());
    else if (a == "--meld-levels") o.fill.meldEveryLevel = std::stoi(next()) != 0;
    else if (a == "--no-refine-coarsest") o.fill.refineCoarsest = false;
    else if (a == "--refine-threads") o.fill.refineThreads = static_cast<unsigned>(std::stoi(next()));
    else {
      std::fprintf(stderr, "fill_bench: unknown option %s (--help lists them)\n", a.c_str());
      std::exit(2);
    }
  }
  // Below zero means that the option was not given, since the values read above cannot be
  // negative. This has to wait until the loop is over, because --full changes the defaults and may
  // stand anywhere on the command line. A given --cases 0 is kept, and means no cases.
  if (o.cases < 0) o.cases = o.full ? 6 : 24;
  if (o.repeat < 0) o.repeat = o.full ? 1 : 3;
  if (o.tile < 0) o.tile = o.full ? 320 : 160;
  return o;
}

}  // namespace

// Runs in a fixed order: options, peers, pictures, then the set of cases and the two growth runs.
// The growth runs do not depend on the cases, so --cases 0 with --scaling or --full-scaling gives
// them alone. Status 1 means that photographs were needed and none were found, 2 that the command
// line was wrong.
int main(int argc, char** argv) {
  const BenchOptions o = ParseOptions(argc, argv);
  // Makes the parent folders too, and accepts a folder that is already there from an earlier run.
  fs::create_directories(o.work);
  std::vector<std::string> notes;
  // With --no-peers the search is not made at all, so there are no notes either and the output
  // starts without the blank line printed below them.
  const std::vector<Peer> peers = o.peers ? FindPeers(o.peerSettings, notes) : std::vector<Peer>{};
  for (const std::string& note : notes) std::printf("%s\n", note.c_str());
  if (!notes.empty()) std::printf("\n");

  // Read in every run, also with --full, because both the small set and --scaling draw on them.
  // FILLFRONT_SOURCE_DIR has to be a string literal, as it is joined to the rest of the path at
  // compile time.
  const std::vector<Photo> samples = Samples(FILLFRONT_SOURCE_DIR "/docs/samples");
  // Decoding the photographs is skipped when --samples-only leaves no use for them. The full-size
  // set and --full-scaling are made from photographs alone, so they override that option.
  const bool needPhotos = o.full || o.fullScaling || !o.samplesOnly;
  std::vector<Photo> photos;
  if (needPhotos) {
    // A missing folder and a folder without the expected names both leave the list empty, and are
    // handled alike below.
    if (fs::is_directory(o.photos)) photos = Photographs(o.photos);
    if (photos.empty()) {
      // FullCases takes an index modulo the number of photographs and also the last one, so an
      // empty list must not get that far.
      if (o.full || o.fullScaling) {
        std::fprintf(stderr, "fill_bench: no photographs in %s (--photos DIR)\n", o.photos.c_str());
        return 1;
      }
      // The small set can go on: its cases then alternate between the two samples, which changes
      // the pictures but not the number of cases or the sizes of the holes.
      std::printf("No photographs in %s: the small set is cut from the sample pictures alone.\n\n",
                  o.photos.c_str());
    }
  }

  // Skipped as a whole for --cases 0, headings included.
  if (o.cases > 0) {
    std::vector<Case> cases;
    if (o.full) {
      cases = FullCases(photos, o.cases);
      std::printf("Full-size cases: the photographs at their own size and at 12 megapixels; fastest of %d.\n\n",
                  o.repeat);
    } else {
      // The order matters, as case i is cut from source i modulo their number. With the samples
      // first and all four photographs found, case 2 is the first from a photograph and case 6
      // returns to the first sample. A missing photograph therefore shifts the source of later
      // cases.
      std::vector<Photo> sources = samples;
      if (!o.samplesOnly)
        for (const Photo& p : photos) sources.push_back(p);
      cases = SmallCases(sources, o.cases, o.holesFrom, o.holesTo);
      std::printf("Small cases: %d x %d crops, holes of %.1f %% to %.1f %%; fastest of %d.\n\n", kViewLayoutWidth,
                  kViewLayoutHeight, 100 * o.holesFrom, 100 * o.holesTo, o.repeat);
    }
    // The peers for this set of cases. The small set takes all that were found; the full-size set
    // takes those marked fullSize and collects the names of the others, parted by commas, so that
    // their absence from the tables is explained.
    std::vector<Peer> setPeers;
    std::string slow;
    for (const Peer& p : peers)
      if (!o.full || p.fullSize)
        setPeers.push_back(p);
      else
        slow += (slow.empty() ? "" : ", ") + p.name;
    if (!slow.empty()) std::printf("Left out at full size, where it takes too long: %s.\n\n", slow.c_str());
    RunCases(cases, setPeers, o);
  }
  // Gets the whole list of peers and not setPeers: its holes are cut in a small crop even when
  // --full is given, so a peer too slow for full size can still take part.
  if (o.scaling) Scaling(samples, o, peers);
  // The photographs cannot be empty here, since main has already returned in that case. No peers
  // are handed over: this run is about the growth of the fill itself.
  if (o.fullScaling) FullScaling(photos, o);
  return 0;
}

