#include "PeerRunner.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "FillCases.h"
#include "RunProcess.h"
#include "platform/ImageWriters.h"

namespace fillfront {

namespace fs = std::filesystem;

namespace {

bool Installed(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::vector<std::string> Substitute(std::vector<std::string> args, const fs::path& in,
                                    const fs::path& mask, const fs::path& out) {
  for (std::string& a : args) {
    if (a == "{in}") a = in.string();
    if (a == "{mask}") a = mask.string();
    if (a == "{out}") a = out.string();
  }
  return args;
}

// A file name for the peer's output: its name's letters and digits.
std::string OutputName(const Peer& peer) {
  std::string name = "out-";
  for (char c : peer.name)
    if (std::isalnum(static_cast<unsigned char>(c))) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name + (peer.png ? ".png" : ".bmp");
}

// The peak resident memory that the system reports for a process forked
// from this one is at least what this one held at the fork, since it
// counts the copy from before the program was started: a benchmark holding
// 12-megapixel pictures would hide its peers' memory.  GNU time, small
// itself, reports the peak of the peer it starts untouched; without it the
// peaks come from the fork and are only an upper bound.
const char* const kTime = "/usr/bin/time";

struct Measured {
  Run run;
  long peakKb = 0;  // of the peer; 0 when unknown
};

Measured RunMeasured(std::vector<std::string> args, const fs::path& dir, double timeoutSeconds) {
  const fs::path peakFile = dir / "peak-kb.txt";
  const bool timed = fs::exists(kTime);
  if (timed) {
    fs::remove(peakFile);
    args.insert(args.begin(), {kTime, "-f", "%M", "-o", peakFile.string()});
  }
  Measured m;
  m.run = RunProcess(args, "", true, timeoutSeconds);
  m.peakKb = m.run.peakKb;
  if (timed) {
    // The last line is the peak; one before it says when the peer failed.
    m.peakKb = 0;
    if (std::FILE* f = std::fopen(peakFile.c_str(), "r")) {
      char line[256];
      while (std::fgets(line, sizeof line, f) != nullptr)
        if (line[0] >= '0' && line[0] <= '9') m.peakKb = std::atol(line);
      std::fclose(f);
    }
  }
  return m;
}

}  // namespace

std::vector<Peer> FindPeers(const PeerSettings& settings, std::vector<std::string>& notes) {
  std::vector<Peer> peers;
  if (Installed("gmic"))
    peers.push_back({"G'MIC inpaint",
                     {"gmic", "-v", "-", "{in}", "{mask}", "inpaint[0]", "[1],9", "rm[1]", "o", "{out}"},
                     {"gmic", "-v", "-", "{in}", "{mask}", "rm[1]", "o", "{out}"}});
  else
    notes.push_back("G'MIC left out: no gmic on the PATH (package gmic).");
  // Debian's OpenCV is for Debian's Python, whatever python3 comes first on
  // the PATH.
  const std::string script = FILLFRONT_SOURCE_DIR "/bench/peers/opencv_inpaint.py";
  if (std::system("/usr/bin/python3 -c 'import cv2; cv2.xphoto' >/dev/null 2>&1") == 0) {
    for (const auto& [name, method] : std::vector<std::pair<std::string, std::string>>{
             {"OpenCV Telea", "telea"}, {"OpenCV Navier-Stokes", "ns"}, {"OpenCV xphoto FSR", "fsr"}})
      peers.push_back({name,
                       {"/usr/bin/python3", script, method, "{in}", "{mask}", "{out}"},
                       {"/usr/bin/python3", script, "none", "{in}", "{mask}", "{out}"},
                       method != "fsr"});
  } else {
    notes.push_back("OpenCV left out: /usr/bin/python3 cannot import cv2 and cv2.xphoto (package python3-opencv).");
  }
  if (settings.resynth) {
    const std::string resynth = settings.resynthScript.string();
    const int check = std::system(("sh '" + resynth + "' --check >/dev/null 2>&1").c_str());
    if (check == 0)
      peers.push_back({"GIMP Resynthesizer",
                       {"sh", resynth, "{in}", "{mask}", "{out}"},
                       {"sh", resynth, "--no-fill", "{in}", "{mask}", "{out}"},
                       true, true, settings.resynthCases});
    else
      notes.push_back("GIMP Resynthesizer left out: " + resynth + " --check says it is not ready.");
  }
  return peers;
}

void WritePeerInputs(const Bitmap& damaged, const HoleMask& hole, const fs::path& dir, bool png) {
  fs::create_directories(dir);
  Bitmap mask(hole.width, hole.height, kBlack);
  const HoleBox box = BoundsOf(hole);
  for (int y = box.y0; y <= box.y1; ++y)
    for (int x = box.x0; x <= box.x1; ++x)
      if (hole.At(x, y)) mask.SetPixel(x, y, kWhite);
  SaveBmp24(damaged, (dir / "damaged.bmp").string());
  SaveBmp24(mask, (dir / "mask.bmp").string());
  if (png) {
    SavePngRgb(damaged, (dir / "damaged.png").string());
    SavePngRgb(mask, (dir / "mask.png").string());
  }
}

PeerRun RunPeer(const Peer& peer, const fs::path& dir, int repeat, double timeoutSeconds, bool warmUp) {
  const char* ext = peer.png ? ".png" : ".bmp";
  const fs::path in = dir / (std::string("damaged") + ext), mask = dir / (std::string("mask") + ext);
  const fs::path out = dir / OutputName(peer), none = dir / (std::string("none") + ext);
  PeerRun run;
  double with = 1e9, without = 1e9;
  long withKb = 0, withoutKb = 0;
  if (warmUp) RunProcess(Substitute(peer.without, in, mask, none), "", true, timeoutSeconds);
  for (int i = 0; i < repeat; ++i) {
    fs::remove(out);
    const Measured m = RunMeasured(Substitute(peer.fill, in, mask, out), dir, timeoutSeconds);
    const Run& r = m.run;
    if (r.timedOut) {
      run.status = PeerStatus::TimedOut;
      run.seconds = r.seconds;
      return run;
    }
    if (r.status != 0 || !fs::exists(out)) {
      run.status = PeerStatus::Failed;
      return run;
    }
    with = std::min(with, r.seconds);
    withKb = std::max(withKb, m.peakKb);
    const Measured n = RunMeasured(Substitute(peer.without, in, mask, none), dir, timeoutSeconds);
    if (n.run.status == 0) {
      without = std::min(without, n.run.seconds);
      withoutKb = std::max(withoutKb, n.peakKb);
    }
  }
  try {
    run.result = LoadPicture(out);
  } catch (const std::exception&) {
    run.status = PeerStatus::Failed;
    return run;
  }
  run.status = PeerStatus::Ok;
  run.seconds = std::max(0.0, with - (without < 1e9 ? without : 0.0));
  run.extraMb = static_cast<double>(withKb - withoutKb) / 1024.0;
  return run;
}

}  // namespace fillfront
