#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "PhotoFiles.h"

namespace fillfront {

// Writes the bitmap as an uncompressed 24-bit bottom-up BMP.  Throws
// EFileError naming the path and the system's reason when it cannot.
void SaveBmp24(const Bitmap& bitmap, const std::string& path);

// Writes the bytes as the whole file, with the failures of SaveBmp24; a
// partly written file is removed.
void SaveBytes(const void* bytes, std::size_t count, const std::string& path);

// Writes the bitmap's R, G, B (the alpha byte ignored) as an 8-bit RGB PNG,
// compressed, with the photograph's ICC profile and EXIF block when given,
// and the failures of SaveBytes.
void SavePngRgb(const Bitmap& bitmap, const std::string& path,
                const PhotoMetadata& metadata = {});

// Writes width x height grey values (row after row) as an 8-bit grey PNG.
void SavePngGrey(const std::vector<std::uint8_t>& grey, int width, int height,
                 const std::string& path);

// JPEG's quality, 1 (smallest file) to 100 (closest to the picture).
inline constexpr int kDefaultJpegQuality = 95;

// Writes the bitmap as a baseline JPEG of that quality (colour at full
// resolution from quality 90 on), with the metadata when given (an EXIF
// block larger than one JPEG marker holds is left out), and the failures
// of SaveBytes.
void SaveJpeg(const Bitmap& bitmap, const std::string& path, int quality = kDefaultJpegQuality,
              const PhotoMetadata& metadata = {});

enum class SaveFormat { Png, Jpeg, Bmp };

// The format that the name's ending asks for, in any mix of cases: ".png";
// ".jpg" or ".jpeg"; ".bmp".  Nothing for any other ending or none.
std::optional<SaveFormat> SaveFormatOf(const std::string& path);

// Writes the bitmap in the format that the name's ending asks for
// (SaveFormatOf), PNG and JPEG with the metadata; BMP keeps none.  A name
// with any other ending, or none, is refused with EFileError, and no file
// is written.
void SavePictureAs(const Bitmap& bitmap, const std::string& path,
                   const PhotoMetadata& metadata = {}, int jpegQuality = kDefaultJpegQuality);

// The message that refuses a name whose ending names no format written.
std::string UnknownSaveFormatMessage(const std::string& path);

namespace detail {
std::vector<std::uint8_t> EncodeJpeg(const Bitmap& bitmap, int quality,
                                     const PhotoMetadata& metadata, const std::string& path);
}  // namespace detail

}  // namespace fillfront
