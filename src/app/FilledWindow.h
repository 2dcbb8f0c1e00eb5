#pragma once
#include <QImage>
#include <QWidget>

#include "platform/Bitmap.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;

// The whole filled picture in a window of its own, at the picture's own
// resolution: scrolled, shown to fit the window or one to one, and opened
// on the hole.  While a fill runs, a strip shows its level and share done
// with a button (and Esc) to stop it.  The window only shows: the form
// decides what, and hears of a stop through StopRequested.
class FilledWindow : public QWidget {
  Q_OBJECT

 public:
  explicit FilledWindow(QWidget* parent = nullptr);
  ~FilledWindow() override;

  // Shows the picture.  One of the size shown before keeps the scale and
  // the scroll position; one of another size is shown to fit.
  void SetPicture(const fillfront::Bitmap& picture);
  // The same for a picture made into an image by ImageOf (which any thread
  // may call).
  void SetImage(QImage image);
  static QImage ImageOf(const fillfront::Bitmap& picture);
  // Copies the picture's pixels within r (right and bottom exclusive) into
  // what is shown, and repaints them.  The picture has the size shown.
  void UpdatePixels(const fillfront::Bitmap& picture, const fillfront::Rect& r);
  // Scales and scrolls so that the rectangle is seen whole with some of
  // its surroundings, centred, at most one to one.
  void ShowArea(const fillfront::Rect& r);

  // The whole picture in the window.
  void FitToWindow();
  // One screen pixel per picture pixel, about the same centre.
  void ShowActualSize();
  // Screen pixels per picture pixel.
  double Zoom() const { return zoom_; }
  // What is shown, pixel for pixel (opaque RGBX).
  const QImage& Shown() const { return image_; }

  // The strip of a running fill: level `level` of `levels` (1 = the
  // coarsest), `permille` of the work done.
  void ShowProgress(int level, int levels, int permille);
  void HideProgress();
  bool ProgressShown() const;

 signals:
  // The stop button, or Esc in this window.
  void StopRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  class PictureCanvas;

  void SetZoom(double zoom, QPointF centre);
  // After a resize or show: fitted again, or the same middle.
  void KeepView();
  // The picture point at the middle of the scrolled area.
  QPointF Centre() const;
  double FitZoom() const;

  QImage image_;
  double zoom_ = 1.0;
  // The picture point kept in the middle of the window, and whether the
  // picture is kept fitted instead.
  QPointF centre_;
  bool fitting_ = true;
  // The scale or scroll position is being set: the scroll bars' moves are
  // not the user's.
  bool adjusting_ = false;

  QToolButton* fitButton_ = nullptr;
  QToolButton* actualButton_ = nullptr;
  QLabel* zoomLabel_ = nullptr;
  QLabel* progressLabel_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  QPushButton* stopButton_ = nullptr;
  QScrollArea* scroller_ = nullptr;
  PictureCanvas* canvas_ = nullptr;
};
