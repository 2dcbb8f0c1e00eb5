#pragma once
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace fillfront {

// An allocator for the large arrays of a picture (its pixels, the bytes of
// its file): from 2 MB on, the memory is asked of the system directly and
// backed with large pages where the system allows, so that a 12-million-
// pixel bitmap costs some twenty page faults instead of twelve thousand.
// Smaller arrays come from the ordinary heap.
// Under AddressSanitizer every array comes from the heap, where the
// sanitizer watches its bounds.
#if defined(__SANITIZE_ADDRESS__)
#define FILLFRONT_HEAP_ONLY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FILLFRONT_HEAP_ONLY 1
#endif
#endif
#ifndef FILLFRONT_HEAP_ONLY
#define FILLFRONT_HEAP_ONLY 0
#endif

template <typename T>
struct LargePageAllocator {
  using value_type = T;
  static constexpr std::size_t kLarge = FILLFRONT_HEAP_ONLY ? SIZE_MAX : std::size_t{2} << 20;

  LargePageAllocator() = default;
  template <typename U>
  LargePageAllocator(const LargePageAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kLarge) return std::allocator<T>().allocate(n);
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    madvise(p, bytes, MADV_HUGEPAGE);
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kLarge) {
      std::allocator<T>().deallocate(p, n);
      return;
    }
    munmap(p, bytes);
  }

  template <typename U>
  bool operator==(const LargePageAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace fillfront
