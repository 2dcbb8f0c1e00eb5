// Feeds arbitrary bytes to the picture readers: the BMP decoder, and the
// icon reader through a file when the bytes start like an icon.  Every input
// must decode or be refused with the program's own exception.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/BmpReader.h"
#include "platform/Exceptions.h"
#include "platform/PictureFiles.h"
#include "support/TempDir.h"

namespace {
// Pictures of up to 16 million pixels: enough for every header shape, small
// enough to keep each run quick.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 24;

// The file the icon reader is given, in a folder removed when the fuzzer
// ends.
const std::string& IconPath() {
  static const fillfront::testing::TempDir folder;
  static const std::string path = folder / "icon.ico";
  return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const fillfront::Bitmap b = fillfront::DecodeBmp(data, size, kMaxPixels);
    if (b.Width() <= 0 || b.Height() <= 0) __builtin_trap();  // a decoded picture has pixels
  } catch (const fillfront::Exception&) {
  }
  static const std::uint8_t kIconStart[4] = {0, 0, 1, 0};
  if (size >= 6 && std::memcmp(data, kIconStart, 4) == 0) {
    if (FILE* f = std::fopen(IconPath().c_str(), "wb")) {
      std::fwrite(data, 1, size, f);
      std::fclose(f);
      try {
        fillfront::LoadPictureFromFile(IconPath(), kMaxPixels);
      } catch (const fillfront::Exception&) {
      }
    }
  }
  return 0;
}
