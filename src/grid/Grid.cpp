#include "Grid.h"

#include <sys/mman.h>

#include <algorithm>
#include <fstream>
#include <new>
#include <string>
#include <thread>

#include "platform/Exceptions.h"
#include "platform/NumText.h"

namespace fillfront {

std::uint64_t AvailableMemoryBytes() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::uint64_t value = 0;
  std::string unit;
  while (meminfo >> key >> value >> unit) {
    if (key == "MemAvailable:") return value * 1024;
  }
  return UINT64_MAX;  // cannot tell: let the allocation decide
}

Grid::~Grid() {
  if (storage_ != nullptr) munmap(storage_, storageBytes_);
}

std::unique_ptr<Grid> Grid::Build(int width, int height) {
  if (width < 1 || height < 1)
    throw EOutOfMemory("Cannot build a grid of " + IntToStr(width) + " x " + IntToStr(height) +
                       " cells");
  const std::uint64_t bytes = static_cast<std::uint64_t>(width) *
                              static_cast<std::uint64_t>(height) * kCellBytes;
  if (bytes > AvailableMemoryBytes())
    throw EOutOfMemory("Out of memory: a grid of " + IntToStr(width) + " x " + IntToStr(height) +
                       " cells needs " + IntToStr(static_cast<std::int64_t>(bytes >> 20)) +
                       " MB");
  std::unique_ptr<Grid> grid(new Grid);
  const auto cellsPerColumn = static_cast<std::size_t>(height);
  grid->storageBytes_ = static_cast<std::size_t>(bytes);
  void* storage = mmap(nullptr, grid->storageBytes_, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (storage == MAP_FAILED) throw EOutOfMemory();
  grid->storage_ = storage;
  madvise(storage, grid->storageBytes_, MADV_HUGEPAGE);
  try {
    grid->columns_.reserve(static_cast<std::size_t>(width));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  auto* cells = static_cast<Inpaint*>(storage);
  for (int x = 0; x < width; ++x)
    grid->columns_.push_back(cells + static_cast<std::size_t>(x) * cellsPerColumn);
  // Making the cells is where the system supplies (and clears) the memory;
  // share that among the processors.
  auto construct = [&](int first, int last) {
    for (int x = first; x < last; ++x) {
      Inpaint* column = grid->columns_[static_cast<std::size_t>(x)];
      for (std::size_t y = 0; y < cellsPerColumn; ++y) new (column + y) Inpaint;
    }
  };
  const int parts = bytes < (std::uint64_t{64} << 20)
                        ? 1
                        : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  std::vector<std::thread> helpers;
  for (int i = 1; i < parts; ++i)
    helpers.emplace_back(construct, width * i / parts, width * (i + 1) / parts);
  construct(0, width / parts);
  for (std::thread& t : helpers) t.join();
  grid->width_ = width;
  grid->height_ = height;
  return grid;
}

}  // namespace fillfront
