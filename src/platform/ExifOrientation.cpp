/*
 * Finds the orientation tag in an EXIF block, reads it or resets it, and turns pixels upright to
 * match. Reading and resetting share one search, so they agree on which two bytes hold the value.
 * Turning walks the upright picture and fetches each pixel from its stored place, with the same
 * mapping for colours and alpha.
 */
#include "ExifOrientation.h"

#include <cstddef>

namespace fillfront {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTypeShort = 3;

// Where IFD0's orientation value lies in the block (its two bytes), and in
// which byte order; nothing when there is no valid tag.
struct TagPlace {
  bool found = false;
  bool bigEndian = false;
  std::size_t offset = 0;
};

// Does no bounds check, so callers must make sure that all the bytes lie in the block. The bytes
// 01 12 give 0x0112 when big is true and 0x1201 when it is false.
std::uint32_t Read(const std::vector<std::uint8_t>& b, std::size_t at, int bytes, bool big) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) {
    const std::uint32_t byte = b[at + static_cast<std::size_t>(i)];
    v |= big ? byte << (8 * (bytes - 1 - i)) : byte << (8 * i);
  }
  return v;
}

TagPlace FindOrientation(const std::vector<std::uint8_t>& b) {
  TagPlace place;
  if (b.size() < 8) return place;
  bool big;
  if (b[0] == 'I' && b[1] == 'I')
    big = false;
  else if (b[0] == 'M' && b[1] == 'M')
    big = true;
  else
    return place;
  if (Read(b, 2, 2, big) != 42) return place;
  // Held in 64 bits so that adding to an offset near 2^32 cannot wrap past the size check.
  const std::uint64_t ifd = Read(b, 4, 4, big);
  if (ifd + 2 > b.size()) return place;
  const std::uint64_t count = Read(b, static_cast<std::size_t>(ifd), 2, big);
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t entry = ifd + 2 + 12 * i;
    // The count comes from the block and may promise more entries than fit.
    if (entry + 12 > b.size()) break;
    const std::size_t e = static_cast<std::size_t>(entry);
    if (Read(b, e, 2, big) != kOrientationTag) continue;
    // A single short sits in the first two bytes of the entry's value field, 8 bytes in, whichever
    // the byte order. The first orientation entry decides: with another type or count, the search
    // ends with nothing found.
    if (Read(b, e + 2, 2, big) != kTypeShort || Read(b, e + 4, 4, big) != 1) return place;
    place.found = true;
    place.bigEndian = big;
    place.offset = e + 8;
    return place;
  }
  return place;
}

// Where the upright picture's pixel (x, y) lies in the stored one (w x h).
struct Source {
  int x;
  int y;
};
// For 5 to 8, x runs along the stored height and y along the stored width. With w = 4, h = 3 and
// orientation 6, upright (0, 0) comes from stored (0, 2), the bottom left, and (2, 0) from (0, 0).
Source StoredAt(int x, int y, int w, int h, int orientation) {
  switch (orientation) {
    case 2: return {w - 1 - x, y};
    case 3: return {w - 1 - x, h - 1 - y};
    case 4: return {x, h - 1 - y};
    case 5: return {y, x};
    case 6: return {y, h - 1 - x};
    case 7: return {w - 1 - y, h - 1 - x};
    case 8: return {w - 1 - y, x};
    default: return {x, y};
  }
}

bool OnItsSide(int orientation) { return orientation >= 5 && orientation <= 8; }

template <typename Get, typename Put>
void Turn(int w, int h, int orientation, Get get, Put put) {
  const int uw = OnItsSide(orientation) ? h : w;
  const int uh = OnItsSide(orientation) ? w : h;
  for (int y = 0; y < uh; ++y)
    for (int x = 0; x < uw; ++x) {
      const Source s = StoredAt(x, y, w, h, orientation);
      put(x, y, get(s.x, s.y));
    }
}

}  // namespace

int ExifOrientation(const std::vector<std::uint8_t>& exif) {
  const TagPlace place = FindOrientation(exif);
  if (!place.found) return 1;
  const std::uint32_t v = Read(exif, place.offset, 2, place.bigEndian);
  return v >= 1 && v <= 8 ? static_cast<int>(v) : 1;
}

void SetExifUpright(std::vector<std::uint8_t>& exif) {
  const TagPlace place = FindOrientation(exif);
  if (!place.found) return;
  // The value 1 is 00 01 in big-endian order and 01 00 in little-endian.
  exif[place.offset] = place.bigEndian ? 0 : 1;
  exif[place.offset + 1] = place.bigEndian ? 1 : 0;
}

Bitmap TurnUpright(const Bitmap& stored, int orientation) {
  if (orientation < 2 || orientation > 8) return stored;
  const int w = stored.Width();
  const int h = stored.Height();
  Bitmap upright(OnItsSide(orientation) ? h : w, OnItsSide(orientation) ? w : h);
  Turn(
      w, h, orientation, [&](int x, int y) { return stored.Row(y)[x]; },
      [&](int x, int y, TColor c) { upright.Row(y)[x] = c; });
  return upright;
}

std::vector<std::uint8_t> TurnUpright(const std::vector<std::uint8_t>& alpha, int width,
                                      int height, int orientation) {
  if (alpha.empty() || orientation < 2 || orientation > 8) return alpha;
  // Swapping sides keeps the pixel count, so the size stays; only the row length, uw, changes. The
  // alpha must hold width * height bytes.
  std::vector<std::uint8_t> upright(alpha.size());
  const std::size_t uw = static_cast<std::size_t>(OnItsSide(orientation) ? height : width);
  Turn(
      width, height, orientation,
      [&](int x, int y) { return alpha[static_cast<std::size_t>(y) * width + x]; },
      [&](int x, int y, std::uint8_t a) { upright[static_cast<std::size_t>(y) * uw + x] = a; });
  return upright;
}

}  // namespace fillfront
