#pragma once
// Canny's edge detector (J. Canny, "A computational approach to edge
// detection", PAMI 1986) on a grey picture, for the benchmark's edge
// measure: Gaussian smoothing, Sobel gradients, thinning to the gradient's
// local maxima across the edge, and hysteresis between two thresholds.
#include <cstdint>
#include <vector>

namespace fillfront {

struct GreyPicture {
  int width = 0;
  int height = 0;
  std::vector<double> value;  // row after row
  double At(int x, int y) const { return value[static_cast<std::size_t>(y) * width + x]; }
};

struct CannyOptions {
  double sigma = 1.2;  // of the Gaussian, in pixels
  // On the Sobel gradient's magnitude (sqrt(gx^2 + gy^2), 3 x 3 kernels
  // with weights 1, 2, 1) of the smoothed grey: a maximum above `high`
  // starts an edge, one above `low` joined to it (8-neighbours) carries it on.
  double low = 40;
  double high = 100;
};

// 1 on the edge pixels, width x height, row after row.  Pixels past the
// border repeat the border's.
std::vector<std::uint8_t> CannyEdges(const GreyPicture& grey, const CannyOptions& options = {});

}  // namespace fillfront
