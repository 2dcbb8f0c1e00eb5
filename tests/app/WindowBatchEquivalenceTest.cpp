// The window and the batch tool run the same commands through the same
// code: the same events give the same result view, trace file and messages,
// byte for byte; a fill included.
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "RecordingDialogs.h"
#include "TForm1.h"
#include "batch/ScriptRunner.h"
#include "fill/FillCommand.h"
#include "platform/ImageWriters.h"
#include "platform/PictureFiles.h"
#include "support/TempDir.h"

namespace {

using fillfront::Bitmap;
using fillfront::RGB;

// One user action, as the window gets it and as a script line.
struct Step {
  enum Kind { Open, Press, RightPress, Drag, Move, Release, Remove, Analyse, Clear, Fill } kind;
  int x = 0;
  int y = 0;
};

class Equivalence : public ::testing::Test {
 protected:
  void SetUp() override {
    // A picture with a few pixels that are exactly red or white already.
    Bitmap picture(60, 45);
    for (int y = 0; y < 45; ++y)
      for (int x = 0; x < 60; ++x) picture.SetPixel(x, y, RGB(3 * x, 5 * y, 90 + x - y));
    picture.SetPixel(50, 40, fillfront::kRed);
    picture.SetPixel(2, 2, fillfront::kWhite);
    picturePath = dir / "picture.bmp";
    fillfront::SaveBmp24(picture, picturePath);
  }

  std::vector<QString> RunWindow(const std::vector<Step>& steps, fillfront::Workspace*& wsOut) {
    form.SetDialogs(dialogs);
    form.GetWorkspace().tracePath = dir / "window-cp.txt";
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    QWindow* window = form.windowHandle();
    auto at = [&](int x, int y) { return form.ui.Image1->mapTo(&form, QPoint(x, y)); };
    auto trigger = [&](const char* name) { form.findChild<QAction*>(name)->trigger(); };
    for (const Step& s : steps) {
      switch (s.kind) {
        case Step::Open:
          dialogs.files.push_back(QString::fromStdString(picturePath));
          trigger("MiOpen");
          form.resize(windowSize);  // as a user would, to see the views again
          QCoreApplication::processEvents();
          break;
        case Step::Press: QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at(s.x, s.y)); break;
        case Step::RightPress: QTest::mousePress(window, Qt::RightButton, Qt::NoModifier, at(s.x, s.y)); break;
        case Step::Drag:
        case Step::Move: QTest::mouseMove(window, at(s.x, s.y)); break;
        case Step::Release: QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at(s.x, s.y)); break;
        case Step::Remove: trigger("N1"); break;
        case Step::Analyse: trigger("N2"); break;
        case Step::Clear: trigger("N5"); break;
        case Step::Fill: trigger("N6"); break;
      }
    }
    // The right button is held from its press on (the view keeps the mouse
    // meanwhile); let go of it now, or the next test's presses would go to
    // this window.
    if (std::any_of(steps.begin(), steps.end(), [](const Step& s) { return s.kind == Step::RightPress; }))
      QTest::mouseRelease(window, Qt::RightButton, Qt::NoModifier, at(steps.back().x, steps.back().y));
    wsOut = &form.GetWorkspace();
    return dialogs.Texts();
  }

  std::string Script(const std::vector<Step>& steps) {
    std::string script;
    for (const Step& s : steps) {
      std::ostringstream at;
      at << ' ' << s.x << ' ' << s.y;
      switch (s.kind) {
        case Step::Open: script.append("open ").append(picturePath).append("\n"); break;
        case Step::Press: script.append("press").append(at.str()).append("\n"); break;
        case Step::RightPress: script.append("press").append(at.str()).append(" right\n"); break;
        case Step::Drag: script.append("drag").append(at.str()).append("\n"); break;
        case Step::Move: script.append("move").append(at.str()).append("\n"); break;
        case Step::Release: break;  // a release does nothing in the window
        case Step::Remove: script += "remove\n"; break;
        case Step::Analyse: script += "analyse\n"; break;
        case Step::Clear: script += "clear\n"; break;
        case Step::Fill: script += "fill\n"; break;
      }
    }
    return script;
  }

  // Runs the script in the batch tool; returns the lines it printed.
  std::vector<QString> RunBatch(const std::string& text) {
    std::ostringstream out;
    fillfront::batch::RunOptions options;
    options.tracePath = dir / "batch-cp.txt";
    batch = std::make_unique<fillfront::batch::ScriptSession>(out, options);
    std::istringstream script(text);
    std::string line;
    while (std::getline(script, line))
      if (auto command = fillfront::batch::ParseScriptLine(line)) batch->Execute(*command);
    std::vector<QString> printed;
    std::istringstream lines(out.str());
    while (std::getline(lines, line)) printed.push_back(QString::fromStdString(line));
    return printed;
  }
  fillfront::Workspace& BatchWorkspace() {
    return const_cast<fillfront::Workspace&>(batch->workspace());
  }

  fillfront::testing::TempDir dir;
  std::string picturePath;
  QSize windowSize{832, 559};
  std::unique_ptr<fillfront::batch::ScriptSession> batch;
  RecordingDialogs dialogs;
  TForm1 form;
};

