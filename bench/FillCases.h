#pragma once
// The pictures and holes that the fill benchmark works on: crops of the
// result view's size, the photographs at their own size and scaled, and
// random closed outlines drawn on them as a user draws them.
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "FillMetrics.h"
#include "grid/Workspace.h"
#include "platform/Bitmap.h"

namespace fillfront {

// A picture loaded from a file: a BMP as the program loads it, anything
// else (JPEG, PNG) through Qt's image reader.  Throws std::runtime_error
// naming the file when it cannot be read.
Bitmap LoadPicture(const std::filesystem::path& path);

// The picture turned a quarter to the left.
Bitmap Rotated(const Bitmap& b);
Bitmap Crop(const Bitmap& b, int x0, int y0, int w, int h);
// The picture at width x height: each new pixel the mean of the old ones it
// covers when shrinking, bilinear between the nearest four when growing
// (each direction on its own).
Bitmap Scaled(const Bitmap& b, int width, int height);
// The picture scaled, keeping its shape, to about `pixels` pixels.
Bitmap ScaledToPixels(const Bitmap& b, double pixels);

// A random star-shaped closed outline (its last point is its first) of
// about holePixels pixels, placed anywhere in a width x height picture that
// holds it whole.
std::vector<Point> RandomOutline(std::mt19937& rng, double holePixels, int width, int height,
                                 double jitter);

struct Photo {
  std::string name;
  Bitmap pixels;
};

// The sample pictures of the repository: the astronaut as it is, the coffee
// turned to give portrait crops.
std::vector<Photo> Samples(const std::filesystem::path& samples);
// The photographs of `dir` (Storm, TwoWings, LadyBird, Wood) that are there.
std::vector<Photo> Photographs(const std::filesystem::path& dir);

struct Case {
  std::string name;
  Bitmap truth;
  std::vector<Point> outline;  // closed: the last point is the first
  bool twelveMp = false;       // a photograph scaled to 12 megapixels
};

// Case `index` of the small set: a crop of the result view's size from
// sources[index % size], a hole of about `fraction` of it.
Case SmallCase(const std::vector<Photo>& sources, int index, double fraction, double jitter);
// n small cases, their holes spread evenly from lo to hi of the crop.
std::vector<Case> SmallCases(const std::vector<Photo>& sources, int n, double lo, double hi);

// n full-size cases: the photographs at their own size, holes of 1 % to 5 %
// of the picture, then (from the fifth case on) the last photograph scaled
// to 12 megapixels with holes of 1 % and 5 %.  More than six cases add more
// photographs at their own size.
std::vector<Case> FullCases(const std::vector<Photo>& photos, int n);

// The same holes in two sizes of one photograph, for the growth of the
// fill's cost: holes of fractions x 4 megapixels (one smooth outline,
// scaled) at the same place in its 4-megapixel and 12-megapixel versions.
struct GrowthCase {
  double fraction = 0;  // of 4 megapixels
  Case small;           // in the 4-megapixel picture
  Case large;           // in the 12-megapixel picture
};
std::vector<GrowthCase> GrowthCases(const Photo& photo, const std::vector<double>& fractions);

// The workspace after drawing the outline on the picture with the mouse
// commands and "刮除".
void Prepare(Workspace& ws, const Case& c);
// The hole over the whole picture that the removal left.
HoleMask HoleAfterRemoval(const Workspace& ws);
// The untouched picture with the hole white.
Bitmap Damaged(const Bitmap& truth, const HoleMask& hole);

}  // namespace fillfront
