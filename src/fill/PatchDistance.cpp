/*
 * Compares square patches by summing squared byte differences, with one scalar loop and, on x86,
 * two vector versions of it. A process-wide atomic holds the kernel in use; PatchSsd reads it at
 * each call, while a PatchDistance takes the function pointer once, when built, and keeps it
 * whatever UseKernel does later. PatchDistance packs a level's colours and texture into one word
 * per pixel and marks where the guide plane can matter, so that most of the work is a single
 * kernel call. Its copy goes stale when the hole's estimates change, so TakeHole has to run before
 * distances are measured again.
 */
#include "PatchDistance.h"

#include <algorithm>
#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
// On other machines the name stays undefined, which #if reads as 0, leaving only the plain kernel.
#define FILLFRONT_X86_KERNELS 1
#include <immintrin.h>
#endif

namespace fillfront {

namespace {

// One pixel at a time, one byte at a time; the sum is checked against the
// bound after each row, as the wider kernels check it, so that all of them
// return the same value for the same patches and bound.
std::uint32_t PatchSsdPlain(const TColor* a, const TColor* b, std::size_t stride, int side,
                            std::uint32_t bound) {
  // 32 bits are enough: the largest patch, 9 by 9, gives at most 81 * 4 * 255 * 255 = 21,068,100.
  std::uint32_t sum = 0;
  for (int row = 0; row < side; ++row) {
    const TColor* pa = a + static_cast<std::size_t>(row) * stride;
    const TColor* pb = b + static_cast<std::size_t>(row) * stride;
    for (int x = 0; x < side; ++x)
      for (int shift = 0; shift < 32; shift += 8) {
        const int d = static_cast<int>((pa[x] >> shift) & 0xFFu) - static_cast<int>((pb[x] >> shift) & 0xFFu);
        sum += static_cast<std::uint32_t>(d * d);
      }
    if (sum > bound) return sum;
  }
  return sum;
}

#if FILLFRONT_X86_KERNELS

// Four pixels at a time: the bytes widened to 16 bits, squared and summed
// in pairs.
__attribute__((target("sse2"))) std::uint32_t PatchSsdSse2(const TColor* a, const TColor* b,
                                                           std::size_t stride, int side,
                                                           std::uint32_t bound) {
  const __m128i zero = _mm_setzero_si128();
  // Rounded up, so the last chunk may be partial: side 7 gives 2 chunks with a tail of 3, side 9
  // gives 3 with a tail of 1.
  const int chunks = (side + 3) / 4;
  const int tail = side - 4 * (chunks - 1);  // pixels of the last chunk that count
  // The arguments run from the highest lane down, so the final -1 is the chunk's first pixel,
  // which counts for every tail.
  const __m128i tailMask = _mm_set_epi32(tail > 3 ? -1 : 0, tail > 2 ? -1 : 0, tail > 1 ? -1 : 0, -1);
  __m128i sum = zero;
  for (int row = 0; row < side; ++row) {
    const TColor* pa = a + row * stride;
    const TColor* pb = b + row * stride;
    for (int k = 0; k < chunks; ++k) {
      __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pa + 4 * k));
      __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb + 4 * k));
      if (k == chunks - 1) {
        // Pixels past the side are cleared in both patches, so their difference is 0 and they add
        // nothing.
        va = _mm_and_si128(va, tailMask);
        vb = _mm_and_si128(vb, tailMask);
      }
      // A difference lies in -255..255 and needs signed 16 bits; madd then squares and adds
      // neighbours into 32 bits, up to 130,050 a pair.
      const __m128i dlo = _mm_sub_epi16(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero));
      const __m128i dhi = _mm_sub_epi16(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero));
      sum = _mm_add_epi32(sum, _mm_add_epi32(_mm_madd_epi16(dlo, dlo), _mm_madd_epi16(dhi, dhi)));
    }
    // Adds the upper half to the lower, then the two lanes left, so that lane 0 holds the whole
    // sum; `sum` itself goes on unfolded to the next row.
    __m128i total = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
    total = _mm_add_epi32(total, _mm_shuffle_epi32(total, _MM_SHUFFLE(2, 3, 0, 1)));
    const auto partial = static_cast<std::uint32_t>(_mm_cvtsi128_si32(total));
    if (partial > bound || row == side - 1) return partial;
  }
  return 0;
}

