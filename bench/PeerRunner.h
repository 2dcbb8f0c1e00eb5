#pragma once
// The inpainting tools that the fill is compared with, each run as a
// process of its own on the same damaged picture and mask, and timed minus
// the same run without the fill.  They are only compared with: the program
// uses none of them.
#include <filesystem>
#include <string>
#include <vector>

#include "FillMetrics.h"
#include "platform/Bitmap.h"

namespace fillfront {

struct Peer {
  std::string name;
  // The run with the fill and the same run without it; {in}, {mask} and
  // {out} stand for the files.
  std::vector<std::string> fill;
  std::vector<std::string> without;
  bool fullSize = true;  // also on the full-size cases (too slow there if not)
  bool png = false;      // reads PNG and writes PNG (BMP otherwise)
  int maxCases = -1;     // only on the first this many cases of a set; -1: on all
};

struct PeerSettings {
  bool resynth = false;
  std::filesystem::path resynthScript;
  int resynthCases = 3;
};

// The peers that are installed; `notes` says which were left out and why.
std::vector<Peer> FindPeers(const PeerSettings& settings, std::vector<std::string>& notes);

enum class PeerStatus { NotRun, Ok, Failed, TimedOut };

struct PeerRun {
  PeerStatus status = PeerStatus::NotRun;
  double seconds = 0;  // the fill alone: fastest run with it minus fastest without
  double extraMb = 0;  // the peak memory of the run with the fill minus that without
  Bitmap result;
};

// Writes damaged.bmp and mask.bmp (mask white = hole), and with png also
// damaged.png and mask.png, into dir.
void WritePeerInputs(const Bitmap& damaged, const HoleMask& hole, const std::filesystem::path& dir,
                     bool png);

// Runs the peer on the inputs in dir, each run `repeat` times; a run with
// the fill still going after timeoutSeconds is stopped and reported so.
// With warmUp, one untimed run without the fill goes first.
PeerRun RunPeer(const Peer& peer, const std::filesystem::path& dir, int repeat, double timeoutSeconds,
                bool warmUp = false);

}  // namespace fillfront
