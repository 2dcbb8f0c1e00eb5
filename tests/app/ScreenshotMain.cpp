// Makes the pictures of the window for the README: the window as it starts;
// after a picture was opened, an outline drawn round part of it with the
// mouse and "刮除" run; while "填補" fills the hole; and when it has filled
// it.  Run it on a real display (for example under xvfb-run):
//
//   app_screenshot PICTURE.bmp OUTPUT_DIR
//
// It writes OUTPUT_DIR/screenshot-startup.png, screenshot.png,
// screenshot-filling.png and screenshot-fill.png.  The picture during the
// fill is taken at the first repaint that shows at most half of the hole
// left; on a machine that fills the hole before its first repaint, there is
// none.
//
//   app_screenshot --photo PICTURE.bmp OUTPUT.png X,Y X,Y ...
//
// opens a photograph, outlines the points (the picture's pixels) with the
// mouse, removes and fills, and takes the whole screen: the main window at
// the top-left, the filled window beside it on the hole.
//
//   app_screenshot --progress MS PICTURE.bmp OUTPUT.png X,Y X,Y ...
//
// does the same but takes the filled window alone, 900 x 680, while the
// fill runs, MS milliseconds after it first shows its level and share done.
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "ExceptionReport.h"
#include "FontSubstitutes.h"
#include "RecordingDialogs.h"
#include "TForm1.h"
#include "fill/FillCommand.h"

namespace {

// Lets the window paint, then takes it from the screen as it is shown.
QPixmap Capture(TForm1& form) {
  for (int i = 0; i < 10; ++i) QTest::qWait(50);
  const QRect frame = form.frameGeometry();
  QScreen* screen = form.screen();
  if (QGuiApplication::platformName() == QStringLiteral("xcb"))
    return screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  return form.grab();
}

bool Save(const QPixmap& picture, const QString& path) {
  if (picture.save(path)) {
    std::printf("wrote %s (%d x %d)\n", qPrintable(path), picture.width(), picture.height());
    return true;
  }
  std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  return false;
}

// Outlines the points on the source view with the left button held, in
// short moves as a hand makes them.
void DrawOutline(TForm1& form, const std::vector<QPoint>& outline) {
  QWindow* window = form.windowHandle();
  const auto at = [&form](QPoint p) { return form.ui.Image1->mapTo(&form, p); };
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at(outline[0]));
  QPoint last = outline[0];
  for (const QPoint& p : outline) {
    for (int step = 1; step <= 8; ++step) QTest::mouseMove(window, at(last + (p - last) * step / 8));
    last = p;
  }
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at(outline.front()));
}

// The removed region's box, where the filled window opens.
fillfront::Rect HoleBox(TForm1& form) {
  return form.GetWorkspace().removed ? form.GetWorkspace().removed->holeBox : fillfront::Rect{};
}