// The same sums, eight pixels at a time (a ninth, where the side has one,
// through the narrower registers).
__attribute__((target("avx2"))) std::uint32_t PatchSsdAvx2(const TColor* a, const TColor* b,
                                                           std::size_t stride, int side,
                                                           std::uint32_t bound) {
  const int wide = std::min(side, 8);
  // Lane i is kept where i < wide: side 5 keeps lanes 0 to 4 and clears 5 to 7. The load always
  // takes eight pixels, so side 1 reads seven past its row.
  const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(wide), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  const __m128i lastMask = _mm_set_epi32(0, 0, 0, -1);
  __m256i sum = _mm256_setzero_si256();
  __m128i extra = _mm_setzero_si128();
  for (int row = 0; row < side; ++row) {
    const TColor* pa = a + row * stride;
    const TColor* pb = b + row * stride;
    const __m256i va = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pa)), mask);
    const __m256i vb = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pb)), mask);
    const __m256i dlo = _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(va)),
                                         _mm256_cvtepu8_epi16(_mm256_castsi256_si128(vb)));
    const __m256i dhi = _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(va, 1)),
                                         _mm256_cvtepu8_epi16(_mm256_extracti128_si256(vb, 1)));
    sum = _mm256_add_epi32(sum, _mm256_add_epi32(_mm256_madd_epi16(dlo, dlo), _mm256_madd_epi16(dhi, dhi)));
    if (side > 8) {
      // Loads pixels 8 to 11 and keeps only the ninth; the widening below takes the low eight
      // bytes, where that pixel lies.
      const __m128i ea = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pa + 8)), lastMask);
      const __m128i eb = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pb + 8)), lastMask);
      const __m128i d = _mm_sub_epi16(_mm_cvtepu8_epi16(ea), _mm_cvtepu8_epi16(eb));
      extra = _mm_add_epi32(extra, _mm_madd_epi16(d, d));
    }
    __m128i total = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
    total = _mm_add_epi32(total, extra);
    total = _mm_add_epi32(total, _mm_shuffle_epi32(total, _MM_SHUFFLE(1, 0, 3, 2)));
    total = _mm_add_epi32(total, _mm_shuffle_epi32(total, _MM_SHUFFLE(2, 3, 0, 1)));
    const auto partial = static_cast<std::uint32_t>(_mm_cvtsi128_si32(total));
    if (partial > bound || row == side - 1) return partial;
  }
  return 0;
}

#endif

}  // namespace

// Tells only what the build contains, not what the processor can run: a kernel that was not built
// gives nullptr, and one that was built may still need KernelRuns to be asked first.
SsdKernel KernelFunction(DistanceKernel kernel) {
  switch (kernel) {
    case DistanceKernel::Plain: return PatchSsdPlain;
#if FILLFRONT_X86_KERNELS
    case DistanceKernel::Sse2: return PatchSsdSse2;
    case DistanceKernel::Avx2: return PatchSsdAvx2;
#else
    default: break;
#endif
  }
  return nullptr;
}

namespace {

DistanceKernel WidestKernel() {
  // Widest first, since the first kernel that runs is taken.
  for (DistanceKernel k : {DistanceKernel::Avx2, DistanceKernel::Sse2})
    if (KernelRuns(k)) return k;
  return DistanceKernel::Plain;
}

std::atomic<DistanceKernel>& Active() {
  // Set up at the first call, once even when threads meet here, so it is ready for whoever asks
  // first, static initialisers included.
  static std::atomic<DistanceKernel> active{WidestKernel()};
  return active;
}

}  // namespace

bool KernelRuns(DistanceKernel kernel) {
  switch (kernel) {
    case DistanceKernel::Plain: return true;
#if FILLFRONT_X86_KERNELS
    case DistanceKernel::Sse2: return __builtin_cpu_supports("sse2");
    case DistanceKernel::Avx2: return __builtin_cpu_supports("avx2");
#else
    default: return false;
#endif
  }
  return false;
}