TEST_F(Equivalence, SameEventsGiveTheSameViewsTraceAndMessages) {
  // Moves while the left button is held are drags; the pen follows them.
  const std::vector<Step> steps = {
      {Step::Open},
      {Step::Move, 10, 12},
      {Step::Press, 8, 6},     {Step::Drag, 40, 6},   {Step::Drag, 44, 30},
      {Step::Drag, 20, 36},    {Step::Drag, 8, 6},    {Step::Release, 8, 6},
      {Step::RightPress, 30, 30}, {Step::Move, 31, 31},
      {Step::Remove},          {Step::Analyse},
      {Step::Press, 50, 10},   {Step::Drag, 56, 20},  {Step::Release, 56, 20},
      {Step::Remove},          {Step::Analyse},
      {Step::Move, 70, 3},
  };
  fillfront::Workspace* windowWs = nullptr;
  const std::vector<QString> windowMessages = RunWindow(steps, windowWs);

  // Messages: the window's boxes and the tool's lines.
  const std::vector<QString> batchMessages = RunBatch(Script(steps));
  ASSERT_GT(windowMessages.size(), 4u);
  EXPECT_EQ(windowMessages[0], QStringLiteral("8,6"));
  EXPECT_EQ(windowMessages, batchMessages);

  // The views, pixel for pixel, and the readouts.
  fillfront::Workspace& batchWs = BatchWorkspace();
  EXPECT_TRUE(windowWs->Image2.GetCanvas().GetBitmap() == batchWs.Image2.GetCanvas().GetBitmap());
  EXPECT_TRUE(windowWs->Image1.GetCanvas().GetBitmap() == batchWs.Image1.GetCanvas().GetBitmap());
  EXPECT_EQ(windowWs->readouts.Label8, batchWs.readouts.Label8);
  EXPECT_EQ(windowWs->readouts.Edit1, batchWs.readouts.Edit1);
  EXPECT_EQ(windowWs->readouts.Edit4, batchWs.readouts.Edit4);

  // The trace files, byte for byte.
  const std::string windowTrace = fillfront::testing::ReadFile(dir / "window-cp.txt");
  EXPECT_FALSE(windowTrace.empty());
  EXPECT_TRUE(windowTrace == fillfront::testing::ReadFile(dir / "batch-cp.txt"));
}

TEST_F(Equivalence, FillingThroughTheMenuGivesTheBatchToolsResultView) {
  // The outline takes in the picture's white pixel; the red one stays
  // outside it (and, being red, is filled too).
  const std::vector<Step> steps = {
      {Step::Fill},  // no picture yet
      {Step::Open},
      {Step::Fill},  // nothing removed
      {Step::Press, 1, 1},  {Step::Drag, 30, 4},  {Step::Drag, 34, 25},
      {Step::Drag, 12, 30}, {Step::Drag, 1, 1},   {Step::Release, 1, 1},
      {Step::Remove},       {Step::Fill},
      {Step::Fill},  // nothing left to fill
      {Step::Move, 20, 10},
  };
  fillfront::Workspace* windowWs = nullptr;
  const std::vector<QString> windowMessages = RunWindow(steps, windowWs);
  const std::string batchResult = dir / "batch-result.bmp";
  const std::vector<QString> batchMessages =
      RunBatch(Script(steps) + "save-result " + batchResult + "\n");

  const std::vector<QString> expected = {
      QStringLiteral("請先開啟影像檔案"), QString::fromUtf8(fillfront::kNothingRemovedMessage),
      QStringLiteral("填補完成"), QString::fromUtf8(fillfront::kNothingToFillMessage)};
  EXPECT_EQ(windowMessages, expected);
  EXPECT_EQ(batchMessages, expected);

  // The result view, saved as the batch tool saves it, byte for byte.
  const Bitmap& windowResult = windowWs->Image2.GetCanvas().GetBitmap();
  const std::string windowFile = dir / "window-result.bmp";
  fillfront::SaveBmp24(windowResult, windowFile);
  const std::string batchBytes = fillfront::testing::ReadFile(batchResult);
  ASSERT_FALSE(batchBytes.empty());
  EXPECT_TRUE(fillfront::testing::ReadFile(windowFile) == batchBytes);
  // The hole was filled: the picture's white pixel inside it and the
  // outline are gone, the red pixel outside is filled as well.
  EXPECT_NE(windowResult.Pixel(2, 2), fillfront::kWhite);
  EXPECT_NE(windowResult.Pixel(1, 1), fillfront::kRed);
  EXPECT_NE(windowResult.Pixel(50, 40), fillfront::kRed);
  EXPECT_FALSE(windowWs->lastFill.steps.empty());
  EXPECT_EQ(windowWs->lastFill.steps.size(), BatchWorkspace().lastFill.steps.size());

  // And what the window shows is that file's picture.
  QCoreApplication::processEvents();
  const QImage shown = form.ui.Image2->grab().toImage();
  const fillfront::Picture saved = fillfront::LoadPictureFromFile(batchResult, UINT64_MAX);
  ASSERT_EQ(shown.size(), QSize(saved.Width(), saved.Height()));
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      const fillfront::TColor c = saved.pixels.Pixel(x, y);
      ASSERT_EQ(shown.pixelColor(x, y),
                QColor(fillfront::RedOf(c), fillfront::GreenOf(c), fillfront::BlueOf(c)))
          << x << "," << y;
    }
}

