#pragma once
#include "Bitmap.h"

namespace fillfront {

// What a view can hold.  Only a bitmap gives pixel access; an icon or a
// metafile is shown but refuses canvas use.
enum class PictureKind { None, Bitmap, Icon, Metafile };

struct Picture {
  PictureKind kind = PictureKind::None;
  // For a bitmap, its pixels.  For an icon or metafile, what the view shows
  // (a metafile is shown as a white area of its size).
  Bitmap pixels;

  int Width() const { return pixels.Width(); }
  int Height() const { return pixels.Height(); }
};

}  // namespace fillfront
