/*
 * Turns one pixel's colour into the XYZ, f and Lab values of a grid cell. RgbToLab weighs the
 * channels into X, Y and Z, scales each by the white point's reciprocal and passes the ratio
 * through F, whose results give A and B. The cell's own fields hold the intermediate values, so
 * each step reads what an earlier one stored, already narrowed to double.
 */
#include "RgbToLab.h"

#include <cfloat>
#include <cmath>

namespace fillfront {

static_assert(LDBL_MANT_DIG == 64,
              "The colour conversion and the patch confidence are defined on the 80-bit "
              "extended format; this compiler's long double is another format");

namespace {

using Extended = long double;

// The two branches of F nearly meet here: at 0.008856 the cube root and the line both give about
// 0.2069.
constexpr double kThreshold = 0.008856;
constexpr double kOneThird = 0.3333333333333333;
constexpr double kLinearFactor = 7.787;
constexpr double kLinearOffset = 16.0 / 116.0;
constexpr Extended kInvXn = 0.01052111060843582681L;  // 1 / 95.047
constexpr Extended kInvYn = 0.01L;                    // 1 / 100
constexpr Extended kInvZn = 0.009184170164304804614L; // 1 / 108.883

double F(double t) {
  if (t > kThreshold) return std::pow(t, kOneThird);
  return static_cast<double>(static_cast<Extended>(kLinearFactor) * t + kLinearOffset);
}

}  // namespace

void RgbToLab(Inpaint& cell, int r, int g, int b) {
  const Extended R = r, G = g, B = b;
  cell.X = static_cast<double>(static_cast<Extended>(0.412453) * R +
                               static_cast<Extended>(0.35758) * G +
                               static_cast<Extended>(0.180423) * B);
  cell.Y = static_cast<double>(static_cast<Extended>(0.212671) * R +
                               static_cast<Extended>(0.71516) * G +
                               static_cast<Extended>(0.072169) * B);
  cell.Z = static_cast<double>(static_cast<Extended>(0.019334) * R +
                               static_cast<Extended>(0.119193) * G +
                               static_cast<Extended>(0.950227) * B);
  cell.Fy = static_cast<double>(cell.Y * kInvYn);
  // L and f(Y / Yn) take the same cube root: it is computed once.
  double yRoot = 0;
  if (cell.Fy > kThreshold) {
    yRoot = std::pow(cell.Fy, kOneThird);
    cell.L = static_cast<double>(116 * static_cast<Extended>(yRoot) - 16);
  } else {
    cell.L = static_cast<double>(static_cast<Extended>(903.3) * cell.Fy);
  }
  cell.Fx = static_cast<double>(cell.X * kInvXn);
  cell.Fx = F(cell.Fx);
  // Only now may Fy give up the ratio, since L needed it: white's 2.55 becomes about 1.3662. For
  // black the root was never taken, and F gives 16 / 116.
  cell.Fy = cell.Fy > kThreshold ? yRoot : F(cell.Fy);
  cell.Fz = static_cast<double>(cell.Z * kInvZn);
  cell.Fz = F(cell.Fz);
  cell.A = static_cast<double>((static_cast<Extended>(cell.Fx) - cell.Fy) * 500);
  cell.B = static_cast<double>((static_cast<Extended>(cell.Fy) - cell.Fz) * 200);
}

}  // namespace fillfront
