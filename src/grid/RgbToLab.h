#pragma once
#include "Inpaint.h"

namespace fillfront {

// Converts one pixel's R, G, B (0 to 255, used as they are: no division by
// 255, no gamma) to CIE XYZ with the sRGB/BT.709 matrix and then to CIELab
// against the D65 white point (95.047, 100, 108.883), storing every value in
// the cell in this order: X, Y, Z; Fy = Y / Yn; L (from Y / Yn); Fx = f(X /
// Xn); Fy = f(Fy); Fz = f(Z / Zn); A = 500 (Fx - Fy); B = 200 (Fy - Fz).
// f(t) is t^0.3333333333333333 above 0.008856 and 7.787 t + 16/116 otherwise.
// Arithmetic is carried in extended precision and each store narrows to a
// 64-bit float, so L runs from 0 (black) to 142.478876 (white).
// Confidence is not touched.
void RgbToLab(Inpaint& cell, int r, int g, int b);

}  // namespace fillfront
