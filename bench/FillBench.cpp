// The fill against the inpainting tools a user would pick instead, on holes
// cut into the sample pictures as a user cuts them: crops of 342 x 512 (the
// result view), random closed outlines drawn with the mouse commands and
// removed with "刮除", holes of 1 % to 10 % of the view, fixed seeds.
//
// Per method: PSNR over the hole against the untouched picture, SSIM over
// the hole's bounding box grown by 8 pixels, the texture ratio (mean
// gradient inside the hole over that in an 8-pixel ring around it) and the
// time of the fill alone.  fillfront is timed in this process around the
// fill command; each peer is a process of its own, timed minus the same
// run without the fill.  Peers that are not installed are left out:
//   G'MIC (package gmic):  gmic pic mask inpaint[0] [1],9 rm[1] o out
//   OpenCV (package python3-opencv): cv2.inpaint Telea and Navier-Stokes,
//     cv2.xphoto.inpaint FSR (fast).
//
//   fill_bench [--work DIR] [--picture OUT.png] [--cases N] [--no-peers]
//              [--radius N] [--floor F] [--blend N] [--threads N] [--scaling]
//              [--animation OUT.webp] [--repeat N]
// Each case is filled --repeat times (3 unless told) and its fastest run
// counts; so are each peer's runs with and without the fill.
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "BenchHost.h"
#include "FillMetrics.h"
#include "RunProcess.h"
#include "batch/FillOrder.h"
#include "fill/FillCommand.h"
#include "marking/Outline.h"
#include "marking/RegionRemoval.h"
#include "platform/ImageWriters.h"
#include "platform/PictureFiles.h"

// Heap use, counted by the global allocation functions, for the memory the
// fill adds while it runs.
namespace heap {
std::atomic<long long> current{0};
std::atomic<long long> peak{0};
void Add(void* p) {
  if (p == nullptr) return;
  const long long now = current += static_cast<long long>(malloc_usable_size(p));
  long long seen = peak.load();
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {
  }
}
}  // namespace heap

void* operator new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  heap::Add(p);
  return p;
}
void operator delete(void* p) noexcept {
  if (p != nullptr) heap::current -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using namespace fillfront;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kViewW = kViewLayoutWidth;
constexpr int kViewH = kViewLayoutHeight;

Bitmap LoadBitmap(const fs::path& path) {
  return LoadPictureFromFile(path.string(), std::uint64_t{1} << 30).pixels;
}

// The picture turned a quarter to the left, for a landscape sample to give
// portrait crops of the view's shape.
Bitmap Rotated(const Bitmap& b) {
  Bitmap r(b.Height(), b.Width());
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) r.SetPixel(y, b.Width() - 1 - x, b.Pixel(x, y));
  return r;
}

Bitmap Crop(const Bitmap& b, int x0, int y0, int w, int h) {
  Bitmap c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) c.SetPixel(x, y, b.Pixel(x0 + x, y0 + y));
  return c;
}

struct Case {
  std::string name;
  Bitmap truth;
  std::vector<Point> outline;  // closed: the last point is the first
};

// A random star-shaped outline of about `fraction` of the view's area.
std::vector<Point> RandomOutline(std::mt19937& rng, double fraction, double jitter) {
  std::uniform_int_distribution<int> count(7, 13);
  const int n = count(rng);
  std::uniform_real_distribution<double> radius(1.0 - jitter, 1.0);
  std::uniform_real_distribution<double> turn(-0.3, 0.3);
  std::vector<double> r(n), a(n);
  for (int i = 0; i < n; ++i) {
    r[i] = radius(rng);
    a[i] = (i + 0.5 + turn(rng)) * 2 * M_PI / n;
  }
  double unitArea = 0;
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    unitArea += 0.5 * r[i] * r[j] * std::sin(a[j] - a[i] + (j == 0 ? 2 * M_PI : 0));
  }
  const double scale = std::sqrt(fraction * kViewW * kViewH / unitArea);
  const double reach = scale * *std::max_element(r.begin(), r.end());
  std::uniform_real_distribution<double> cx(std::min(reach + 2, kViewW / 2.0),
                                            std::max(kViewW - reach - 3, kViewW / 2.0));
  std::uniform_real_distribution<double> cy(std::min(reach + 2, kViewH / 2.0),
                                            std::max(kViewH - reach - 3, kViewH / 2.0));
  const double x0 = cx(rng), y0 = cy(rng);
  std::vector<Point> points;
  for (int i = 0; i < n; ++i) {
    const int x = std::clamp(static_cast<int>(std::lround(x0 + scale * r[i] * std::cos(a[i]))), 1, kViewW - 2);
    const int y = std::clamp(static_cast<int>(std::lround(y0 + scale * r[i] * std::sin(a[i]))), 1, kViewH - 2);
    points.push_back({x, y});
  }
  points.push_back(points.front());
  return points;
}

