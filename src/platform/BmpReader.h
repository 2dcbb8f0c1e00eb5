#pragma once
#include <cstddef>
#include <cstdint>

#include "Bitmap.h"

namespace fillfront {

// Decodes a whole Windows BMP file held in memory.  Throws EInvalidGraphic
// with a message that says what is wrong; never reads outside [data,
// data + size).  Pixels that RLE data skips are black (0).
Bitmap DecodeBmp(const std::uint8_t* data, std::size_t size, std::uint64_t maxPixels);

namespace detail {
// Decodes one image of an icon file: a DIB whose header height counts the
// colour rows and the AND mask rows below them.  Transparent pixels are white.
Bitmap DecodeIconImage(const std::uint8_t* data, std::size_t size, std::uint64_t maxPixels);
}  // namespace detail

}  // namespace fillfront
