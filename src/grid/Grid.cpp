#include "Grid.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "platform/Exceptions.h"
#include "platform/LargePages.h"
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
  if (cells_ != nullptr) LargePageAllocator<Inpaint>().deallocate(cells_, cellCount_);
}

std::unique_ptr<Grid> Grid::Build(int width, int height) {
  return GridBuilder(width, height).Finish();
}

namespace {
// Columns a thread takes at a time.
constexpr int kColumnsPerTake = 16;
}  // namespace

GridBuilder::GridBuilder(int width, int height) : width_(width), height_(height) {
  if (width < 1 || height < 1) {
    refusal_ = "Cannot build a grid of " + IntToStr(width) + " x " + IntToStr(height) + " cells";
    return;
  }
  // Below 2^62 cells, but 2^31 - 1 squared cells of 80 bytes overflow 64
  // bits: the bytes are formed only when they fit, the megabytes always.
  const std::uint64_t cellCount = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  constexpr std::uint64_t kMegabyte = std::uint64_t{1} << 20;
  const std::uint64_t megabytes = (cellCount / kMegabyte) * Grid::kCellBytes +
                                  (cellCount % kMegabyte) * Grid::kCellBytes / kMegabyte;
  // What the system has available is asked only for a large grid: reading
  // /proc/meminfo costs more than making a grid of a few thousand cells,
  // which the fill makes for every coarsest level.  Should a smaller grid
  // not fit, the allocation fails and that is the refusal (below).
  constexpr std::uint64_t kAskFrom = std::uint64_t{64} << 20;
  if (cellCount > SIZE_MAX / Grid::kCellBytes ||
      (cellCount * Grid::kCellBytes >= kAskFrom &&
       cellCount * Grid::kCellBytes > AvailableMemoryBytes())) {
    refusal_ = "Out of memory: a grid of " + IntToStr(width) + " x " + IntToStr(height) +
               " cells needs " + IntToStr(static_cast<std::int64_t>(megabytes)) + " MB";
    return;
  }
  const std::uint64_t bytes = cellCount * Grid::kCellBytes;
  std::unique_ptr<Grid> grid(new Grid);
  try {
    grid->cells_ = LargePageAllocator<Inpaint>().allocate(static_cast<std::size_t>(cellCount));
    grid->cellCount_ = static_cast<std::size_t>(cellCount);
    grid->columns_.reserve(static_cast<std::size_t>(width));
  } catch (const std::bad_alloc&) {
    refusal_ = "Out of memory";
    return;
  }
  Inpaint* cells = grid->cells_;
  const auto cellsPerColumn = static_cast<std::size_t>(height);
  for (int x = 0; x < width; ++x)
    grid->columns_.push_back(cells + static_cast<std::size_t>(x) * cellsPerColumn);
  grid->width_ = width;
  grid->height_ = height;
  grid_ = std::move(grid);
  // Making the cells is where the system supplies (and clears) the memory;
  // share that among the processors.  A small grid is made by Finish alone.
  if (bytes < (std::uint64_t{64} << 20)) return;
  // At least one helper, so that the work goes on while the caller loads.
  const unsigned helpers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u) - 1;
  try {
    for (unsigned i = 0; i < std::max(helpers, 1u); ++i)
      helpers_.emplace_back([this] { ConstructColumns(); });
  } catch (const std::system_error&) {
    // fewer helpers, or none: Finish makes the rest
  }
}

void GridBuilder::ConstructColumns() {
  const auto cellsPerColumn = static_cast<std::size_t>(height_);
  for (;;) {
    const int first = nextColumn_.fetch_add(kColumnsPerTake);
    if (first >= width_) return;
    const int last = std::min(width_, first + kColumnsPerTake);
    for (int x = first; x < last; ++x) {
      Inpaint* column = grid_->columns_[static_cast<std::size_t>(x)];
      for (std::size_t y = 0; y < cellsPerColumn; ++y) new (column + y) Inpaint;
    }
  }
}

void GridBuilder::Stop() {
  nextColumn_ = width_;
  for (std::thread& t : helpers_) t.join();
  helpers_.clear();
}

GridBuilder::~GridBuilder() { Stop(); }

std::unique_ptr<Grid> GridBuilder::Finish() {
  if (!refusal_.empty()) throw EOutOfMemory(refusal_);
  if (!grid_) throw EOutOfMemory("The grid has been handed over already");
  ConstructColumns();
  Stop();
  return std::move(grid_);
}

}  // namespace fillfront
