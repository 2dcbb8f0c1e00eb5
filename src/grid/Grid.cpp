#include "Grid.h"

#include <fstream>
#include <new>
#include <string>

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
  try {
    grid->columns_.reserve(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) grid->columns_.emplace_back(new Inpaint[height]);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  grid->width_ = width;
  grid->height_ = height;
  return grid;
}

}  // namespace fillfront