// The sample crops: the astronaut as it is, the coffee turned.
std::vector<Bitmap> Sources(const fs::path& samples) {
  return {LoadBitmap(samples / "astronaut.bmp"), Rotated(LoadBitmap(samples / "coffee.bmp"))};
}

Case MakeCase(const std::vector<Bitmap>& sources, int index, double fraction, double jitter) {
  std::mt19937 rng(20261215u + static_cast<unsigned>(index));
  const Bitmap& source = sources[static_cast<std::size_t>(index) % sources.size()];
  std::uniform_int_distribution<int> ox(0, source.Width() - kViewW), oy(0, source.Height() - kViewH);
  Case c;
  c.truth = Crop(source, ox(rng), oy(rng), kViewW, kViewH);
  c.outline = RandomOutline(rng, fraction, jitter);
  char name[64];
  std::snprintf(name, sizeof name, "%s-%02d", index % 2 == 0 ? "astronaut" : "coffee", index);
  c.name = name;
  return c;
}

// The workspace after drawing the outline on the picture and "刮除".
void Prepare(Workspace& ws, const Case& c) {
  Picture p;
  p.kind = PictureKind::Bitmap;
  p.pixels = c.truth;
  ws.Image1.SetPicture(std::move(p));
  ws.grid = Grid::Build(c.truth.Width(), c.truth.Height());
  PressOnSource(ws, c.outline[0].x, c.outline[0].y);
  for (std::size_t i = 1; i < c.outline.size(); ++i) MoveOnSource(ws, true, c.outline[i].x, c.outline[i].y);
  RemoveRegion(ws);
}

struct Score {
  double psnr = 0, ssim = 0, texture = 0, seconds = 0;
  bool ok = false;
};

Score Measure(const Bitmap& filled, const Bitmap& truth, const HoleMask& hole, double seconds) {
  return {HolePsnr(filled, truth, hole), HoleSsim(filled, truth, hole), TextureRatio(filled, hole),
          seconds, true};
}

