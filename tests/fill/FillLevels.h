#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "FillPictures.h"
#include "fill/PatchSearch.h"
#include "fill/Pyramid.h"
#include "fill/TexturePlane.h"
#include "platform/Bitmap.h"

namespace fillfront::testing {

// A level of the picture's colours and the hole, built pixel by pixel,
// without CropLevel: hole pixels keep the picture's colour as their
// estimate; no texture.
inline FillLevel LevelOf(const Bitmap& picture, const Mask& hole) {
  FillLevel level(picture.Width(), picture.Height());
  for (int y = 0; y < level.height; ++y)
    for (int x = 0; x < level.width; ++x) {
      level.colours[level.Index(x, y)] = picture.Pixel(x, y) & 0x00FFFFFFu;
      level.hole[level.Index(x, y)] = hole(x, y) ? 1 : 0;
    }
  return level;
}

// A pixel's colour and texture feature as one value, 0xTTBBGGRR: R, G, B
// as in a Bitmap and the feature in the top byte, for tests that set or
// compare both at once.
inline TColor Features(const FillLevel& level, std::size_t i) {
  return level.colours[i] | static_cast<TColor>(level.texture[i]) << 24;
}
inline void SetFeatures(FillLevel& level, std::size_t i, TColor features) {
  level.colours[i] = features & 0x00FFFFFFu;
  level.texture[i] = static_cast<std::uint8_t>(features >> 24);
}
constexpr TColor Feature(int f) { return static_cast<TColor>(f) << 24; }
constexpr int FeatureOf(TColor features) { return static_cast<int>(features >> 24); }
constexpr TColor ColourOf(TColor features) { return features & 0x00FFFFFFu; }

// A hole drawn as text, one string per row: '#' in the hole.
inline Mask MaskFromAscii(const std::vector<std::string>& rows) {
  Mask mask(static_cast<int>(rows.at(0).size()), static_cast<int>(rows.size()));
  for (int y = 0; y < mask.height; ++y)
    for (int x = 0; x < mask.width; ++x)
      if (rows[y][x] == '#') mask.Set(x, y);
  return mask;
}

// The distance of the patches of the given radius centred at (tx, ty) and
// (sx, sy), summed plainly over the colour's three bytes and the texture
// feature of every pixel.
inline std::uint64_t PlainDistance(const FillLevel& level, int radius, int tx, int ty, int sx,
                                   int sy) {
  std::uint64_t sum = 0;
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx) {
      const TColor a = Features(level, level.Index(tx + dx, ty + dy));
      const TColor b = Features(level, level.Index(sx + dx, sy + dy));
      for (int shift = 0; shift < 32; shift += 8) {
        const int d =
            static_cast<int>((a >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu);
        sum += static_cast<std::uint64_t>(d * d);
      }
    }
  return sum;
}

}  // namespace fillfront::testing
