#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "grid/RgbToLab.h"

namespace fillfront {
namespace {

// The conversion written out step by step, one store per step, as the
// program defines it; RgbToLab may rearrange the work but not the results.
void StepByStep(Inpaint& cell, int r, int g, int b) {
  using E = long double;
  const E R = r, G = g, B = b;
  cell.X = static_cast<double>(E{0.412453} * R + E{0.35758} * G + E{0.180423} * B);
  cell.Y = static_cast<double>(E{0.212671} * R + E{0.71516} * G + E{0.072169} * B);
  cell.Z = static_cast<double>(E{0.019334} * R + E{0.119193} * G + E{0.950227} * B);
  cell.Fy = static_cast<double>(cell.Y * 0.01L);
  if (cell.Fy > 0.008856)
    cell.L = static_cast<double>(116 * static_cast<E>(std::pow(cell.Fy, 0.3333333333333333)) - 16);
  else
    cell.L = static_cast<double>(E{903.3} * cell.Fy);
  auto f = [](double t) {
    if (t > 0.008856) return std::pow(t, 0.3333333333333333);
    return static_cast<double>(E{7.787} * t + E{16.0 / 116.0});
  };
  cell.Fx = static_cast<double>(cell.X * 0.01052111060843582681L);
  cell.Fx = f(cell.Fx);
  cell.Fy = f(cell.Fy);
  cell.Fz = static_cast<double>(cell.Z * 0.009184170164304804614L);
  cell.Fz = f(cell.Fz);
  cell.A = static_cast<double>((static_cast<E>(cell.Fx) - cell.Fy) * 500);
  cell.B = static_cast<double>((static_cast<E>(cell.Fy) - cell.Fz) * 200);
}

// Every field of every colour a pixel can have, bit for bit.
TEST(RgbToLab, AllColoursMatchTheStepByStepConversion) {
  long mismatches = 0;
  for (int rgb = 0; rgb < (1 << 24); ++rgb) {
    const int r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb >> 16;
    Inpaint ours, theirs;
    RgbToLab(ours, r, g, b);
    StepByStep(theirs, r, g, b);
    if (std::memcmp(&ours.L, &theirs.L, 9 * sizeof(double)) != 0 && ++mismatches <= 10)
      ADD_FAILURE() << "colour " << r << "," << g << "," << b << ": L " << ours.L << " vs "
                    << theirs.L << ", A " << ours.A << " vs " << theirs.A << ", B " << ours.B
                    << " vs " << theirs.B;
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace fillfront
