#pragma once
#include <cstdint>

namespace fillfront {

// A colour value as the views' canvases read and write it: 0x00BBGGRR,
// red in the low byte.  In memory on a little-endian machine that is the
// byte order R, G, B, 0.
using TColor = std::uint32_t;

inline constexpr TColor kRed = 0x000000FFu;      // the outline colour
inline constexpr TColor kWhite = 0x00FFFFFFu;    // the removed-region colour
inline constexpr TColor kBlack = 0x00000000u;
// What a read outside a bitmap gives: neither red nor white, and its three
// low bytes read 255.
inline constexpr TColor kInvalidColor = 0xFFFFFFFFu;

constexpr int RedOf(TColor c) { return static_cast<int>(c & 0xFFu); }
constexpr int GreenOf(TColor c) { return static_cast<int>((c >> 8) & 0xFFu); }
constexpr int BlueOf(TColor c) { return static_cast<int>((c >> 16) & 0xFFu); }
constexpr TColor RGB(int r, int g, int b) {
  return static_cast<TColor>(r & 0xFF) | (static_cast<TColor>(g & 0xFF) << 8) |
         (static_cast<TColor>(b & 0xFF) << 16);
}

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// Right and bottom are exclusive.
struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The smallest rectangle holding both; an empty rectangle adds nothing.
Rect Union(const Rect& a, const Rect& b);

}  // namespace fillfront
