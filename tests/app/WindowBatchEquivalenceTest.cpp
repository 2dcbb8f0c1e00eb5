// The window and the batch tool run the same commands through the same
// code: the same events give the same result view, trace file and messages,
// byte for byte.
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <QWindow>
#include <sstream>
#include <string>
#include <vector>

#include "RecordingDialogs.h"
#include "TForm1.h"
#include "batch/ScriptRunner.h"
#include "platform/ImageWriters.h"
#include "support/TempDir.h"

namespace {

using fillfront::Bitmap;
using fillfront::RGB;

// One user action, as the window gets it and as a script line.
struct Step {
  enum Kind { Open, Press, RightPress, Drag, Move, Release, Remove, Analyse, Clear } kind;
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
          form.resize(832, 559);  // as a user would, to see the views again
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
      }
    }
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
      }
    }
    return script;
  }

  fillfront::testing::TempDir dir;
  std::string picturePath;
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

  std::ostringstream out;
  fillfront::batch::RunOptions options;
  options.tracePath = dir / "batch-cp.txt";
  fillfront::batch::ScriptSession session(out, options);
  std::istringstream script(Script(steps));
  std::string line;
  while (std::getline(script, line))
    if (auto command = fillfront::batch::ParseScriptLine(line)) session.Execute(*command);

  // Messages: the window's boxes and the tool's lines.
  std::vector<QString> batchMessages;
  std::istringstream printed(out.str());
  while (std::getline(printed, line)) batchMessages.push_back(QString::fromStdString(line));
  ASSERT_GT(windowMessages.size(), 4u);
  EXPECT_EQ(windowMessages[0], QStringLiteral("8,6"));
  EXPECT_EQ(windowMessages, batchMessages);

  // The views, pixel for pixel, and the readouts.
  fillfront::Workspace& batchWs = const_cast<fillfront::Workspace&>(session.workspace());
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

}  // namespace
