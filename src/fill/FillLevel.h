#pragma once
#include <cstdint>
#include <vector>

#include "platform/Bitmap.h"

namespace fillfront {

// One level of the coarse-to-fine fill over width x height pixels, row
// after row: its hole and its feature planes, which the patch distance
// (PatchDistance.h) and the vote (PatchVote.h) read together.
// - colours: R, G, B as in a Bitmap (0x00BBGGRR); a hole pixel's colour
//   is the fill's current estimate of it (black before there is one);
// - texture: how busy the picture is around each pixel (TexturePlane.h),
//   0 until it is set; in the hole, voted like the colours.
// - fineTexture: the finest level's texture, carried down to this level
//   (TexturePlane.h), which SetTexture adds to the level's own; empty
//   when there is none.
// - guide: where straight edges run through the hole (EdgeGuide.h), in
//   the hole as outside it; empty where no edge crosses the hole.  It
//   enters the patch distance weighted by guideGain.
// The colours and the texture reach kLevelPadding pixels past the last
// pixel.
struct FillLevel {
  int width = 0;
  int height = 0;
  std::vector<TColor> colours;
  std::vector<std::uint8_t> texture;
  std::vector<std::uint8_t> hole;  // 1 = in the hole
  std::vector<std::uint8_t> fineTexture;
  std::vector<std::uint8_t> guide;
  double guideGain = 0;

  FillLevel() = default;
  FillLevel(int w, int h);
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * width + x; }
  TColor* Row(int y) { return colours.data() + Index(0, y); }
  const TColor* Row(int y) const { return colours.data() + Index(0, y); }
};

inline constexpr int kLevelPadding = 8;

}  // namespace fillfront
