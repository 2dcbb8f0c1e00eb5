#pragma once
#include <QWidget>
#include <cstdint>
#include <vector>

#include "platform/Colour.h"

namespace fillfront {
class ImageView;
}

// Shows the picture of one of the program's image views one to one and
// passes the mouse on to the window.  The commands change the picture
// through the view's canvas; Refresh then repaints what they changed.
class ImageViewWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ImageViewWidget(QWidget* parent = nullptr);

  // The view to show.  Until it holds a picture nothing is painted, and the
  // window's colour shows through.
  void SetView(fillfront::ImageView* view);

  // Catches up with the view: after a picture change the widget takes the
  // picture's size and repaints whole; otherwise only the rectangle that the
  // canvas changed is repainted.  Returns whether the size changed.
  bool Refresh();

  // Paints the rectangle of the view's bitmap at once, before returning:
  // for a pass that writes the bitmap directly and is to be watched while
  // it runs (the canvas does not know what such a pass changed).
  void RepaintNow(const fillfront::Rect& rect);

  // Pixels shown red over the picture without being part of it: the
  // border of a hole that a mask made (width pixels a row, row after row,
  // nonzero = shown red).  Nothing: none.  The marks must stay valid while
  // they are shown.
  void SetMarks(const std::vector<std::uint8_t>* marks, int width);

 signals:
  // A button press, for every button, at the widget's pixel (x, y).
  void MouseDown(Qt::MouseButton button, int x, int y);
  // A move, with or without a button held.  While a button is held the
  // widget keeps the mouse, so (x, y) can lie outside it (negative, or past
  // its width or height); it is passed on as it is.
  void MouseMove(bool leftHeld, int x, int y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  fillfront::ImageView* view_ = nullptr;
  unsigned shownGeneration_ = 0;
  const std::vector<std::uint8_t>* marks_ = nullptr;
  int marksWidth_ = 0;
};
