// How the window answers while it fills a hole in a large photograph: the
// photograph scaled to WIDTH x HEIGHT (default 4000 x 3000, 12 megapixels)
// with an elliptic hole of SHARE of its area (default 5 %) in its middle.
// Prints, for a whole fill, how long it took, the longest time the window
// went without handling its events and how often the filled window was
// painted; then, for a fill stopped after STOP_MS (default 800), how long
// the stop took to come back.
//
//   window_fill_bench PHOTO [WIDTH HEIGHT] [SHARE] [STOP_MS]
//
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Dialogs.h"
#include "TForm1.h"
#include "marking/Outline.h"
#include "platform/ImageWriters.h"

namespace {

// Answers the open dialog with one file and prints every box.
class ScriptedDialogs final : public Dialogs {
 public:
  QString file;
  std::vector<QString> texts;
  void ShowBox(QWidget*, const QString&, const QString& text, Icon) override { texts.push_back(text); }
  std::optional<QString> ChooseOpenFile(QWidget*, const QString&) override { return file; }
  std::optional<QString> ChooseSaveFile(QWidget*, const QString&, const QString&) override {
    return std::nullopt;
  }
  std::optional<int> AskNumber(QWidget*, const QString&, const QString&, int, int, int) override {
    return std::nullopt;
  }
};

// Counts the paint events of every widget it is installed on.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

long PeakMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) / 1024;
  return -1;
}

// The largest gap between the firings of a 5 ms timer while `run` runs.
struct Watched {
  double seconds = 0;
  double longestGapMs = 0;
  int paints = 0;
};

template <typename Run>
Watched Watch(FilledWindow& filled, Run run) {
  PaintCounter counter;
  for (QWidget* w : filled.findChildren<QWidget*>()) w->installEventFilter(&counter);
  QElapsedTimer clock;
  QElapsedTimer sinceLast;
  double longest = 0;
  QTimer beat;
  beat.setInterval(5);
  QObject::connect(&beat, &QTimer::timeout, [&] {
    const double gap = static_cast<double>(sinceLast.nsecsElapsed()) / 1e6;
    if (gap > 100 && qEnvironmentVariableIsSet("WINDOW_FILL_BENCH_GAPS"))
      std::printf("  a wait of %.0f ms ending %.0f ms into the run\n", gap,
                  static_cast<double>(clock.nsecsElapsed()) / 1e6);
    longest = std::max(longest, gap);
    sinceLast.restart();
  });
  clock.start();
  sinceLast.start();
  beat.start();
  run();
  beat.stop();
  Watched w;
  w.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  w.longestGapMs = longest;
  w.paints = counter.paints;
  for (QWidget* widget : filled.findChildren<QWidget*>()) widget->removeEventFilter(&counter);
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PHOTO [WIDTH HEIGHT] [SHARE] [STOP_MS]\n", argv[0]);
    return 64;
  }
  const int width = argc > 3 ? std::atoi(argv[2]) : 4000;
  const int height = argc > 3 ? std::atoi(argv[3]) : 3000;
  const double share = argc > 4 ? std::atof(argv[4]) : 0.05;
  const int stopMs = argc > 5 ? std::atoi(argv[5]) : 800;

  QImageReader reader(QString::fromLocal8Bit(argv[1]));
  QImageReader::setAllocationLimit(0);
  QImage image = reader.read();
  if (image.isNull()) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
              .convertToFormat(QImage::Format_RGB888);
  fillfront::Bitmap picture(width, height);
  for (int y = 0; y < height; ++y) {
    const uchar* in = image.constScanLine(y);
    for (int x = 0; x < width; ++x)
      picture.SetPixel(x, y, fillfront::RGB(in[3 * x], in[3 * x + 1], in[3 * x + 2]));
  }
  const std::filesystem::path bmp =
      std::filesystem::temp_directory_path() / "window_fill_bench.bmp";
  fillfront::SaveBmp24(picture, bmp.string());

  ScriptedDialogs dialogs;
  dialogs.file = QString::fromStdString(bmp.string());
  TForm1 form;
  form.SetDialogs(dialogs);
  form.GetWorkspace().tracePath.reset();
  form.show();
  form.ui.MiOpen->trigger();
  std::filesystem::remove(bmp);

  // An ellipse of the hole's area, 3 : 2, in the middle of the picture.
  const double area = share * width * height;
  const double rx = std::sqrt(area * 1.5 / M_PI), ry = rx / 1.5;
  const auto outline = [&] {
    fillfront::Workspace& ws = form.GetWorkspace();
    const int steps = 720;
    for (int i = 0; i <= steps; ++i) {
      const double a = 2 * M_PI * i / steps;
      const int x = static_cast<int>(std::lround(width / 2.0 + rx * std::cos(a)));
      const int y = static_cast<int>(std::lround(height / 2.0 + ry * std::sin(a)));
      if (i == 0)
        fillfront::PressOnSource(ws, x, y);
      else
        fillfront::MoveOnSource(ws, true, x, y);
    }
    form.ui.N1->trigger();
    // The window shows the removal before the fill is asked for, as it
    // would for a person.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  };
  outline();
  FilledWindow& filled = form.GetFilledWindow();
  const Watched whole = Watch(filled, [&] { form.ui.N6->trigger(); });
  std::printf("%d x %d, hole %.1f %%: fill %.2f s, longest wait of the window %.0f ms, "
              "filled window painted %d times (%.1f a second)\n",
              width, height, share * 100, whole.seconds, whole.longestGapMs, whole.paints,
              whole.paints / whole.seconds);
  if (dialogs.texts.empty() || dialogs.texts.back() != QStringLiteral("填補完成")) {
    std::fprintf(stderr, "the fill did not end with 填補完成\n");
    return 1;
  }

  // Again, stopped part-way: how long from the stop to the window's being
  // as before.
  outline();
  QElapsedTimer stopClock;
  QTimer::singleShot(stopMs, &form, [&] {
    stopClock.start();
    form.StopFill();
  });
  const Watched stopped = Watch(filled, [&] { form.ui.N6->trigger(); });
  std::printf("stopped after %d ms: back %.0f ms after the stop, longest wait %.0f ms; "
              "peak memory %ld MB\n",
              stopMs, stopClock.isValid() ? static_cast<double>(stopClock.nsecsElapsed()) / 1e6 : -1.0,
              stopped.longestGapMs, PeakMegabytes());
  return 0;
}
