#pragma once
// The fill benchmark's settings, as its command line gives them.
#include <filesystem>
#include <string>

#include "PeerRunner.h"
#include "fill/ExemplarFill.h"

namespace fillfront {

struct BenchOptions {
  std::filesystem::path work = std::filesystem::temp_directory_path() / "fillfront-fill-bench";
  std::filesystem::path picture;
  std::filesystem::path animation;
  std::filesystem::path photos = FILLFRONT_SOURCE_DIR "/../shared/photos";
  bool full = false;
  int cases = -1;   // 24 small cases, 6 full-size ones unless told
  int repeat = -1;  // fills of each case, the fastest counts: 3 small, 1 full-size unless told
  double holesFrom = 0.005, holesTo = 0.06;  // the small set's holes
  bool samplesOnly = false;
  int tile = -1;  // side of a tile of the side-by-side picture: 160 small, 320 full-size
  bool peers = true;
  double peerTimeout = 600;
  PeerSettings peerSettings{false, FILLFRONT_SOURCE_DIR "/../shared/peers/resynth_fill.sh", 3};
  bool scaling = false;
  bool fullScaling = false;
  std::string growthPhoto = "Wood";
  FillOptions fill;
};

}  // namespace fillfront
