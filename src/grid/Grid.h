#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Inpaint.h"

namespace fillfront {

// W columns of H cells: Grid(x, y) is column x, then element y.  Each
// column is one contiguous array of H cells.  The columns are carved, in
// order, out of one block of memory that the system backs with large pages
// where it can (LargePageAllocator): a picture of 12 million pixels then
// costs hundreds of page faults instead of hundreds of thousands.  Access makes no bounds check;
// callers keep to 0 <= x < W and 0 <= y < H.
class Grid {
 public:
  // Builds a W x H grid with every Confidence 0.  Refuses (EOutOfMemory)
  // a grid larger than the memory that is free, before allocating, and
  // turns an allocation failure into EOutOfMemory; nothing is left behind.
  static std::unique_ptr<Grid> Build(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }

  Inpaint& operator()(int x, int y) { return columns_[x][y]; }
  const Inpaint& operator()(int x, int y) const { return columns_[x][y]; }
  Inpaint* Column(int x) { return columns_[x]; }

  ~Grid();
  Grid(const Grid&) = delete;
  Grid& operator=(const Grid&) = delete;

  static constexpr std::uint64_t kCellBytes = sizeof(Inpaint);

 private:
  friend class GridBuilder;
  Grid() = default;
  int width_ = 0;
  int height_ = 0;
  Inpaint* cells_ = nullptr;  // all W x H, column after column
  std::size_t cellCount_ = 0;
  std::vector<Inpaint*> columns_;
};

// Builds a grid on other threads while the caller goes on, for the open
// command to have the system supply a grid's memory while the picture is
// still loading.  The work starts at construction; Finish joins in and
// hands over the grid, or raises what Grid::Build would have raised.  A
// builder that is destroyed unfinished stops and frees everything.
class GridBuilder {
 public:
  GridBuilder(int width, int height);
  ~GridBuilder();
  GridBuilder(const GridBuilder&) = delete;
  GridBuilder& operator=(const GridBuilder&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  std::unique_ptr<Grid> Finish();

 private:
  void ConstructColumns();
  void Stop();

  int width_;
  int height_;
  std::unique_ptr<Grid> grid_;
  std::string refusal_;  // why no grid can be built; empty when it can
  std::atomic<int> nextColumn_{0};
  std::vector<std::thread> helpers_;
};

// The memory that a new grid of width x height cells may use: what the
// system reports as available, plus what the grid being replaced frees.
std::uint64_t AvailableMemoryBytes();

}  // namespace fillfront
