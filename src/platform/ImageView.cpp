/*
 * Keeps a view's canvas tied to the picture it holds, making a blank picture on demand.
 */
#include "ImageView.h"

#include "Exceptions.h"

namespace fillfront {

void ImageView::SetPicture(Picture picture) {
  // The canvas points into the old picture's pixels, so it goes before they do.
  canvas_.reset();
  picture_ = std::make_unique<Picture>(std::move(picture));
  if (picture_->kind == PictureKind::Bitmap) canvas_.emplace(picture_->pixels);
  ++generation_;
}

Canvas& ImageView::GetCanvas() {
  if (!picture_) {
    Picture blank;
    blank.kind = PictureKind::Bitmap;
    blank.pixels = Bitmap(layoutWidth_, layoutHeight_);
    SetPicture(std::move(blank));
  }
  if (!canvas_) throw EInvalidGraphicOperation(kNotABitmapMessage);
  return *canvas_;
}

}  // namespace fillfront
