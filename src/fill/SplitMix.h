#pragma once
#include <cstddef>
#include <cstdint>

namespace fillfront {

// SplitMix64: a small generator whose whole state is one number, so that
// each band of each pass of a search can start its own from the pass's
// seed, and a fill gives the same bytes for any number of threads.
struct SplitMix {
  std::uint64_t state;
  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [lo, hi].
  int Between(int lo, int hi) {
    return lo + static_cast<int>(Next() % (static_cast<std::uint64_t>(hi - lo) + 1));
  }
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
};

// A seed of its own for part `a` of what `seed` seeds.
inline std::uint64_t MixSeed(std::uint64_t seed, std::uint64_t a) {
  SplitMix r{seed ^ (a * 0xD1B54A32D192ED03ull)};
  return r.Next();
}

}  // namespace fillfront
