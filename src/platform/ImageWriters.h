#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Bitmap.h"

namespace fillfront {

// Writes the bitmap as an uncompressed 24-bit bottom-up BMP.  Throws
// EFileError naming the path and the system's reason when it cannot.
void SaveBmp24(const Bitmap& bitmap, const std::string& path);

// Writes the bytes as the whole file, with the failures of SaveBmp24; a
// partly written file is removed.
void SaveBytes(const void* bytes, std::size_t count, const std::string& path);

// Writes the bitmap's R, G, B (the alpha byte ignored) as an 8-bit RGB PNG,
// compressed, with the failures of SaveBytes.
void SavePngRgb(const Bitmap& bitmap, const std::string& path);

// True when the path ends in ".png", in any mix of cases.
bool NamesAPng(const std::string& path);

// Writes the bitmap as a PNG when the path names one (NamesAPng) and as a
// 24-bit BMP otherwise, with the failures of SaveBytes.
void SavePictureAs(const Bitmap& bitmap, const std::string& path);

}  // namespace fillfront
