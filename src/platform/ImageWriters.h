#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Bitmap.h"

namespace fillfront {

// Writes the bitmap as an uncompressed 24-bit bottom-up BMP.  Throws
// EFileError naming the path and the system's reason when it cannot.
void SaveBmp24(const Bitmap& bitmap, const std::string& path);

// Writes the bitmap's R, G, B (the alpha byte ignored) as an 8-bit RGB PNG.
void SavePngRgb(const Bitmap& bitmap, const std::string& path);

}  // namespace fillfront
