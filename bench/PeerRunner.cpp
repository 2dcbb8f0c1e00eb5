#include "PeerRunner.h"

#include <algorithm>
#include <cctype>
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
    const Run r = RunProcess(Substitute(peer.fill, in, mask, out), "", true, timeoutSeconds);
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
    withKb = std::max(withKb, r.peakKb);
    const Run n = RunProcess(Substitute(peer.without, in, mask, none), "", true, timeoutSeconds);
    if (n.status == 0) {
      without = std::min(without, n.seconds);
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
