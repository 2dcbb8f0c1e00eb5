#include "PictureFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "BmpReader.h"
#include "FileBytes.h"
#include "Exceptions.h"
#include "LargePages.h"
#include "LittleEndian.h"

namespace fillfront {


namespace {

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// The text after the last '.' of the file name (the part after the last
// '/'), or "" when the name has no '.'.
std::string ExtensionOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot < nameStart) return "";
  return path.substr(dot + 1);
}

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

void CheckSize(const std::string& what, std::int64_t width, std::int64_t height,
               std::uint64_t maxPixels) {
  // Both sides are below 2^33 here, and a side above INT_MAX is too large
  // for a bitmap anyway, so the product is only formed when it cannot
  // overflow.
  if (width > INT_MAX || height > INT_MAX ||
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > maxPixels) {
    throw EInvalidGraphic(what + " picture of " + std::to_string(width) + " x " +
                          std::to_string(height) + " pixels is too large for this machine's memory");
  }
}

// ---------------------------------------------------------------- icons

// An icon file: ICONDIR (reserved 0, type 1, count), then count 16-byte
// entries (width, height, colours, reserved, planes, bits, byte count,
// offset).  The largest image (most pixels, then most bits per pixel) stored
// as a DIB is shown; PNG-compressed images are skipped.  Sizes and depths
// are taken from each image's own header, not from the directory.
Bitmap DecodeIcon(const FileBytes& file, const std::string& path,
                  std::uint64_t maxPixels) {
  const std::uint8_t* data = file.data();
  const std::size_t size = file.size();
  if (size < 6 || Get16(data) != 0 || Get16(data + 2) != 1) {
    throw EInvalidGraphic("Not an icon file: " + Quoted(path) + " has no icon directory");
  }
  const std::size_t count = Get16(data + 4);
  if (count == 0) throw EInvalidGraphic("Icon file " + Quoted(path) + " holds no images");
  if (size - 6 < count * 16) {
    throw EInvalidGraphic("Icon file " + Quoted(path) + " is truncated: its directory lists " +
                          std::to_string(count) + " images");
  }
  static const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  bool sawPng = false;
  bool found = false;
  std::size_t bestOffset = 0;
  std::size_t bestSize = 0;
  std::uint64_t bestPixels = 0;
  unsigned bestBits = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = data + 6 + 16 * i;
    const std::uint32_t bytes = Get32(entry + 8);
    const std::uint32_t offset = Get32(entry + 12);
    if (offset >= size) continue;
    const std::size_t length = std::min<std::size_t>(bytes, size - offset);
    const std::uint8_t* image = data + offset;
    if (length >= 8 && std::memcmp(image, kPngSignature, 8) == 0) {
      sawPng = true;
      continue;
    }
    if (length < 16 || Get32(image) < 40) continue;
    const std::int64_t width = GetS32(image + 4);
    const std::int64_t height = GetS32(image + 8) / 2;
    const unsigned bits = Get16(image + 14);
    if (width <= 0 || height <= 0) continue;
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (!found || pixels > bestPixels || (pixels == bestPixels && bits > bestBits)) {
      found = true;
      bestOffset = offset;
      bestSize = length;
      bestPixels = pixels;
      bestBits = bits;
    }
  }
  if (!found) {
    if (sawPng) {
      throw EInvalidGraphic("Icon file " + Quoted(path) +
                            " holds only PNG-compressed images, which are not supported");
    }
    throw EInvalidGraphic("Icon file " + Quoted(path) + " holds no readable image");
  }
  return detail::DecodeIconImage(data + bestOffset, bestSize, maxPixels);
}

// ------------------------------------------------------------ metafiles

// Pixels per inch at which a metafile's size is measured.
constexpr std::int64_t kScreenDpi = 96;

// extent * 96 / unitsPerInch, rounded to nearest; at least 1 for a
// positive extent.
std::int64_t ToPixels(std::int64_t extent, std::int64_t unitsPerInch) {
  const std::int64_t px = (extent * kScreenDpi + unitsPerInch / 2) / unitsPerInch;
  return px < 1 ? 1 : px;
}

Picture MetafilePicture(std::int64_t width, std::int64_t height, std::uint64_t maxPixels) {
  CheckSize("Metafile", width, height, maxPixels);
  Picture picture;
  picture.kind = PictureKind::Metafile;
  picture.pixels = Bitmap(static_cast<int>(width), static_cast<int>(height), kWhite);
  return picture;
}