// Relaxed order is enough: the value stands alone and no other data is published through it.
DistanceKernel ActiveKernel() { return Active().load(std::memory_order_relaxed); }

bool UseKernel(DistanceKernel kernel) {
  // Refusing here keeps the active kernel one that runs, so KernelFunction(ActiveKernel()) is not
  // null.
  if (!KernelRuns(kernel)) return false;
  Active().store(kernel, std::memory_order_relaxed);
  return true;
}

std::uint32_t PatchSsd(DistanceKernel kernel, const TColor* a, const TColor* b, std::size_t stride,
                       int side, std::uint32_t bound) {
  // The pointer is called unchecked, hence the condition that the kernel runs here.
  return KernelFunction(kernel)(a, b, stride, side, bound);
}

std::uint32_t PatchSsd(const TColor* a, const TColor* b, std::size_t stride, int side,
                       std::uint32_t bound) {
  return PatchSsd(ActiveKernel(), a, b, stride, side, bound);
}

PatchDistance::PatchDistance(const FillLevel& level, int radius)
    : level_(level),
      side_(2 * radius + 1),
      corner_(static_cast<std::size_t>(radius) * static_cast<std::size_t>(level.width) +
              static_cast<std::size_t>(radius)),
      ssd_(KernelFunction(ActiveKernel())) {
  const std::size_t n = static_cast<std::size_t>(level.width) * static_cast<std::size_t>(level.height);
  // The kernels read up to seven pixels past a patch row: the padding
  // holds them past the last row.
  features_.assign(n + kLevelPadding, 0);
  for (std::size_t i = 0; i < n; ++i) features_[i] = Features(level, i);
  // guided_ stays empty then, which operator() takes as having no guide to weigh.
  if (level.guide.empty() || level.guideGain <= 0) return;
  // Where a patch holds a guide pixel: the guide's pixels grown by the
  // patch's radius, across and then down.
  const int w = level.width, h = level.height, r = side_ / 2;
  // Two passes cover the square: with r = 3 a guide pixel at (10, 10) marks x 7 to 13 on its row,
  // then each of those marks y 7 to 13. The second pass reads `across`, not its own output, or
  // marks would spread further.
  std::vector<std::uint8_t> across(n, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (level.guide[level.Index(x, y)] != 0)
        for (int dx = std::max(0, x - r); dx <= std::min(w - 1, x + r); ++dx) across[level.Index(dx, y)] = 1;
  guided_.assign(n, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (across[level.Index(x, y)] != 0)
        for (int dy = std::max(0, y - r); dy <= std::min(h - 1, y + r); ++dy) guided_[level.Index(x, dy)] = 1;
}

// Reads the guide plane itself, exactly side_ pixels a row, so it needs no padding. The bound is
// not looked at: the result may exceed it, and the caller's comparison decides.
std::uint32_t PatchDistance::Guided(std::size_t target, std::size_t source, std::uint32_t d) const {
  const std::size_t w = static_cast<std::size_t>(level_.width);
  const std::uint8_t* a = level_.guide.data() + target - corner_;
  const std::uint8_t* b = level_.guide.data() + source - corner_;
  std::uint64_t sum = 0;
  for (int y = 0; y < side_; ++y, a += w, b += w)
    for (int x = 0; x < side_; ++x) {
      const int diff = static_cast<int>(a[x]) - static_cast<int>(b[x]);
      sum += static_cast<std::uint64_t>(diff * diff);
    }
  const double total = d + level_.guideGain * static_cast<double>(sum);
  // Capped before the cast, since converting a double beyond the 32-bit range is undefined.
  return static_cast<std::uint32_t>(std::min(total, static_cast<double>(UINT32_MAX)));
}

// Only hole pixels are copied again, so the planes outside the hole have to stay as they were at
// construction. The guide marks are not rebuilt either, so the guide plane must not change.
void PatchDistance::TakeHole() {
  const std::size_t n = level_.hole.size();
  for (std::size_t i = 0; i < n; ++i)
    if (level_.hole[i]) features_[i] = Features(level_, i);
}

}  // namespace fillfront
