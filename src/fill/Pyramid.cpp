/*
 * Cuts a working level out of a picture, halves it, and copies estimates from a coarser level back
 * into a finer one's hole. Hole pixels turn black on the way down, so nothing under the hole
 * reaches a coarser level. The functions share no state.
 */
#include "Pyramid.h"

#include <algorithm>

namespace fillfront {

// The rectangle must lie inside the picture, as nothing is clipped here.
FillLevel CropLevel(const Bitmap& picture, const std::vector<std::uint8_t>& hole, int x0, int y0,
                    int width, int height) {
  FillLevel level(width, height);
  const std::size_t pictureWidth = static_cast<std::size_t>(picture.Width());
  for (int y = 0; y < height; ++y) {
    const TColor* in = picture.Row(y0 + y) + x0;
    const std::uint8_t* inHole = hole.data() + static_cast<std::size_t>(y0 + y) * pictureWidth + x0;
    TColor* out = level.Row(y);
    std::uint8_t* outHole = level.hole.data() + level.Index(0, y);
    for (int x = 0; x < width; ++x) {
      const bool h = inHole[x] != 0;
      outHole[x] = h;
      out[x] = h ? kBlack : (in[x] & 0x00FFFFFFu);
    }
  }
  return level;
}

FillLevel Downsample(const FillLevel& fine) {
  FillLevel coarse((fine.width + 1) / 2, (fine.height + 1) / 2);
  for (int y = 0; y < coarse.height; ++y) {
    // At an odd height of 5, coarse row 2 covers fine row 4 alone: fy1 is min(5, 4).
    const int fy0 = 2 * y, fy1 = std::min(2 * y + 1, fine.height - 1);
    for (int x = 0; x < coarse.width; ++x) {
      const int fx0 = 2 * x, fx1 = std::min(2 * x + 1, fine.width - 1);
      int r = 0, g = 0, b = 0, n = 0;
      bool inHole = false;
      // The break leaves only the inner loop; this condition ends the outer one.
      for (int fy = fy0; fy <= fy1 && !inHole; ++fy)
        for (int fx = fx0; fx <= fx1; ++fx) {
          const std::size_t i = fine.Index(fx, fy);
          if (fine.hole[i]) {
            inHole = true;
            break;
          }
          const TColor c = fine.colours[i];
          r += RedOf(c);
          g += GreenOf(c);
          b += BlueOf(c);
          ++n;
        }
      const std::size_t i = coarse.Index(x, y);
      coarse.hole[i] = inHole;
      // A block without hole pixels has n of at least 1; one with them may have n = 0, so it must
      // not divide. A sum of 10 over 4 pixels gives (10 + 2) / 4 = 3.
      coarse.colours[i] = inHole ? kBlack : RGB((r + n / 2) / n, (g + n / 2) / n, (b + n / 2) / n);
    }
  }
  return coarse;
}

void CarryUp(const FillLevel& coarse, FillLevel& fine) {
  for (int y = 0; y < fine.height; ++y) {
    const TColor* in = coarse.Row(std::min(y / 2, coarse.height - 1));
    TColor* out = fine.Row(y);
    const std::uint8_t* hole = fine.hole.data() + fine.Index(0, y);
    // The coarse texture must be in place before this call; Downsample sets none.
    const std::uint8_t* inTexture = coarse.texture.data() + coarse.Index(0, std::min(y / 2, coarse.height - 1));
    std::uint8_t* outTexture = fine.texture.data() + fine.Index(0, y);
    for (int x = 0; x < fine.width; ++x)
      if (hole[x]) {
        out[x] = in[std::min(x / 2, coarse.width - 1)];
        outTexture[x] = inTexture[std::min(x / 2, coarse.width - 1)];
      }
  }
}

}  // namespace fillfront
