#pragma once
#include <cstddef>
#include <cstdint>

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

}  // namespace fillfront
