#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fill/ExemplarFill.h"
#include "grid/Grid.h"
#include "platform/Bitmap.h"
#include "platform/Colour.h"
#include "platform/PictureFiles.h"

namespace fillfront::testing {

// A hole for ExemplarFill: width x height bytes, row after row, 1 = in it.
struct Mask {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bits;

  Mask(int w, int h) : width(w), height(h), bits(static_cast<std::size_t>(w) * h, 0) {}
  bool operator()(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height &&
           bits[static_cast<std::size_t>(y) * width + x] != 0;
  }
  void Set(int x, int y) {
    if (x >= 0 && y >= 0 && x < width && y < height) bits[static_cast<std::size_t>(y) * width + x] = 1;
  }
  // right and bottom exclusive, clipped to the mask
  Mask& Add(const Rect& r) { return Assign(r, 1); }
  Mask& Remove(const Rect& r) { return Assign(r, 0); }
  Mask& Assign(const Rect& r, std::uint8_t value) {
    for (int y = std::max(0, r.top); y < std::min(height, r.bottom); ++y)
      for (int x = std::max(0, r.left); x < std::min(width, r.right); ++x)
        bits[static_cast<std::size_t>(y) * width + x] = value;
    return *this;
  }
  std::size_t Count() const {
    std::size_t n = 0;
    for (std::uint8_t b : bits) n += b != 0;
    return n;
  }
};

// The smallest rectangle (right and bottom exclusive) that holds every
// pixel of the hole; left > right for an empty one.
inline Rect BoxOf(const Mask& hole) {
  Rect box{hole.width, hole.height, -1, -1};
  for (int y = 0; y < hole.height; ++y)
    for (int x = 0; x < hole.width; ++x)
      if (hole(x, y)) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
  return box;
}

// A round hole of radius r centred at (cx, cy) in a w x h picture.
inline Mask Disc(int w, int h, double cx, double cy, double r) {
  Mask m(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) m.Set(x, y);
  return m;
}

// Grey grain about `level` (4 either way), so that nothing but the edges
// a test draws is strong.
inline TColor Grain(int x, int y, int level) {
  const auto h = static_cast<std::uint32_t>(x * 73856093u ^ y * 19349663u) * 2654435761u;
  const int v = level - 4 + static_cast<int>((h >> 24) % 9);
  return RGB(v, v, v);
}

inline Bitmap Painted(int w, int h, const std::function<TColor(int, int)>& colour) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, colour(x, y));
  return b;
}

// A picture like a photograph: smooth shading with some grain, every
// channel within [30, 225] so that no pixel is exactly red or white.
inline Bitmap Textured(int w, int h, unsigned seed) {
  std::mt19937 random(seed);
  return Painted(w, h, [&](int x, int y) {
    const double s = std::sin(0.23 * x + 0.07 * y) + std::cos(0.11 * y - 0.05 * x);
    const int grain = static_cast<int>(random() % 25) - 12;
    const int base = 128 + static_cast<int>(40 * s);
    return RGB(base + grain, base / 2 + 40 + grain, 200 - base / 3 + grain);
  });
}

// The picture's pixels with those of the hole set to `under`.
inline Bitmap WithHole(const Bitmap& picture, const Mask& hole, TColor under) {
  Bitmap b = picture;
  for (int y = 0; y < hole.height; ++y)
    for (int x = 0; x < hole.width; ++x)
      if (hole(x, y)) b.SetPixel(x, y, under);
  return b;
}

// The picture's pixels with those of the hole replaced by noise.
inline Bitmap WithNoiseInHole(const Bitmap& picture, const Mask& hole, unsigned seed) {
  std::mt19937 random(seed);
  Bitmap b = picture;
  for (int y = 0; y < hole.height; ++y)
    for (int x = 0; x < hole.width; ++x)
      if (hole(x, y)) b.SetPixel(x, y, static_cast<TColor>(random() & 0xFFFFFFu));
  return b;
}

// A crop of the sample photograph of the documentation.
inline Bitmap CoffeeCrop(int left, int top, int w, int h) {
  const Picture coffee =
      LoadPictureFromFile(std::string(FILLFRONT_SAMPLES_DIR) + "/coffee.bmp", UINT64_MAX);
  return Painted(w, h, [&](int x, int y) { return coffee.pixels.Pixel(left + x, top + y); });
}

// One fill of `picture` with `hole` (its pixels painted `under` first) on a
// grid of W x H cells (at least the picture's size) whose cells hold
// leftovers that the fill must not depend on.
struct FillRun {
  Bitmap result;
  std::unique_ptr<Grid> grid;
  FillRecord record;
  FillOutcome outcome = FillOutcome::NoSourcePatch;
  std::vector<Rect> progress;
};

inline FillRun RunFill(const Bitmap& start, const Mask& hole, const FillOptions& options = {},
                       int W = 0, int H = 0, float leftover = 0.5f) {
  FillRun run;
  run.result = start;
  W = W > 0 ? W : hole.width;
  H = H > 0 ? H : hole.height;
  run.grid = Grid::Build(W, H);
  for (int x = 0; x < W; ++x)
    for (int y = 0; y < H; ++y) {
      Inpaint& cell = (*run.grid)(x, y);
      cell.Confidence = leftover;
      cell.L = cell.A = cell.B = leftover * 100;
    }
  run.outcome = ExemplarFill(run.result, hole.bits, hole.width, hole.height, *run.grid, W, H,
                             run.record, options,
                             [&](const Rect& changed) { run.progress.push_back(changed); });
  return run;
}

// The front-driven fill alone, with `guide`, as the coarse-to-fine fill
// starts: of `hole` (removal's white in it) in the picture.
inline FillRun StartFill(const Bitmap& picture, const Mask& hole, const ExemplarGuide& guide) {
  FillRun run;
  run.result = WithHole(picture, hole, kWhite);
  const int w = picture.Width(), h = picture.Height();
  run.grid = Grid::Build(w, h);
  struct Quiet : FillObserver {
  } quiet;
  run.outcome =
      ExemplarFill(run.result, hole.bits, w, h, *run.grid, w, h, run.record, FillOptions{}, quiet, guide);
  return run;
}

}  // namespace fillfront::testing