bool Installed(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

struct Peer {
  std::string name;
  std::vector<std::string> fill;     // with {in} {mask} {out}
  std::vector<std::string> without;  // the same run without the fill
};

std::vector<std::string> Substitute(std::vector<std::string> args, const fs::path& in,
                                    const fs::path& mask, const fs::path& out) {
  for (std::string& a : args) {
    if (a == "{in}") a = in.string();
    if (a == "{mask}") a = mask.string();
    if (a == "{out}") a = out.string();
  }
  return args;
}

std::vector<Peer> Peers() {
  std::vector<Peer> peers;
  if (Installed("gmic"))
    peers.push_back({"G'MIC inpaint",
                     {"gmic", "-v", "-", "{in}", "{mask}", "inpaint[0]", "[1],9", "rm[1]", "o", "{out}"},
                     {"gmic", "-v", "-", "{in}", "{mask}", "rm[1]", "o", "{out}"}});
  const std::string script = FILLFRONT_SOURCE_DIR "/bench/peers/opencv_inpaint.py";
  if (std::system("/usr/bin/python3 -c 'import cv2; cv2.xphoto' >/dev/null 2>&1") == 0) {
    for (const auto& [name, method] : std::vector<std::pair<std::string, std::string>>{
             {"OpenCV Telea", "telea"}, {"OpenCV Navier-Stokes", "ns"}, {"OpenCV xphoto FSR", "fsr"}})
      peers.push_back({name,
                       {"/usr/bin/python3", script, method, "{in}", "{mask}", "{out}"},
                       {"/usr/bin/python3", script, "none", "{in}", "{mask}", "{out}"}});
  }
  return peers;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}
double Mean(const std::vector<double>& v) {
  return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

// A tile of `from` around the hole's centre, for the side-by-side picture.
void PasteTile(Bitmap& sheet, const Bitmap& from, int cx, int cy, int tile, int col, int row) {
  const int x0 = std::clamp(cx - tile / 2, 0, from.Width() - tile);
  const int y0 = std::clamp(cy - tile / 2, 0, from.Height() - tile);
  for (int y = 0; y < tile; ++y)
    for (int x = 0; x < tile; ++x)
      sheet.SetPixel(col * (tile + 4) + x, row * (tile + 4) + y, from.Pixel(x0 + x, y0 + y));
}

struct Options {
  fs::path work = fs::temp_directory_path() / "fillfront-fill-bench";
  fs::path picture;
  fs::path animation;
  int cases = 24;
  int repeat = 3;  // fills of each case; the fastest counts
  bool peers = true;
  bool scaling = false;
  FillOptions fill;
};

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "fill_bench: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--help") {
      std::printf(
          "Usage: fill_bench [--work DIR] [--picture OUT.png] [--cases N] [--no-peers]\n"
          "                  [--radius N] [--floor F] [--blend N] [--threads N] [--scaling]\n"
          "                  [--animation OUT.webp] [--repeat N]\n"
          "Fills holes cut into the sample pictures with fillfront and, where installed,\n"
          "G'MIC and OpenCV; prints PSNR, SSIM, texture ratio and fill time per method.\n");
      std::exit(0);
    }
    if (a == "--work") o.work = next();
    else if (a == "--picture") o.picture = next();
    else if (a == "--animation") o.animation = next();
    else if (a == "--cases") o.cases = std::stoi(next());
    else if (a == "--repeat") o.repeat = std::max(1, std::stoi(next()));
    else if (a == "--no-peers") o.peers = false;
    else if (a == "--scaling") o.scaling = true;
    else if (a == "--radius") o.fill.searchRadius = std::stoi(next());
    else if (a == "--floor") o.fill.dataFloor = std::stod(next());
    else if (a == "--blend") o.fill.blend = std::stoi(next());
    else if (a == "--threads") o.fill.threads = static_cast<unsigned>(std::stoi(next()));
    else {
      std::fprintf(stderr, "fill_bench: unknown option %s\n", a.c_str());
      std::exit(2);
    }
  }
  return o;
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Filled {
  Bitmap damaged;
  Bitmap result;
  HoleMask hole;
  double seconds = 0;
  double cpuSeconds = 0;  // of all threads: steadier than the wall clock on a busy machine
  long long extraBytes = 0;  // the most heap the fill held beyond what was there before
  FillRecord record;
};

Filled FillWithFillfront(const Case& c, const FillOptions& options, int repeat) {
  Filled f;
  f.seconds = 1e9;
  f.cpuSeconds = 1e9;
  for (int i = 0; i < repeat; ++i) {
    Workspace ws;
    ws.tracePath.reset();
    Prepare(ws, c);
    f.damaged = ws.Image2.GetCanvas().GetBitmap();
    const std::optional<Hole> hole = HoleOf(ws);
    f.hole = {hole->width, hole->height, hole->mask};
    BenchHost host;
    const long long before = heap::current.load();
    heap::peak = before;
    const auto start = Clock::now();
    const double cpuStart = ProcessCpuSeconds();
    FillHole(ws, host, options);
    f.extraBytes = heap::peak.load() - before;
    f.cpuSeconds = std::min(f.cpuSeconds, ProcessCpuSeconds() - cpuStart);
    f.seconds = std::min(f.seconds, std::chrono::duration<double>(Clock::now() - start).count());
    f.result = ws.Image2.GetCanvas().GetBitmap();
    f.record = ws.lastFill;
  }
  return f;
}

