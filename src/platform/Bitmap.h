#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Colour.h"
#include "LargePages.h"

namespace fillfront {

// W x H colour values, row after row, top row first.  A new bitmap is white.
// Reading outside it gives kInvalidColor; writing outside does nothing.
class Bitmap {
 public:
  Bitmap() = default;
  // Throws EOutOfMemory when the pixels cannot be allocated.
  Bitmap(int width, int height, TColor fill = kWhite);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return pixels_.empty(); }
  bool Contains(std::int64_t x, std::int64_t y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_;
  }

  TColor Pixel(std::int64_t x, std::int64_t y) const {
    return Contains(x, y) ? pixels_[Index(x, y)] : kInvalidColor;
  }
  void SetPixel(std::int64_t x, std::int64_t y, TColor c) {
    if (Contains(x, y)) pixels_[Index(x, y)] = c;
  }

  // Row access for passes that work a row at a time.
  TColor* Row(int y) { return pixels_.data() + Index(0, y); }
  const TColor* Row(int y) const { return pixels_.data() + Index(0, y); }
  const TColor* Data() const { return pixels_.data(); }
  TColor* Data() { return pixels_.data(); }

  friend bool operator==(const Bitmap&, const Bitmap&) = default;

 private:
  std::size_t Index(std::int64_t x, std::int64_t y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<TColor, LargePageAllocator<TColor>> pixels_;
};

}  // namespace fillfront