// progressMs < 0: the screen once filled; otherwise that long after the
// fill first shows its progress.
int PhotoScreenshot(int argc, char** argv, int progressMs) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s --photo PICTURE.bmp OUTPUT.png X,Y X,Y X,Y ...\n", argv[0]);
    return 64;
  }
  std::vector<QPoint> outline;
  for (int i = 4; i < argc; ++i) {
    const QStringList xy = QString::fromLocal8Bit(argv[i]).split(u',');
    if (xy.size() != 2) return 64;
    outline.emplace_back(xy[0].toInt(), xy[1].toInt());
  }
  RecordingDialogs dialogs;
  dialogs.files.push_back(QString::fromLocal8Bit(argv[2]));
  TForm1 form;
  form.SetDialogs(dialogs);
  form.GetWorkspace().tracePath.reset();
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return 1;
  form.ui.MiOpen->trigger();
  if (!dialogs.boxes.empty()) {
    std::fprintf(stderr, "open failed: %s\n", qPrintable(dialogs.boxes[0].text));
    return 1;
  }
  // Large enough for the whole source view, as the user would make it.
  form.resize(form.ui.ClientArea->width(), form.ui.ClientArea->height() + form.menuBar()->height());
  QCoreApplication::processEvents();
  DrawOutline(form, outline);
  form.ui.N1->trigger();
  // The fill lets the window handle its events while it runs, timers
  // included.
  QElapsedTimer sinceShown;
  bool savedWhileFilling = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    FilledWindow& filled = form.GetFilledWindow();
    if (!filled.ProgressShown()) return;
    if (!sinceShown.isValid()) {
      // The filled window alone, on the hole.
      filled.resize(900, 680);
      filled.ShowArea(HoleBox(form));
      sinceShown.start();
    }
    if (sinceShown.elapsed() < progressMs) return;
    watch.stop();
    savedWhileFilling = Save(filled.grab(), QString::fromLocal8Bit(argv[3]));
  });
  if (progressMs >= 0) watch.start(10);
  form.ui.N6->trigger();
  watch.stop();
  if (dialogs.boxes.size() != 1 || dialogs.boxes[0].text != QStringLiteral("填補完成")) {
    std::fprintf(stderr, "the fill did not say 填補完成\n");
    return 1;
  }
  if (progressMs >= 0) {
    if (!savedWhileFilling) std::fprintf(stderr, "the fill ended before it could be pictured\n");
    return savedWhileFilling ? 0 : 1;
  }
  // The main window where it opened, the filled window over its right
  // part, opened anew on the hole.
  const QRect screen = form.screen()->geometry();
  form.move(0, 0);
  FilledWindow& filled = form.GetFilledWindow();
  filled.setGeometry(screen.width() * 45 / 100, screen.height() / 10, screen.width() * 53 / 100,
                     screen.height() * 85 / 100);
  filled.ShowArea(HoleBox(form));
  for (int i = 0; i < 10; ++i) QTest::qWait(50);
  const QPixmap shot = QGuiApplication::platformName() == QStringLiteral("xcb")
                           ? form.screen()->grabWindow(0)
                           : filled.grab();
  return Save(shot, QString::fromLocal8Bit(argv[3])) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  FillfrontApplication app(argc, argv);
  if (argc >= 2 && std::string(argv[1]) == "--photo") {
    InstallFontSubstitutes();
    return PhotoScreenshot(argc, argv, -1);
  }
  if (argc >= 3 && std::string(argv[1]) == "--progress") {
    InstallFontSubstitutes();
    const int ms = std::max(0, std::atoi(argv[2]));
    // The rest as --photo takes them.
    return PhotoScreenshot(argc - 1, argv + 1, ms);
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PICTURE.bmp OUTPUT_DIR\n", argv[0]);
    return 64;
  }
  InstallFontSubstitutes();
  const QDir out(QString::fromLocal8Bit(argv[2]));

  RecordingDialogs dialogs;
  dialogs.files.push_back(QString::fromLocal8Bit(argv[1]));
  TForm1 form;
  form.SetDialogs(dialogs);
  form.GetWorkspace().tracePath.reset();
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return 1;
  if (!Save(Capture(form), out.filePath(QStringLiteral("screenshot-startup.png")))) return 1;

  form.ui.MiOpen->trigger();
  if (!dialogs.boxes.empty()) {
    std::fprintf(stderr, "open failed: %s\n", qPrintable(dialogs.boxes[0].text));
    return 1;
  }
  // The window took the picture's size; enlarge it, as the user would, to
  // see the source view and the result view side by side.
  form.resize(form.ui.ClientArea->width(), form.ui.ClientArea->height() + form.menuBar()->height());

  // The outline, drawn with the left button held, back to where it began.
  DrawOutline(form, {{150, 95},  {215, 70},  {285, 85},  {320, 150}, {315, 235},
                     {270, 300}, {190, 310}, {135, 265}, {120, 180}, {150, 95}});

  form.ui.N1->trigger();
  if (!Save(Capture(form), out.filePath(QStringLiteral("screenshot.png")))) return 1;

  // The fill lets the window handle its events while it runs, timers
  // included: this one looks at every repaint and takes the picture once
  // the fill has come about half-way.
  const std::optional<fillfront::Hole> hole = fillfront::HoleOf(form.GetWorkspace());
  const auto left = [&] {
    const fillfront::Bitmap& result = form.GetWorkspace().Image2.GetCanvas().GetBitmap();
    std::size_t count = 0;
    for (int y = 0; y < hole->height; ++y)
      for (int x = 0; x < hole->width; ++x)
        count += hole->mask[static_cast<std::size_t>(y) * hole->width + x] &&
                 (result.Pixel(x, y) == fillfront::kWhite || result.Pixel(x, y) == fillfront::kRed);
    return count;
  };
  const std::size_t holeSize = hole ? left() : 0;
  bool filling = true;
  bool savedWhileFilling = false;
  QTimer halfWay;
  QObject::connect(&halfWay, &QTimer::timeout, [&] {
    if (!filling || left() > holeSize / 2) return;
    halfWay.stop();
    // At once: the fill goes on while the window handles events.
    savedWhileFilling = Save(form.grab(), out.filePath(QStringLiteral("screenshot-filling.png")));
  });
  halfWay.start(0);
  // Every change the fill makes is shown before it goes on, so that the
  // picture half-way can be taken.  The filled window opens beside the
  // main window, not over it.
  form.SetFillRepaintInterval(std::chrono::milliseconds(0));
  form.GetFilledWindow().move(form.frameGeometry().right() + 8, form.frameGeometry().top());
  form.ui.N6->trigger();
  filling = false;
  halfWay.stop();
  if (dialogs.boxes.size() != 1 || dialogs.boxes[0].text != QStringLiteral("填補完成")) {
    std::fprintf(stderr, "the fill did not say 填補完成\n");
    return 1;
  }
  if (!savedWhileFilling) std::fprintf(stderr, "the fill ended before it could be pictured\n");
  if (!Save(Capture(form), out.filePath(QStringLiteral("screenshot-fill.png")))) return 1;
  return 0;
}