double HoleFraction(const HoleMask& hole) {
  return static_cast<double>(std::count(hole.in.begin(), hole.in.end(), 1)) / (kViewW * kViewH);
}

// The peer's run with the fill and without it, each `repeat` times; the
// fastest of each counts.
Score RunPeer(const Peer& peer, const Filled& f, const Bitmap& truth, const fs::path& dir,
              int repeat) {
  const fs::path in = dir / "damaged.bmp", mask = dir / "mask.bmp";
  const fs::path out = dir / ("out-" + std::to_string(std::hash<std::string>{}(peer.name) % 100000) + ".bmp");
  const fs::path none = dir / "none.bmp";
  double with = 1e9, without = 1e9;
  for (int i = 0; i < repeat; ++i) {
    const Run r = RunProcess(Substitute(peer.fill, in, mask, out), "", true);
    if (r.status != 0 || !fs::exists(out)) return {};
    with = std::min(with, r.seconds);
    without = std::min(without, RunProcess(Substitute(peer.without, in, mask, none), "", true).seconds);
  }
  return Measure(LoadBitmap(out), truth, f.hole, std::max(0.0, with - without));
}

void WriteInputs(const Filled& f, const fs::path& dir) {
  fs::create_directories(dir);
  SaveBmp24(f.damaged, (dir / "damaged.bmp").string());
  Bitmap mask(kViewW, kViewH, kBlack);
  for (int y = 0; y < f.hole.height; ++y)
    for (int x = 0; x < f.hole.width; ++x)
      if (f.hole.At(x, y)) mask.SetPixel(x, y, kWhite);
  SaveBmp24(mask, (dir / "mask.bmp").string());
}

