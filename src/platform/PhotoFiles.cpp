/*
 * Turns a file's bytes into an upright picture. The leading bytes choose the decoder, which
 * returns pixels, alpha and metadata as stored; the EXIF orientation is then applied to pixels and
 * alpha together and reset in the metadata. Failures leave as exceptions that name the file.
 */
#include "PhotoFiles.h"

#include <climits>
#include <cstring>
#include <new>

#include "BmpReader.h"
#include "Exceptions.h"
#include "ExifOrientation.h"
#include "FileBytes.h"

namespace fillfront {

namespace detail {

// With maxPixels 12000000, 4000 x 3000 passes and 4001 x 3000 is refused. Sides are also held to
// INT_MAX because the decoders convert them to int for the bitmap.
void RefuseTooLarge(const std::string& kind, const std::string& name, std::uint64_t width,
                    std::uint64_t height, std::uint64_t maxPixels) {
  if (width == 0 || height == 0)
    Corrupt(kind, name, "its header gives a picture without pixels");
  // Both sides are below 2^32 here: the product cannot overflow.
  if (width > INT_MAX || height > INT_MAX || width * height > maxPixels) {
    throw EInvalidGraphic(kind + " picture \"" + name + "\" of " + std::to_string(width) + " x " +
                          std::to_string(height) +
                          " pixels is too large for this machine's memory");
  }
}

void Corrupt(const std::string& kind, const std::string& name, const std::string& reason) {
  throw EInvalidGraphic(kind + " file \"" + name + "\" is corrupt or truncated: " + reason);
}

}  // namespace detail

// Each test checks the size before touching the bytes, so an empty or very short file falls
// through to Unknown.
PictureFormat SniffPictureFormat(const std::uint8_t* bytes, std::size_t size) {
  static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (size >= 8 && std::memcmp(bytes, kPng, 8) == 0) return PictureFormat::Png;
  if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
    return PictureFormat::Jpeg;
  // Bytes 4 to 7 hold the RIFF chunk's length, which varies from file to file, so they are not
  // compared.
  if (size >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WEBP", 4) == 0)
    return PictureFormat::WebP;
  if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return PictureFormat::Bmp;
  return PictureFormat::Unknown;
}

DecodedPicture DecodePicture(const std::uint8_t* bytes, std::size_t size,
                             const std::string& name, std::uint64_t maxPixels) {
  DecodedPicture picture;
  try {
    switch (SniffPictureFormat(bytes, size)) {
      case PictureFormat::Png: picture = detail::DecodePng(bytes, size, name, maxPixels); break;
      case PictureFormat::Jpeg: picture = detail::DecodeJpeg(bytes, size, name, maxPixels); break;
      case PictureFormat::WebP: picture = detail::DecodeWebp(bytes, size, name, maxPixels); break;
      case PictureFormat::Bmp:
        // DecodeBmp is not given the name, so its message is wrapped here to include it.
        try {
          picture.pixels = DecodeBmp(bytes, size, maxPixels);
        } catch (const EInvalidGraphic& e) {
          throw EInvalidGraphic("BMP file \"" + name + "\": " + e.Message());
        }
        break;
      case PictureFormat::Unknown:
        throw EInvalidGraphic("\"" + name + "\" is not a PNG, JPEG, WebP or BMP picture");
    }
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("Not enough memory to decode \"" + name + "\"");
  }
  // Orientation 1 means the rows are already upright, and the picture is returned as decoded.
  const int orientation = ExifOrientation(picture.metadata.exif);
  if (orientation != 1) {
    // Taken before the pixels are replaced: a quarter turn swaps the sides, while alpha is still
    // laid out in the old ones.
    const int width = picture.pixels.Width();
    const int height = picture.pixels.Height();
    picture.pixels = TurnUpright(picture.pixels, orientation);
    picture.alpha = TurnUpright(picture.alpha, width, height, orientation);
    // Without this, a copy saved with the same metadata would be turned a second time by programs
    // that honour the tag.
    SetExifUpright(picture.metadata.exif);
  }
  return picture;
}

DecodedPicture ReadPictureFile(const std::string& path, std::uint64_t maxPixels) {
  const FileBytes bytes = ReadFileBytes(path, UINT64_MAX);
  return DecodePicture(bytes.data(), bytes.size(), path, maxPixels);
}

}  // namespace fillfront
