#pragma once
#include <memory>
#include <optional>

#include "Canvas.h"
#include "Picture.h"

namespace fillfront {

// The toolkit-free part of an image view: the picture it holds, the size it
// has, and the canvas through which commands read and write its pixels.
// The view sizes itself to its picture; without one it keeps its laid-out
// size.
class ImageView {
 public:
  ImageView(int layoutWidth, int layoutHeight)
      : layoutWidth_(layoutWidth), layoutHeight_(layoutHeight) {}

  int Width() const { return picture_ ? picture_->Width() : layoutWidth_; }
  int Height() const { return picture_ ? picture_->Height() : layoutHeight_; }

  bool HasPicture() const { return picture_ != nullptr; }
  // Null while the view holds no picture.
  const Picture* GetPicture() const { return picture_.get(); }

  // Replaces the picture (and with it the canvas, its pen and pen position).
  void SetPicture(Picture picture);

  // The canvas of the view's bitmap.  A view without a picture gets, at the
  // first use, a blank white bitmap of its current size.  A picture that is
  // not a bitmap raises EInvalidGraphicOperation.
  Canvas& GetCanvas();

  // Counts picture replacements, so a window knows when to resize and
  // repaint everything rather than only the changed rectangle.
  unsigned Generation() const { return generation_; }
  // The rectangle changed through the canvas since the last call.
  Rect TakeChangedRect() { return canvas_ ? canvas_->TakeChangedRect() : Rect{}; }

 private:
  int layoutWidth_;
  int layoutHeight_;
  std::unique_ptr<Picture> picture_;
  std::optional<Canvas> canvas_;
  unsigned generation_ = 0;
};

}  // namespace fillfront
