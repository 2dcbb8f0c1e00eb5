// The whole open command on 4000 x 3000 pictures, as a user runs it:
// fillfront-batch with "open PICTURE" and a trace, against the plain port
// (plain_open), each in its own process, side by side in one run.  Prints
// wall time, peak memory, the ratio, and the time to write the same number
// of bytes sequentially, the floor for any open command.
//
//   open_bench SAMPLE.bmp [WORKDIR]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "RunProcess.h"
#include "platform/ImageWriters.h"
#include "platform/PictureFiles.h"

namespace {

using namespace fillfront;
using Clock = std::chrono::steady_clock;

constexpr int kW = 4000;
constexpr int kH = 3000;

// The run with the median time; its peak memory is the largest of all.
Run Median(std::vector<Run> runs) {
  long peak = 0;
  int status = 0;
  for (const Run& r : runs) {
    peak = std::max(peak, r.peakKb);
    if (r.status != 0) status = r.status;
  }
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
  Run m = runs[runs.size() / 2];
  m.peakKb = peak;
  m.status = status;
  return m;
}

Bitmap Upscale(const Bitmap& in) {
  Bitmap out(kW, kH);
  for (int y = 0; y < kH; ++y) {
    const double fy = (y + 0.5) * in.Height() / kH - 0.5;
    const int y0 = std::max(0, static_cast<int>(fy));
    const int y1 = std::min(in.Height() - 1, y0 + 1);
    const double ty = std::clamp(fy - y0, 0.0, 1.0);
    for (int x = 0; x < kW; ++x) {
      const double fx = (x + 0.5) * in.Width() / kW - 0.5;
      const int x0 = std::max(0, static_cast<int>(fx));
      const int x1 = std::min(in.Width() - 1, x0 + 1);
      const double tx = std::clamp(fx - x0, 0.0, 1.0);
      int rgb[3];
      for (int k = 0; k < 3; ++k) {
        auto ch = [&](int xx, int yy) { return (in.Pixel(xx, yy) >> (8 * k)) & 0xFF; };
        const double top = ch(x0, y0) * (1 - tx) + ch(x1, y0) * tx;
        const double bottom = ch(x0, y1) * (1 - tx) + ch(x1, y1) * tx;
        rgb[k] = static_cast<int>(top * (1 - ty) + bottom * ty + 0.5);
      }
      out.SetPixel(x, y, RGB(rgb[0], rgb[1], rgb[2]));
    }
  }
  return out;
}

Bitmap RandomColours() {
  Bitmap out(kW, kH);
  std::mt19937 rng(2026);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) out.SetPixel(x, y, rng() & 0xFFFFFF);
  return out;
}

double SequentialWrite(const std::string& path, std::uintmax_t bytes) {
  std::vector<char> block(std::size_t{4} << 20, 'x');
  const auto start = Clock::now();
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (std::uintmax_t done = 0; done < bytes;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uintmax_t>(block.size(), bytes - done));
    if (write(fd, block.data(), n) != static_cast<ssize_t>(n)) break;
    done += n;
  }
  close(fd);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: open_bench SAMPLE.bmp [WORKDIR]\n");
    return 2;
  }
  const std::filesystem::path dir = argc > 2 ? argv[2] : "/tmp/fillfront-open-bench";
  std::filesystem::create_directories(dir);
  const Picture sample = LoadPictureFromFile(argv[1], UINT64_MAX);
  struct Case {
    const char* name;
    Bitmap picture;
  };
  std::vector<Case> cases;
  cases.push_back({"photograph", Upscale(sample.pixels)});
  cases.push_back({"random colours", RandomColours()});

  const double pictureMb = kW * kH * 4.0 / (1 << 20);
  const double gridMb = kW * kH * 80.0 / (1 << 20);
  std::printf("4000 x 3000: picture %.0f MB in memory, grid %.0f MB; budget %.0f MB\n", pictureMb,
              gridMb, gridMb + 1.5 * pictureMb + 64);
  std::printf("%-15s %12s %12s %8s %12s %12s %12s %10s\n", "picture", "plain s", "program s", "ratio",
              "write s", "vs write", "plain MB", "prog MB");
  for (const Case& c : cases) {
    std::string file = c.name;
    std::replace(file.begin(), file.end(), ' ', '-');
    const std::string bmp = (dir / (file + ".bmp")).string();
    const std::string script = (dir / "script.txt").string();
    const std::string trace = (dir / "trace.txt").string();
    SaveBmp24(c.picture, bmp);
    if (FILE* f = std::fopen(script.c_str(), "w")) {
      std::fprintf(f, "open %s\n", bmp.c_str());
      std::fclose(f);
    }
    // Each run creates its trace afresh: emptying the other's 700 MB file
    // would be charged to it.  Three rounds, alternating, and the median of
    // each, so that neither side always runs while the system is still
    // reclaiming the other's memory and file.
    std::vector<Run> plainRuns, programRuns;
    std::uintmax_t plainBytes = 0, bytes = 0;
    for (int round = 0; round < 3; ++round) {
      std::filesystem::remove(trace);
      programRuns.push_back(RunProcess({BATCH_PATH, "--trace", trace, script}, ""));
      bytes = std::filesystem::file_size(trace);
      std::filesystem::remove(trace);
      plainRuns.push_back(RunProcess({PLAIN_OPEN_PATH, bmp, trace}, ""));
      plainBytes = std::filesystem::file_size(trace);
      for (const Run* r : {&programRuns.back(), &plainRuns.back()})
        std::fprintf(stderr, "  %s round %d, %s: %.2f s (user %.2f s, system %.2f s)\n", c.name,
                     round + 1, r == &plainRuns.back() ? "plain" : "program", r->seconds,
                     r->userSeconds, r->systemSeconds);
    }
    const Run plain = Median(plainRuns);
    const Run program = Median(programRuns);
    if (plain.status != 0 || program.status != 0 || bytes != plainBytes) {
      std::fprintf(stderr, "%s: a run failed (plain %d, program %d) or the traces differ in size\n",
                   c.name, plain.status, program.status);
      return 1;
    }
    std::filesystem::remove(trace);
    const double floor = SequentialWrite(trace, bytes);
    std::printf("%-15s %12.2f %12.2f %7.1fx %12.2f %11.2fx %12.0f %10.0f\n", c.name, plain.seconds,
                program.seconds, plain.seconds / program.seconds, floor, program.seconds / floor,
                static_cast<double>(plain.peakKb) / 1024.0, static_cast<double>(program.peakKb) / 1024.0);
    std::filesystem::remove(trace);
  }
  return 0;
}
