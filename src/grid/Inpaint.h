#pragma once

namespace fillfront {

// One pixel's cell: its colour in CIE XYZ and CIELab with the values in
// between, and its confidence.  The colour fields have no value until the
// open command converts the pixel.
struct Inpaint {
  // 0 = removed region or outline, 1 = known picture; front pixels that the
  // analysis visited hold their patch mean (a value within [0, 1]).
  float Confidence = 0.0f;
  double L;
  double A;
  double B;
  double Fx;
  double Fy;  // holds Y / Yn while the conversion runs
  double Fz;
  double X;
  double Y;
  double Z;

  Inpaint() {}  // sets Confidence only
};

}  // namespace fillfront
