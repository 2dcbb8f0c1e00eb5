#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FillLevel.h"
#include "platform/Bitmap.h"

namespace fillfront {

// The sum of squared byte differences of two square patches, in kernels of
// different width that give the same sums: a plain C++ one that builds and
// runs anywhere, and on x86 an SSE2 one and an AVX2 one.  The widest that
// the machine runs is chosen when the program starts.
enum class DistanceKernel { Plain, Sse2, Avx2 };

// Whether this build has the kernel and this machine runs it.
bool KernelRuns(DistanceKernel kernel);
// The kernel PatchSsd uses now.
DistanceKernel ActiveKernel();
// Makes PatchSsd use `kernel` from now on (to compare kernels, or to run
// the plain one where a wider one is suspected); false, and nothing
// changes, when it does not run here.  Every kernel gives the same sums,
// so a fill gives the same bytes with any of them.
bool UseKernel(DistanceKernel kernel);

// The distance of the patches of side `side` (1 to 9) whose top-left
// pixels are `a` and `b`, both in rows `stride` pixels apart: the sum of
// the squared differences of all four bytes of each pixel; may read up to
// seven pixels past each patch row.  Stops early, with a value above
// `bound`, once the sum exceeds `bound`.
std::uint32_t PatchSsd(const TColor* a, const TColor* b, std::size_t stride, int side,
                       std::uint32_t bound);
// The same with the given kernel, which must run here (KernelRuns).
std::uint32_t PatchSsd(DistanceKernel kernel, const TColor* a, const TColor* b, std::size_t stride,
                       int side, std::uint32_t bound);
// The kernel itself, to call without choosing it again each time.
using SsdKernel = std::uint32_t (*)(const TColor* a, const TColor* b, std::size_t stride, int side,
                                    std::uint32_t bound);
SsdKernel KernelFunction(DistanceKernel kernel);

// The one distance between patches of a fill level: over the patch's
// pixels, the sum of the squared differences of the colour's R, G and B
// and of the texture feature (FillLevel.h's planes; a hole pixel counts
// with its current estimate), and where the level has a guide plane and
// either patch holds a guide pixel, its squared differences weighted by
// the level's guideGain.  A plane added to the level enters the
// distance here.  The planes are read through a copy that holds each
// pixel's features in one 32-bit word, R, G, B and the texture, for the
// kernels above to take four bytes at a time.
class PatchDistance {
 public:
  // `level` must outlive the distance; patches are 2 * radius + 1 square.
  // The kernel is the one active now (ActiveKernel).
  PatchDistance(const FillLevel& level, int radius);

  // Copies the hole pixels' features again: after a vote has changed them.
  void TakeHole();
  // The distance of the patches centred at the level's pixels `target`
  // and `source` (indices, y * width + x), both wholly inside the level;
  // above `bound` as soon as it is known to be (PatchSsd).
  std::uint32_t operator()(std::size_t target, std::size_t source, std::uint32_t bound) const {
    const std::uint32_t d = ssd_(features_.data() + target - corner_, features_.data() + source - corner_,
                                 static_cast<std::size_t>(level_.width), side_, bound);
    if (guided_.empty() || d > bound || (guided_[target] == 0 && guided_[source] == 0)) return d;
    return Guided(target, source, d);
  }

 private:
  static TColor Features(const FillLevel& level, std::size_t i) {
    return level.colours[i] | static_cast<TColor>(level.texture[i]) << 24;
  }

  // d plus the guide planes' squared differences over the patches,
  // weighted by the level's guideGain.
  std::uint32_t Guided(std::size_t target, std::size_t source, std::uint32_t d) const;

  const FillLevel& level_;
  int side_;
  // Per pixel, when the level has a guide: 1 where the patch around it
  // holds a guide pixel.
  std::vector<std::uint8_t> guided_;
  std::size_t corner_;  // from a patch's centre back to its top-left pixel
  std::vector<TColor> features_;  // per pixel, and kLevelPadding past the last
  SsdKernel ssd_;
};

}  // namespace fillfront
