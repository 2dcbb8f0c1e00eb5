#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <cmath>

#include "FilledWindow.h"

namespace {

using fillfront::Bitmap;
using fillfront::RGB;

// A picture whose every pixel tells where it is.
Bitmap Positions(int w, int h) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, RGB(x % 256, y % 256, (x / 256) * 16 + y / 256));
  return b;
}

class FilledWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(900, 680);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  QScrollArea* Scroller() { return window.findChild<QScrollArea*>("PictureScroller"); }
  QSize Viewport() { return Scroller()->viewport()->size(); }
  // The picture point at the middle of the viewport.
  QPointF Middle() {
    QScrollArea* s = Scroller();
    const QWidget* canvas = s->widget();
    const QPoint inCanvas =
        canvas->mapFrom(s->viewport(), QPoint(Viewport().width() / 2, Viewport().height() / 2));
    return QPointF(inCanvas.x() / window.Zoom(), inCanvas.y() / window.Zoom());
  }
  QString ZoomText() { return window.findChild<QLabel*>("ZoomLabel")->text(); }

  FilledWindow window;
};

TEST_F(FilledWindowTest, APictureOfANewSizeIsFittedAndTheButtonsScaleIt) {
  window.SetPicture(Positions(2000, 1500));
  const QSize view = Viewport();
  const double fit = std::min(view.width() / 2000.0, view.height() / 1500.0);
  EXPECT_NEAR(window.Zoom(), fit, 1e-9);
  EXPECT_EQ(ZoomText(), QString::number(std::lround(fit * 100)) + "%");
  // Fitted, the whole picture is in the window.
  const QWidget* canvas = Scroller()->widget();
  EXPECT_LE(canvas->width(), view.width());
  EXPECT_LE(canvas->height(), view.height());

  window.findChild<QToolButton*>("ActualSizeButton")->click();
  EXPECT_EQ(window.Zoom(), 1.0);
  EXPECT_EQ(ZoomText(), "100%");
  EXPECT_EQ(canvas->size(), QSize(2000, 1500));
  // About the same middle as before: the picture's.
  EXPECT_NEAR(Middle().x(), 1000, 2);
  EXPECT_NEAR(Middle().y(), 750, 2);

  window.findChild<QToolButton*>("FitButton")->click();
  EXPECT_NEAR(window.Zoom(), fit, 1e-9);
}

TEST_F(FilledWindowTest, ShowsAnAreaCentredAtMostOneToOne) {
  window.SetPicture(Positions(3000, 2000));
  // A small hole far from the top-left: one to one, in the middle.
  window.ShowArea(fillfront::Rect{2500, 1500, 2600, 1580});
  EXPECT_EQ(window.Zoom(), 1.0);
  EXPECT_NEAR(Middle().x(), 2550, 2);
  EXPECT_NEAR(Middle().y(), 1540, 2);
  // What is painted there is the picture's pixel.
  const QImage shown = Scroller()->viewport()->grab().toImage();
  const QPoint centre(Viewport().width() / 2, Viewport().height() / 2);
  const QPoint at = Middle().toPoint();
  const fillfront::TColor c = Positions(3000, 2000).Pixel(at.x(), at.y());
  EXPECT_EQ(shown.pixelColor(centre),
            QColor(fillfront::RedOf(c), fillfront::GreenOf(c), fillfront::BlueOf(c)));

  // An area larger than the window is shrunk to fit with its surroundings,
  // never below the whole picture fitted.
  window.ShowArea(fillfront::Rect{500, 400, 1500, 1400});
  const QSize view = Viewport();
  EXPECT_NEAR(window.Zoom(), std::min(view.width() / 2000.0, view.height() / 2000.0), 1e-9);
  // Seen whole (the scroll stops at the picture's edge before it is
  // centred).
  const QWidget* canvas = Scroller()->widget();
  const QRect seen(canvas->mapFrom(Scroller()->viewport(), QPoint(0, 0)), view);
  const double z = window.Zoom();
  EXPECT_TRUE(seen.contains(QRect(QPoint(static_cast<int>(500 * z), static_cast<int>(400 * z)),
                                  QPoint(static_cast<int>(1500 * z), static_cast<int>(1400 * z)))))
      << seen.x() << "," << seen.y() << " " << seen.width() << "x" << seen.height();
  window.ShowArea(fillfront::Rect{0, 0, 3000, 2000});
  EXPECT_NEAR(window.Zoom(), std::min(view.width() / 3000.0, view.height() / 2000.0), 1e-9);
}

TEST_F(FilledWindowTest, UpdatesOnlyTheRectangleGiven) {
  const Bitmap before = Positions(300, 200);
  window.SetPicture(before);
  Bitmap after(300, 200, RGB(10, 20, 30));
  window.UpdatePixels(after, fillfront::Rect{50, 40, 60, 45});
  const QImage& shown = window.Shown();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      const bool inside = x >= 50 && x < 60 && y >= 40 && y < 45;
      const fillfront::TColor c = inside ? after.Pixel(x, y) : before.Pixel(x, y);
      ASSERT_EQ(shown.pixelColor(x, y),
                QColor(fillfront::RedOf(c), fillfront::GreenOf(c), fillfront::BlueOf(c)))
          << x << "," << y;
    }
  // A picture of another size is not mixed in.
  window.UpdatePixels(Bitmap(30, 20, RGB(1, 1, 1)), fillfront::Rect{0, 0, 30, 20});
  EXPECT_EQ(shown.pixelColor(0, 0), QColor(0, 0, 0));
}

TEST_F(FilledWindowTest, TheProgressStripShowsLevelAndShare) {
  EXPECT_FALSE(window.ProgressShown());
  window.ShowProgress(2, 5, 375);
  EXPECT_TRUE(window.ProgressShown());
  EXPECT_EQ(window.findChild<QLabel*>("ProgressLabel")->text(), QStringLiteral("填補中：第 2/5 層"));
  window.HideProgress();
  EXPECT_FALSE(window.ProgressShown());
}

}  // namespace
