// Feeds arbitrary bytes to the photograph readers (PNG, JPEG, WebP and BMP,
// told by their first bytes, and the EXIF orientation) and to the mask
// reading built on them.  Every input must decode or be refused with the
// program's own exception; a decoded picture is upright and whole.
#include <cstdint>
#include <cstring>
#include <vector>

#include "marking/HoleMask.h"
#include "platform/Exceptions.h"
#include "platform/ExifOrientation.h"
#include "platform/PhotoFiles.h"

namespace {
// Pictures of up to 4 million pixels: enough for every header shape, small
// enough to keep each run quick.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 22;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const fillfront::DecodedPicture p = fillfront::DecodePicture(data, size, "fuzz", kMaxPixels);
    const std::size_t pixels =
        static_cast<std::size_t>(p.pixels.Width()) * static_cast<std::size_t>(p.pixels.Height());
    if (pixels == 0 || pixels > kMaxPixels) __builtin_trap();
    if (!p.alpha.empty() && p.alpha.size() != pixels) __builtin_trap();
    for (std::size_t i = 0; i < pixels; ++i)
      if (p.pixels.Data()[i] >> 24 != 0) __builtin_trap();  // colours only
    if (fillfront::ExifOrientation(p.metadata.exif) != 1) __builtin_trap();
    const std::vector<std::uint8_t> hole = fillfront::HoleFromMaskPicture(p.pixels, p.alpha);
    if (hole.size() != pixels) __builtin_trap();
  } catch (const fillfront::Exception&) {
  }
  // The bytes as an EXIF block on their own.
  std::vector<std::uint8_t> exif(data, data + size);
  const int orientation = fillfront::ExifOrientation(exif);
  if (orientation < 1 || orientation > 8) __builtin_trap();
  fillfront::SetExifUpright(exif);
  if (exif.size() != size || fillfront::ExifOrientation(exif) != 1) __builtin_trap();
  return 0;
}
