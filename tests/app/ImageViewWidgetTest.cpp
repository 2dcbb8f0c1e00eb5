/*
 * Checks the widget that shows an ImageView: its colours, its size, what it repaints and the mouse
 * signals it sends. A test changes the view's picture or canvas, calls Refresh to bring the widget
 * up to date, and then grabs the widget or looks at the recorded paint regions. Refresh returns
 * whether the widget's size changed, not whether anything is to be painted. Code that writes the
 * bitmap without the canvas has to name the rectangle itself through RepaintNow.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>

#include "ImageViewWidget.h"
#include "QtPrinters.h"
#include "platform/ImageView.h"

namespace {

using fillfront::Bitmap;
using fillfront::RGB;

// Takes the bitmap by value and moves it into the picture, so a temporary passed in is not copied
// again.
fillfront::Picture BitmapPicture(Bitmap pixels) {
  fillfront::Picture p;
  p.kind = fillfront::PictureKind::Bitmap;
  p.pixels = std::move(pixels);
  return p;
}

// Records the region of every paint event of the widget it watches.
class PaintRecorder : public QObject {
 public:
  QRegion painted;
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Regions add up over several paint events, so a test has to clear them before it looks at a
    // new step.
    if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
    // The base class returns false, which lets the widget still receive the event and paint.
    return QObject::eventFilter(watched, event);
  }
};

class ImageViewWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    widget.resize(342, 512);
    widget.SetView(&view);
  }
  // Handles the pending events too, so that the first paint of the window is over before a test
  // installs its recorder.
  void Show() {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
  }

  // Declared before the window, so it is destroyed after it: the widget that points to this view
  // goes first.
  fillfront::ImageView view{342, 512};
  // The widget sits in a window, as in the form; a grab of it then keeps
  // the alpha channel, so colours that came out transparent would show.
  QWidget window;
  // The window is the parent and deletes the widget, so the fixture keeps only a reference.
  ImageViewWidget& widget = *new ImageViewWidget(&window);
};

TEST_F(ImageViewWidgetTest, ShowsTheColourValuesAsTheyAre) {
  // Values are 0x00BBGGRR; the top byte, 0, must not act as transparency.
  const fillfront::TColor colours[] = {RGB(255, 0, 0),    RGB(0, 128, 0),  RGB(0, 0, 128),
                                       RGB(1, 2, 3),      RGB(0, 0, 0),    RGB(255, 255, 255),
                                       RGB(200, 100, 50), RGB(17, 230, 99)};
  Bitmap b(4, 2);
  // Fills the two rows of four from the left: i = 5 goes to x = 1, y = 1.
  for (int i = 0; i < 8; ++i) b.SetPixel(i % 4, i / 4, colours[i]);
  view.SetPicture(BitmapPicture(b));
  // True because the size goes from the 342 x 512 of SetUp to 4 x 2.
  EXPECT_TRUE(widget.Refresh());
  const QImage shown = widget.grab().toImage();
  ASSERT_EQ(shown.size(), QSize(4, 2));
  for (int i = 0; i < 8; ++i) {
    const fillfront::TColor c = colours[i];
    EXPECT_EQ(shown.pixelColor(i % 4, i / 4),
              QColor(fillfront::RedOf(c), fillfront::GreenOf(c), fillfront::BlueOf(c)))
        << i;
  }
}

TEST_F(ImageViewWidgetTest, PaintsNothingWithoutAPicture) {
  QPalette palette = widget.palette();
  // An unusual background colour, so that a widget which paints nothing can be told from one that
  // paints white or black.
  palette.setColor(QPalette::Window, QColor(1, 2, 3));
  widget.setPalette(palette);
  EXPECT_FALSE(widget.Refresh());
  EXPECT_EQ(widget.grab().toImage().pixelColor(10, 10), QColor(1, 2, 3));
  // The first canvas use gives the view its white bitmap, which is shown.
  view.GetCanvas();
  EXPECT_FALSE(widget.Refresh());  // same size as laid out
  EXPECT_EQ(widget.grab().toImage().pixelColor(10, 10), QColor(255, 255, 255));
}

TEST_F(ImageViewWidgetTest, TakesThePicturesSizeOnEveryPictureChange) {
  const struct {
    int w, h;
    bool resized;
  } pictures[] = {{3, 2, true}, {3, 2, false}, {600, 400, true}, {1, 1, true}};
  // The second picture is new but has the size of the first, so Refresh must report no change of
  // size.
  for (const auto& p : pictures) {
    view.SetPicture(BitmapPicture(Bitmap(p.w, p.h)));
    EXPECT_EQ(widget.Refresh(), p.resized) << p.w << "x" << p.h;
    EXPECT_EQ(widget.size(), QSize(p.w, p.h));
  }
  // Drawing does not change the size.
  view.GetCanvas().SetPixel(0, 0, RGB(1, 1, 1));
  EXPECT_FALSE(widget.Refresh());
  EXPECT_EQ(widget.size(), QSize(1, 1));
}

TEST_F(ImageViewWidgetTest, RepaintsOnlyWhatTheCanvasChanged) {
  view.GetCanvas();
  widget.Refresh();
  Show();
  PaintRecorder recorder;
  widget.installEventFilter(&recorder);

  fillfront::Canvas& canvas = view.GetCanvas();
  canvas.pen.Color = fillfront::kRed;
  canvas.MoveTo(10, 20);
  canvas.LineTo(15, 20);
  canvas.SetPixel(12, 30, fillfront::kRed);
  widget.Refresh();
  QCoreApplication::processEvents();
  // The line covers x = 10 to 14, as LineTo leaves out its end point, and the single pixel lies at
  // y = 30. Together that is 5 wide and 11 high, from y = 20 to 30. This is checked before the
  // grab below, because a grab makes the widget paint too and the recorder would see it.
  EXPECT_EQ(recorder.painted.boundingRect(), QRect(10, 20, 5, 11));
  EXPECT_EQ(widget.grab().toImage().pixelColor(14, 20), QColor(255, 0, 0));

  // Nothing changed: nothing repainted.
  recorder.painted = QRegion();
  widget.Refresh();
  QCoreApplication::processEvents();
  EXPECT_TRUE(recorder.painted.isEmpty());
  widget.removeEventFilter(&recorder);
}

TEST_F(ImageViewWidgetTest, RepaintsARectangleAtOnceForAPassThatWritesTheBitmap) {
  view.GetCanvas();
  widget.Refresh();
  Show();
  PaintRecorder recorder;
  widget.installEventFilter(&recorder);

  // Written past the canvas, as the fill does: the canvas knows nothing.
  fillfront::Bitmap& bitmap = view.GetCanvas().GetBitmap();
  for (int y = 20; y < 25; ++y)
    for (int x = 10; x < 15; ++x) bitmap.SetPixel(x, y, RGB(9, 99, 199));
  // Shows that the canvas did not notice the writes, so a plain Refresh would have no rectangle to
  // repaint.
  EXPECT_TRUE(view.TakeChangedRect().Empty());
  // Painted before RepaintNow returns, without waiting for the event loop.
  widget.RepaintNow({10, 20, 15, 25});
  // Right and bottom are exclusive: {10, 20, 15, 25} is 5 x 5 pixels.
  EXPECT_EQ(recorder.painted, QRegion(10, 20, 5, 5));
  EXPECT_EQ(widget.grab().toImage().pixelColor(14, 24), QColor(9, 99, 199));

  // Nothing to paint: no paint.
  recorder.painted = QRegion();
  // Left equals right, so the rectangle is empty although it is 10 high.
  widget.RepaintNow({30, 30, 30, 40});
  EXPECT_TRUE(recorder.painted.isEmpty());
  widget.removeEventFilter(&recorder);
}

// Positions are rounded down, not towards zero: 7.75 gives 7, and -0.5 gives -1, which stays
// outside the widget. Points beyond the edges are passed on without clamping. The flag of
// MouseMove tells whether the left button is held, so right and middle together give false.
TEST_F(ImageViewWidgetTest, PassesTheMouseOnUnchanged) {
  QSignalSpy downs(&widget, &ImageViewWidget::MouseDown);
  QSignalSpy moves(&widget, &ImageViewWidget::MouseMove);
  const struct {
    QEvent::Type type;
    QPointF at;
    Qt::MouseButton button;
    Qt::MouseButtons held;
    int x, y;
  } events[] = {
      {QEvent::MouseButtonPress, {3, 4}, Qt::RightButton, Qt::RightButton, 3, 4},
      {QEvent::MouseButtonPress, {7.75, 0.5}, Qt::LeftButton, Qt::LeftButton, 7, 0},
      {QEvent::MouseMove, {-7, 900}, Qt::NoButton, Qt::LeftButton, -7, 900},
      {QEvent::MouseMove, {-0.5, 342}, Qt::NoButton, Qt::LeftButton, -1, 342},
      {QEvent::MouseMove, {20, 21}, Qt::NoButton, Qt::NoButton, 20, 21},
      {QEvent::MouseMove, {20, 21}, Qt::NoButton, Qt::RightButton | Qt::MiddleButton, 20, 21},
  };
  for (const auto& e : events) {
    QMouseEvent event(e.type, e.at, widget.mapToGlobal(e.at), e.button, e.held, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
  }
  // The spies' entries are indexed below, so the counts have to be right first.
  ASSERT_EQ(downs.size(), 2);
  EXPECT_EQ(downs[0], (QList<QVariant>{QVariant::fromValue(Qt::RightButton), 3, 4}));
  EXPECT_EQ(downs[1], (QList<QVariant>{QVariant::fromValue(Qt::LeftButton), 7, 0}));
  ASSERT_EQ(moves.size(), 4);
  EXPECT_EQ(moves[0], (QList<QVariant>{true, -7, 900}));
  EXPECT_EQ(moves[1], (QList<QVariant>{true, -1, 342}));
  EXPECT_EQ(moves[2], (QList<QVariant>{false, 20, 21}));
  EXPECT_EQ(moves[3], (QList<QVariant>{false, 20, 21}));
  // Checked on its own, because events sent directly arrive even without tracking; with a real
  // mouse Qt delivers moves without a button only when it is on.
  EXPECT_TRUE(widget.hasMouseTracking());
}

}  // namespace