void Scaling(const std::vector<Bitmap>& sources, const Options& o, const std::vector<Peer>& peers) {
  std::printf("\nTime of the fill alone by hole size (astronaut crop, one smooth outline each):\n\n");
  std::printf("| hole | fillfront | steps |");
  for (const Peer& p : peers)
    if (p.name.rfind("G'MIC", 0) == 0) std::printf(" %s |", p.name.c_str());
  std::printf("\n|---|---|---|%s\n", peers.empty() ? "" : "---|");
  for (double fraction : {0.01, 0.05, 0.20, 0.50}) {
    Case c = MakeCase(sources, 0, fraction, 0.15);
    const Filled f = FillWithFillfront(c, o.fill, o.repeat);
    std::printf("| %.1f %% | %.3f s (CPU %.3f s, heap +%.1f MB) | %zu |", 100 * HoleFraction(f.hole),
                f.seconds, f.cpuSeconds, static_cast<double>(f.extraBytes) / (1 << 20),
                f.record.steps.size());
    const fs::path dir = o.work / ("scaling-" + std::to_string(static_cast<int>(fraction * 100)));
    WriteInputs(f, dir);
    for (const Peer& p : peers)
      if (p.name.rfind("G'MIC", 0) == 0) {
        const Score s = RunPeer(p, f, c.truth, dir, o.repeat);
        std::printf(" %.3f s |", s.seconds);
      }
    std::printf("\n");
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = ParseOptions(argc, argv);
  const fs::path samples = FILLFRONT_SOURCE_DIR "/docs/samples";
  const std::vector<Bitmap> sources = Sources(samples);
  const std::vector<Peer> peers = o.peers ? Peers() : std::vector<Peer>{};
  fs::create_directories(o.work);

  std::vector<std::string> methods{"fillfront"};
  for (const Peer& p : peers) methods.push_back(p.name);
  std::map<std::string, std::vector<Score>> scores;
  std::vector<double> ourCpu;
  long long mostExtra = 0;

  constexpr int kTile = 160;
  Bitmap sheet(static_cast<int>(methods.size() + 2) * (kTile + 4), o.cases * (kTile + 4), kWhite);

  std::printf("| case | hole | fillfront PSNR / SSIM / texture / s |");
  for (const Peer& p : peers) std::printf(" %s |", p.name.c_str());
  std::printf("\n|---|---|---|");
  for (std::size_t i = 0; i < peers.size(); ++i) std::printf("---|");
  std::printf("\n");
  for (int i = 0; i < o.cases; ++i) {
    const double fraction = 0.01 + 0.09 * i / std::max(1, o.cases - 1);
    const Case c = MakeCase(sources, i, fraction, 0.35);
    const Filled f = FillWithFillfront(c, o.fill, o.repeat);
    const fs::path dir = o.work / c.name;
    WriteInputs(f, dir);
    if (i == 0 && !o.animation.empty()) batch::SaveFillAnimation(f.record, o.animation.string());

    std::vector<std::pair<std::string, Bitmap>> columns{{"hole", f.damaged}, {"fillfront", f.result}};
    const Score ours = Measure(f.result, c.truth, f.hole, f.seconds);
    ourCpu.push_back(f.cpuSeconds);
    mostExtra = std::max(mostExtra, f.extraBytes);
    scores["fillfront"].push_back(ours);
    std::printf("| %s | %.1f %% | %.2f / %.3f / %.2f / %.3f |", c.name.c_str(), 100 * HoleFraction(f.hole),
                ours.psnr, ours.ssim, ours.texture, ours.seconds);
    for (const Peer& p : peers) {
      const Score s = RunPeer(p, f, c.truth, dir, o.repeat);
      scores[p.name].push_back(s);
      std::printf(" %.2f / %.3f / %.2f / %.3f |", s.psnr, s.ssim, s.texture, s.seconds);
      const fs::path out = dir / ("out-" + std::to_string(std::hash<std::string>{}(p.name) % 100000) + ".bmp");
      columns.emplace_back(p.name, s.ok ? LoadBitmap(out) : Bitmap(kViewW, kViewH, kBlack));
    }
    columns.emplace_back("truth", c.truth);
    std::printf("\n");
    std::fflush(stdout);

    int cx = 0, cy = 0, n = 0;
    for (int y = 0; y < kViewH; ++y)
      for (int x = 0; x < kViewW; ++x)
        if (f.hole.At(x, y)) cx += x, cy += y, ++n;
    for (std::size_t col = 0; col < columns.size(); ++col)
      PasteTile(sheet, columns[col].second, cx / std::max(n, 1), cy / std::max(n, 1), kTile,
                static_cast<int>(col), i);
  }

  std::printf("\n| method | PSNR mean (dB) | PSNR >= G'MIC | SSIM mean | texture ratio mean | fill time median (s) |\n");
  std::printf("|---|---|---|---|---|---|\n");
  const auto gmic = scores.find("G'MIC inpaint");
  for (const std::string& m : methods) {
    std::vector<double> psnr, ssim, texture, seconds;
    int atLeastGmic = 0;
    for (std::size_t i = 0; i < scores[m].size(); ++i) {
      const Score& s = scores[m][i];
      if (!s.ok) continue;
      psnr.push_back(s.psnr);
      ssim.push_back(s.ssim);
      texture.push_back(s.texture);
      seconds.push_back(s.seconds);
      if (gmic != scores.end() && s.psnr >= gmic->second[i].psnr) ++atLeastGmic;
    }
    std::printf("| %s | %.2f | %s | %.3f | %.2f | %.3f |\n", m.c_str(), Mean(psnr),
                gmic == scores.end() ? "-" : (std::to_string(atLeastGmic) + " of " + std::to_string(psnr.size())).c_str(),
                Mean(ssim), Mean(texture), Median(seconds));
  }
  std::printf("\nfillfront's fill: CPU time median %.3f s (all threads); at most %.2f MB of heap "
              "beyond what was there before, %.1f times the result view's pixels.\n",
              Median(ourCpu), static_cast<double>(mostExtra) / (1 << 20),
              static_cast<double>(mostExtra) / (4.0 * kViewW * kViewH));
  std::printf("\nColumns of the side-by-side picture: hole, fillfront");
  for (const Peer& p : peers) std::printf(", %s", p.name.c_str());
  std::printf(", untouched.\n");
  if (!o.picture.empty()) SavePngRgb(sheet, o.picture.string());
  if (o.scaling) Scaling(sources, o, peers);
  return 0;
}