// A Windows metafile whose size is known only when it starts with the Aldus
// placeable header: key 0x9AC6CDD7, handle, bounding box (left, top, right,
// bottom as 16-bit integers), units per inch.  The standard metafile header
// (type 1 or 2, header size 9 words) must follow it.
Picture LoadWmf(const FileBytes& file, const std::string& path,
                std::uint64_t maxPixels) {
  const std::string cannot = "Cannot read the size of metafile " + Quoted(path);
  const std::uint8_t* data = file.data();
  const std::size_t size = file.size();
  constexpr std::size_t kPlaceableSize = 22;
  constexpr std::size_t kMetaHeaderSize = 18;
  if (size < 4 || Get32(data) != 0x9AC6CDD7u) {
    const bool plainMetafile = size >= kMetaHeaderSize &&
                               (Get16(data) == 1 || Get16(data) == 2) && Get16(data + 2) == 9;
    throw EInvalidGraphic(cannot + (plainMetafile
                                        ? ": it has no placeable header giving its size"
                                        : ": it is not a Windows metafile"));
  }
  if (size < kPlaceableSize + kMetaHeaderSize) {
    throw EInvalidGraphic(cannot + ": the file is truncated");
  }
  const std::uint8_t* meta = data + kPlaceableSize;
  if ((Get16(meta) != 1 && Get16(meta) != 2) || Get16(meta + 2) != 9) {
    throw EInvalidGraphic(cannot + ": no metafile header follows the placeable header");
  }
  const std::int64_t left = GetS16(data + 6);
  const std::int64_t top = GetS16(data + 8);
  const std::int64_t right = GetS16(data + 10);
  const std::int64_t bottom = GetS16(data + 12);
  const std::int64_t inch = Get16(data + 14);
  const std::int64_t dx = right > left ? right - left : left - right;
  const std::int64_t dy = bottom > top ? bottom - top : top - bottom;
  if (inch == 0) throw EInvalidGraphic(cannot + ": it gives 0 units per inch");
  if (dx == 0 || dy == 0) throw EInvalidGraphic(cannot + ": its bounding box is empty");
  return MetafilePicture(ToPixels(dx, inch), ToPixels(dy, inch), maxPixels);
}

// An enhanced metafile starts with the ENHMETAHEADER record: type 1, record
// size, rclBounds (device pixels, inclusive), rclFrame (0.01 mm, inclusive),
// signature " EMF" at offset 40.  The frame gives the size; when it is
// empty the bounds do.
Picture LoadEmf(const FileBytes& file, const std::string& path,
                std::uint64_t maxPixels) {
  const std::string cannot = "Cannot read the size of metafile " + Quoted(path);
  const std::uint8_t* data = file.data();
  const std::size_t size = file.size();
  constexpr std::size_t kHeaderSize = 88;
  if (size < kHeaderSize || Get32(data) != 1 || Get32(data + 40) != 0x464D4520u) {
    throw EInvalidGraphic(cannot + ": it is not an enhanced metafile");
  }
  if (Get32(data + 4) < kHeaderSize) {
    throw EInvalidGraphic(cannot + ": its header record is too short");
  }
  const std::int64_t frameWidth = std::int64_t{GetS32(data + 32)} - GetS32(data + 24);
  const std::int64_t frameHeight = std::int64_t{GetS32(data + 36)} - GetS32(data + 28);
  constexpr std::int64_t kHundredthsOfMmPerInch = 2540;
  if (frameWidth > 0 && frameHeight > 0) {
    return MetafilePicture(ToPixels(frameWidth, kHundredthsOfMmPerInch),
                           ToPixels(frameHeight, kHundredthsOfMmPerInch), maxPixels);
  }
  const std::int64_t boundsWidth = std::int64_t{GetS32(data + 16)} - GetS32(data + 8) + 1;
  const std::int64_t boundsHeight = std::int64_t{GetS32(data + 20)} - GetS32(data + 12) + 1;
  if (boundsWidth < 1 || boundsHeight < 1) {
    throw EInvalidGraphic(cannot + ": its frame and bounds are empty");
  }
  return MetafilePicture(boundsWidth, boundsHeight, maxPixels);
}

}  // namespace

std::optional<PictureSize> PeekBitmapSize(const std::string& path, std::uint64_t maxPixels) {
  if (Lower(ExtensionOf(path)) != "bmp") return std::nullopt;
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.Get() < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  // File header (14 bytes), then the information header: its size, then
  // width and height as 16-bit values in the 12-byte OS/2 header and as
  // 32-bit values in all the others; a negative height means top-down rows.
  std::uint8_t h[26];
  if (::pread(fd.Get(), h, sizeof h, 0) != static_cast<ssize_t>(sizeof h)) return std::nullopt;
  if (h[0] != 'B' || h[1] != 'M') return std::nullopt;
  std::int64_t width, height;
  if (Get32(h + 14) == 12) {
    width = Get16(h + 18);
    height = Get16(h + 20);
  } else {
    width = GetS32(h + 18);
    height = GetS32(h + 22);
    if (height < 0) height = -height;
  }
  if (width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX ||
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > maxPixels)
    return std::nullopt;
  return PictureSize{static_cast<int>(width), static_cast<int>(height)};
}

Picture LoadPictureFromFile(const std::string& path, std::uint64_t maxPixels) {
  const std::string written = ExtensionOf(path);
  const std::string extension = Lower(written);
  // A metafile's size is in its first record; reading more is not needed.
  constexpr std::uint64_t kMetafileHeaderBytes = 128;
  Picture picture;
  if (extension == "bmp") {
    const FileBytes file = ReadFileBytes(path, UINT64_MAX);
    picture.pixels = DecodeBmp(file.data(), file.size(), maxPixels);
    picture.kind = PictureKind::Bitmap;
  } else if (extension == "ico") {
    const FileBytes file = ReadFileBytes(path, UINT64_MAX);
    picture.pixels = DecodeIcon(file, path, maxPixels);
    picture.kind = PictureKind::Icon;
  } else if (extension == "wmf") {
    picture = LoadWmf(ReadFileBytes(path, kMetafileHeaderBytes), path, maxPixels);
  } else if (extension == "emf") {
    picture = LoadEmf(ReadFileBytes(path, kMetafileHeaderBytes), path, maxPixels);
  } else {
    throw EInvalidGraphic("Unknown picture file extension (" +
                          (written.empty() ? std::string() : "." + written) + ")");
  }
  return picture;
}

}  // namespace fillfront
