#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Bitmap.h"

namespace fillfront {

// Photographs and masks: PNG, JPEG, WebP and BMP files, recognised by their
// content rather than their name, decoded with the libraries that photo
// programs use (libpng, libjpeg-turbo, libwebp; BMP with the program's own
// reader).

// What a photograph carries beside its pixels, kept so that a picture saved
// from it keeps them: its ICC colour profile and its EXIF block (from the
// TIFF header on, without JPEG's "Exif\0\0" in front), whose orientation
// reads upright once the pixels have been turned.  Empty when the file has
// none.
struct PhotoMetadata {
  std::vector<std::uint8_t> icc;
  std::vector<std::uint8_t> exif;
  bool Empty() const { return icc.empty() && exif.empty(); }
  friend bool operator==(const PhotoMetadata&, const PhotoMetadata&) = default;
};

enum class PictureFormat { Unknown, Png, Jpeg, WebP, Bmp };

// The format that the file's first bytes announce.
PictureFormat SniffPictureFormat(const std::uint8_t* bytes, std::size_t size);

// A decoded picture, upright: its colours (8-bit RGB; grey, palette, 16-bit
// and CMYK pictures are turned into that) and, when the file has an alpha
// channel or a transparent colour, each pixel's alpha (0 = transparent),
// row after row; otherwise `alpha` is empty.
struct DecodedPicture {
  Bitmap pixels;
  std::vector<std::uint8_t> alpha;
  PhotoMetadata metadata;
};

// Decodes a whole file held in memory.  `name` names the file in messages.
// A picture whose header claims more than maxPixels pixels is refused
// before its pixels are allocated, with its size in the message.  A file
// that is truncated, corrupt or of no known format raises EInvalidGraphic;
// memory that runs out, EOutOfMemory.  Never reads outside the bytes given.
DecodedPicture DecodePicture(const std::uint8_t* bytes, std::size_t size,
                             const std::string& name, std::uint64_t maxPixels);

// Reads and decodes a picture file, as DecodePicture does; a file that
// cannot be read raises EFileError naming it.
DecodedPicture ReadPictureFile(const std::string& path, std::uint64_t maxPixels);

namespace detail {
// The decoders behind DecodePicture, each for its own format and as the
// file stores the picture (not yet turned upright).
DecodedPicture DecodePng(const std::uint8_t* bytes, std::size_t size, const std::string& name,
                         std::uint64_t maxPixels);
DecodedPicture DecodeJpeg(const std::uint8_t* bytes, std::size_t size, const std::string& name,
                          std::uint64_t maxPixels);
DecodedPicture DecodeWebp(const std::uint8_t* bytes, std::size_t size, const std::string& name,
                          std::uint64_t maxPixels);
// Refuses a picture above maxPixels (or with a side above what a bitmap can
// hold), naming the file and the size.
void RefuseTooLarge(const std::string& kind, const std::string& name, std::uint64_t width,
                    std::uint64_t height, std::uint64_t maxPixels);
// "PNG file \"a.png\" is corrupt: <reason>".
[[noreturn]] void Corrupt(const std::string& kind, const std::string& name,
                          const std::string& reason);
}  // namespace detail

}  // namespace fillfront
