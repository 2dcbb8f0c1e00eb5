#pragma once
#include <string>
#include <vector>

#include "platform/Bitmap.h"

namespace fillfront::testing {

// Pictures drawn as text, one string per row:
//   'R' exact red (outline), 'W' exact white, '.' a picture colour that
//   differs from pixel to pixel, so a copy can be told from its neighbours.
inline TColor PictureColour(int x, int y) { return RGB(10 + x % 200, 20 + y % 200, 77); }

inline Bitmap FromAscii(const std::vector<std::string>& rows) {
  Bitmap b(static_cast<int>(rows.at(0).size()), static_cast<int>(rows.size()));
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const char c = rows[y][x];
      b.SetPixel(x, y, c == 'R' ? kRed : c == 'W' ? kWhite : PictureColour(x, y));
    }
  return b;
}

// A 3 x 2 picture of black, red, green / blue, grey, dark blue: colours
// whose trace values are known (both conversion branches, and the
// outline colour itself).
inline Bitmap ThreeByTwo() {
  Bitmap b(3, 2);
  b.SetPixel(0, 0, RGB(0, 0, 0));
  b.SetPixel(1, 0, RGB(255, 0, 0));
  b.SetPixel(2, 0, RGB(0, 255, 0));
  b.SetPixel(0, 1, RGB(0, 0, 255));
  b.SetPixel(1, 1, RGB(128, 128, 128));
  b.SetPixel(2, 1, RGB(0, 0, 2));
  return b;
}

// The inverse of FromAscii for a region of a bitmap; any colour that is not
// the picture colour of its position, red or white shows as '?'.
inline std::vector<std::string> ToAscii(const Bitmap& b, int w, int h) {
  std::vector<std::string> rows;
  for (int y = 0; y < h; ++y) {
    std::string row;
    for (int x = 0; x < w; ++x) {
      const TColor c = b.Pixel(x, y);
      row += c == kRed ? 'R' : c == kWhite ? 'W' : c == PictureColour(x, y) ? '.' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace fillfront::testing
