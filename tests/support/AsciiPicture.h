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