// A picture larger than the result view and a hole beyond the view's
// 342 x 512: the view stays as it is, and the filled picture saved through
// the menu, as PNG and as BMP, is save-filled's file byte for byte.
TEST_F(Equivalence, SavingTheFilledPictureGivesTheBatchToolsFile) {
  Bitmap picture(700, 640);
  for (int y = 0; y < 640; ++y)
    for (int x = 0; x < 700; ++x)
      picture.SetPixel(x, y, RGB((x * 7 + y * 3) % 256, (x / 5 + y / 3) % 256, 60 + (x ^ y) % 128));
  picturePath = dir / "large.bmp";
  fillfront::SaveBmp24(picture, picturePath);
  // Tall enough that the outline's first point, below the result view, is
  // on the source view.
  windowSize = QSize(1400, 800);

  const std::vector<Step> steps = {
      {Step::Open},
      {Step::Press, 400, 530}, {Step::Drag, 600, 530}, {Step::Drag, 600, 620},
      {Step::Drag, 400, 620},  {Step::Drag, 400, 530}, {Step::Release, 400, 530},
      {Step::Remove},          {Step::Fill},
  };
  const std::string windowPng = dir / "window.png", windowBmp = dir / "window.BMP";
  const std::string batchPng = dir / "batch.PNG", batchBmp = dir / "batch.bmp";
  fillfront::Workspace* windowWs = nullptr;
  dialogs.saveFiles = {QString(), QString::fromStdString(windowPng),
                       QString::fromStdString(windowBmp)};
  std::vector<QString> windowMessages = RunWindow(steps, windowWs);
  const Bitmap viewAfterFill = windowWs->Image2.GetCanvas().GetBitmap();
  // Cancelled, then saved twice.
  for (int i = 0; i < 3; ++i) form.findChild<QAction*>("MiSaveFilled")->trigger();
  const std::vector<QString> batchMessages = RunBatch(
      Script(steps) + "save-filled " + batchPng + "\nsave-filled " + batchBmp + "\n");

  EXPECT_EQ(dialogs.Texts(), std::vector<QString>{QStringLiteral("填補完成")});
  EXPECT_EQ(batchMessages, std::vector<QString>{QStringLiteral("填補完成")});
  ASSERT_EQ(dialogs.saveDialogs.size(), 3u);
  EXPECT_EQ(dialogs.saveDialogs[0].filter,
            QStringLiteral("PNG 圖檔 (*.png);;JPEG 圖檔 (*.jpg *.jpeg);;BMP 點陣圖 (*.bmp)"));
  EXPECT_FALSE(dialogs.saveDialogs[0].suggestedName.isEmpty());

  const std::string pngBytes = fillfront::testing::ReadFile(batchPng);
  const std::string bmpBytes = fillfront::testing::ReadFile(batchBmp);
  ASSERT_GT(pngBytes.size(), 8u);
  EXPECT_EQ(pngBytes.substr(1, 3), "PNG");
  ASSERT_GT(bmpBytes.size(), 2u);
  EXPECT_EQ(bmpBytes.substr(0, 2), "BM");
  EXPECT_TRUE(fillfront::testing::ReadFile(windowPng) == pngBytes);
  EXPECT_TRUE(fillfront::testing::ReadFile(windowBmp) == bmpBytes);

  // The hole lay beyond the result view, which the fill left alone; the
  // filled picture differs from the picture in the hole only.
  ASSERT_TRUE(windowWs->filled);
  EXPECT_TRUE(viewAfterFill == BatchWorkspace().Image2.GetCanvas().GetBitmap());
  const Bitmap& filled = *windowWs->filled;
  int changed = 0;
  for (int y = 0; y < 640; ++y)
    for (int x = 0; x < 700; ++x)
      if (filled.Pixel(x, y) != picture.Pixel(x, y)) {
        ++changed;
        ASSERT_TRUE(x >= 400 && x <= 600 && y >= 530 && y <= 620) << x << "," << y;
      }
  EXPECT_GT(changed, 150 * 60);
  // The filled window shows it.
  const QImage& shown = form.GetFilledWindow().Shown();
  ASSERT_EQ(shown.size(), QSize(700, 640));
  for (const QPoint p : {QPoint(500, 575), QPoint(400, 530), QPoint(10, 10)}) {
    const fillfront::TColor c = filled.Pixel(p.x(), p.y());
    EXPECT_EQ(shown.pixelColor(p),
              QColor(fillfront::RedOf(c), fillfront::GreenOf(c), fillfront::BlueOf(c)));
  }
}

}  // namespace
