#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "Picture.h"

namespace fillfront {

// Loading a picture from a file, as the open command does: the extension
// (case-insensitive) chooses the kind.  ".bmp" gives a bitmap; ".ico" an
// icon; ".wmf" and ".emf" a metafile where a size can be read from the file.
// Any other extension, a file that cannot be read, or one that is not a
// valid picture raises an exception whose message says what is wrong.
//
// maxPixels bounds the width x height that a header may claim: a picture
// above it is refused before anything is allocated.
Picture LoadPictureFromFile(const std::string& path, std::uint64_t maxPixels);

// The width and height that the header of a ".bmp" file gives, or nothing
// for another kind of file, a header that cannot be read, or a picture above
// maxPixels.  Only a hint, read ahead of the load: the picture that
// LoadPictureFromFile gives decides.
struct PictureSize {
  int width = 0;
  int height = 0;
};
std::optional<PictureSize> PeekBitmapSize(const std::string& path, std::uint64_t maxPixels);

}  // namespace fillfront
