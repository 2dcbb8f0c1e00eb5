// The window with photographs: held to the screen with scroll bars over a
// picture larger than it, drawing where the view is scrolled to, and the
// photograph and mask commands giving the batch tool's files.
#include <gtest/gtest.h>

#include <QAction>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <sstream>
#include <string>
#include <vector>

#include "RecordingDialogs.h"
#include "TForm1.h"
#include "batch/ScriptRunner.h"
#include "fill/MaskCommands.h"
#include "platform/ImageWriters.h"
#include "support/TempDir.h"

namespace {

using fillfront::Bitmap;
using fillfront::RGB;

// ------------------------------------------------------------ placing

struct HoldCase {
  // Used as the end of the test's name, so letters, digits and underscores only.
  const char* name;
  QRect outer;
  QRect available;
  QRect held;
};

class HeldOnScreen : public ::testing::TestWithParam<HoldCase> {};

// Width and height are handled apart. FitsMovedLeftOnly would end at 1000 + 1000 = 2000, beyond
// 1920, so it moves left to 920 and keeps its top. SecondScreen is first cut from 3000 x 900 to
// 1280 x 900 and then moved from x = 1900 to 1920, where that screen begins.
TEST_P(HeldOnScreen, ShrinksFirstAndMovesOnlyAsFarAsItMust) {
  EXPECT_EQ(TForm1::HeldOnScreen(GetParam().outer, GetParam().available), GetParam().held);
}

INSTANTIATE_TEST_SUITE_P(
    Window, HeldOnScreen,
    ::testing::Values(
        HoldCase{"Smaller", {138, 129, 300, 200}, {0, 0, 1920, 1080}, {138, 129, 300, 200}},
        HoldCase{"EqualInPlace", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
        HoldCase{"EqualMovedBack", {138, 129, 1920, 1080}, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
        HoldCase{"Larger", {138, 129, 4000, 3000}, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
        HoldCase{"OnlyWider", {50, 40, 2560, 300}, {0, 0, 1920, 1080}, {0, 40, 1920, 300}},
        HoldCase{"FitsWhereItIs", {600, 300, 1000, 700}, {0, 0, 1920, 1080}, {600, 300, 1000, 700}},
        HoldCase{"FitsMovedLeftOnly", {1000, 100, 1000, 700}, {0, 0, 1920, 1080}, {920, 100, 1000, 700}},
        HoldCase{"BelowAPanel", {10, 0, 200, 100}, {0, 30, 1920, 1050}, {10, 30, 200, 100}},
        HoldCase{"SecondScreen", {1900, 10, 3000, 900}, {1920, 0, 1280, 1024}, {1920, 10, 1280, 900}}),
    [](const auto& row) { return std::string(row.param.name); });

struct PlaceCase {
  const char* name;
  QRect main;
  // The part of the main window that the result must not cover as long as there is room for it at
  // full size.
  QRect keepClear;
  // The point that has to stay visible even when the source view cannot be kept clear.
  QPoint focus;
  QRect placed;
};

class FilledWindowPlace : public ::testing::TestWithParam<PlaceCase> {};

// Beside starts where the main window ends, at x = 900. Below has no 900 pixels left at either
// side, but 380 + 680 = 1060 fits into 1080. RightOfTheSourceView goes to the screen's right edge,
// 1920 - 900 = 1020. In the last two cases nothing fits, so the window takes the half of the
// screen without the focus: x = 960 for a focus at 500, and x = 0 for one at 1500.
TEST_P(FilledWindowPlace, KeepsClearOfTheMenuAndTheViewBeingDrawnOn) {
  const PlaceCase& c = GetParam();
  const QRect available(0, 0, 1920, 1080);
  const int menuBottom = 20;
  const QRect placed =
      TForm1::FilledWindowPlace(c.main, c.keepClear, menuBottom, c.focus, QSize(900, 680), available);
  EXPECT_EQ(placed, c.placed);
  EXPECT_TRUE(available.contains(placed));
  EXPECT_FALSE(placed.contains(c.focus));
  // Keeping the full size means that a free place was found, so nothing may overlap. A shrunk
  // window may cover the source view, but it has to start below the menu.
  if (placed.size() == QSize(900, 680))
    EXPECT_FALSE(placed.intersects(c.keepClear));  // menu and source view
  else
    EXPECT_GT(placed.top(), menuBottom);  // the source view fills the screen
}

// The menu reaches down to y = 20; the source view is in keepClear.
INSTANTIATE_TEST_SUITE_P(
    Window, FilledWindowPlace,
    ::testing::Values(
        PlaceCase{"Beside", {0, 0, 900, 600}, {0, 0, 440, 540}, {200, 300}, {900, 0, 900, 680}},
        PlaceCase{"Below", {100, 0, 1500, 380}, {100, 0, 440, 360}, {300, 200}, {100, 380, 900, 680}},
        PlaceCase{"OnTheLeft", {1000, 50, 920, 600}, {1000, 50, 440, 540}, {1200, 300}, {100, 50, 900, 680}},
        PlaceCase{"RightOfTheSourceView", {0, 0, 1920, 1080}, {0, 0, 700, 1080}, {300, 500}, {1020, 0, 900, 680}},
        PlaceCase{"HalfAwayFromTheHole", {0, 0, 1920, 1080}, {0, 0, 1905, 1070}, {500, 900}, {960, 21, 960, 1059}},
        PlaceCase{"HoleOnTheRight", {0, 0, 1920, 1080}, {0, 0, 1905, 1070}, {1500, 500}, {0, 21, 960, 1059}}),
    [](const auto& row) { return std::string(row.param.name); });

// ------------------------------------------------------------ the window

class PhotoWindowTest : public ::testing::Test {
 protected:
  // The recorder is set before the window is shown, so that no real dialog can open and block the
  // test.
  void SetUp() override {
    form.SetDialogs(dialogs);
    ws().tracePath.reset();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }

  fillfront::Workspace& ws() { return form.GetWorkspace(); }
  QRect Available() { return form.screen()->availableGeometry(); }
  // Finds the action by its object name and handles the pending events afterwards, so layout and
  // scroll ranges are up to date when it returns. The assertion leaves only this function; the
  // calling test goes on.
  void Trigger(const char* name) {
    auto* action = form.findChild<QAction*>(name);
    ASSERT_NE(action, nullptr) << name;
    action->trigger();
    QCoreApplication::processEvents();
  }
  std::string Save(const std::string& name, const Bitmap& b) {
    const std::string path = dir / name;
    fillfront::SavePictureAs(b, path);
    return path;
  }
  // Adds the path to the files that the recorder hands out as the user's choice, then triggers the
  // command that asks for one.
  void OpenBmp(const std::string& path) {
    dialogs.files.push_back(QString::fromStdString(path));
    Trigger("MiOpen");
  }
  // Red stays within 40 to 209, green within 50 to 199 and blue within 60 to 199. Pure red, black
  // and white therefore do not occur, and a red outline or border can be told from the picture.
  static Bitmap Texture(int w, int h) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        b.SetPixel(x, y, RGB(40 + (x * 7 + y) % 170, 50 + (y * 3) % 150, 60 + ((x / 9) ^ (y / 7)) % 140));
    return b;
  }
  // An 80 x 60 mask with a 20 x 10 hole at (20, 20), loaded ungrown.
  void LoadBlockMask() {
    Bitmap mask(80, 60, fillfront::kBlack);
    for (int y = 20; y < 30; ++y)
      for (int x = 20; x < 40; ++x) mask.SetPixel(x, y, fillfront::kWhite);
    // Assigned and not appended, so answers left over from an earlier step cannot be taken for
    // this one.
    dialogs.files = {QString::fromStdString(Save("mask.png", mask))};
    // The answer to the question by how much the mask is to be grown.
    dialogs.numbers = {0};
    Trigger("MiLoadMask");
  }
  QScrollBar* HBar() { return form.ui.FormScroller->horizontalScrollBar(); }
  QScrollBar* VBar() { return form.ui.FormScroller->verticalScrollBar(); }
  // Turns a point of the picture into one of the form. The view moves when the form is scrolled,
  // so the result holds only until the next scroll.
  QPoint AtView(int x, int y) { return form.ui.Image1->mapTo(&form, QPoint(x, y)); }

  // Runs the script in the batch tool; returns its workspace's session.
  std::unique_ptr<fillfront::batch::ScriptSession> RunBatch(const std::string& text,
                                                            std::ostringstream& out) {
    fillfront::batch::RunOptions options;
    auto session = std::make_unique<fillfront::batch::ScriptSession>(out, options);
    std::istringstream script(text);
    std::string line;
    // Lines that give no command, such as an empty one, are skipped.
    while (std::getline(script, line))
      if (auto command = fillfront::batch::ParseScriptLine(line)) session->Execute(*command);
    return session;
  }

  fillfront::testing::TempDir dir;
  RecordingDialogs dialogs;
  // Declared last and so destroyed first, while the recorder it was given still exists.
  TForm1 form;
};

TEST_F(PhotoWindowTest, APictureOnEitherSideOfTheScreensSize) {
  const QRect available = Available();
  // Makes sure that the 300 x 200 picture below is really the smaller case on this screen.
  ASSERT_GT(available.width(), 400);
  // Smaller: the window of the picture's size, where it was.
  const QPoint before = form.frameGeometry().topLeft();
  OpenBmp(Save("small.bmp", Texture(300, 200)));
  EXPECT_EQ(form.frameGeometry(), QRect(before, QSize(300, 200)));

  // Exactly the available area: that area, moved back onto the screen.
  OpenBmp(Save("equal.bmp", Texture(available.width(), available.height())));
  EXPECT_EQ(form.frameGeometry(), available);

  // Larger: held to the screen, with scroll bars over the whole picture.
  const int w = available.width() + 240, h = available.height() + 160;
  // The margins are larger than zero in both directions, so both scroll bars are needed.
  OpenBmp(Save("large.bmp", Texture(w, h)));
  EXPECT_EQ(form.frameGeometry(), available);
  // A picture larger than the screen is no failure and must not bring up a message.
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(form.ui.Image1->size(), QSize(w, h));
  EXPECT_TRUE(HBar()->isVisible());
  EXPECT_TRUE(VBar()->isVisible());
  const QRect extent = form.ui.ClientArea->childrenRect();
  // QRect::right() is the last column inside, one less than left + width, hence the + 1. With
  // contents 2160 wide and a viewport of 1900 the bar has to end at 260.
  EXPECT_EQ(HBar()->maximum(), extent.right() + 1 - form.ui.FormScroller->viewport()->width());
  EXPECT_EQ(VBar()->maximum(), extent.bottom() + 1 - form.ui.FormScroller->viewport()->height());
  // The scroll range was only compared with the extent of the contents; this makes sure that the
  // extent itself reaches the picture's far edge.
  EXPECT_GE(extent.right() + 1, form.ui.Image1->x() + w);
  EXPECT_GE(extent.bottom() + 1, form.ui.Image1->y() + h);
}

// Draws the same outline with the mouse in the window and with a stroke command in the batch tool.
// An error in adding the scroll offset would shift the window's hole against the other one.
TEST_F(PhotoWindowTest, AnOutlineDrawnInAScrolledViewIsTheStrokesHole) {
  const QRect available = Available();
  const int w = available.width() + 300, h = available.height() + 200;
  const std::string path = Save("large.bmp", Texture(w, h));
  OpenBmp(path);
  // Scrolled to the lower right, where the outline goes.
  HBar()->setValue(HBar()->maximum());
  VBar()->setValue(VBar()->maximum());
  QCoreApplication::processEvents();
  // Given in picture coordinates near the lower right corner; the last point repeats the first,
  // which closes the outline.
  const std::vector<QPoint> points = {{w - 150, h - 120}, {w - 40, h - 130}, {w - 30, h - 30},
                                      {w - 160, h - 40}, {w - 150, h - 120}};
  QWindow* window = form.windowHandle();
  // Sent to the native window and not to the view, so Qt itself finds the widget under the point,
  // as it does for a real mouse.
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, AtView(points[0].x(), points[0].y()));
  for (const QPoint& p : points) QTest::mouseMove(window, AtView(p.x(), p.y()));
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, AtView(points.back().x(), points.back().y()));
  Trigger("N1");
  // Stops here if no hole was made, since the optional is dereferenced below.
  ASSERT_TRUE(ws().removed);

  // Builds three script lines: open with the path, stroke with the points as x,y pairs, and
  // remove.
  std::string script = "open " + path + "\nstroke";
  for (const QPoint& p : points)
    script.append(" ").append(std::to_string(p.x())).append(",").append(std::to_string(p.y()));
  script += "\nremove\n";
  std::ostringstream out;
  const auto batch = RunBatch(script, out);
  ASSERT_TRUE(batch->workspace().removed);
  EXPECT_EQ(ws().removed->hole, batch->workspace().removed->hole);
  EXPECT_EQ(ws().removed->holeBox, batch->workspace().removed->holeBox);
  // Two empty holes would be equal as well, so the comparison above needs this to mean anything.
  EXPECT_FALSE(ws().removed->holeBox.Empty());
}

TEST_F(PhotoWindowTest, HoldingTheButtonNearTheEdgeScrollsOnAndDrawsOn) {
  const QRect available = Available();
  OpenBmp(Save("large.bmp", Texture(available.width() + 400, available.height() + 100)));
  // Starts from the left end, so the value read later is the distance scrolled.
  HBar()->setValue(0);
  VBar()->setValue(0);
  QCoreApplication::processEvents();
  QWidget* viewport = form.ui.FormScroller->viewport();
  const int y = 100;
  const QPoint start = form.ui.Image1->mapFrom(viewport, QPoint(viewport->width() / 2, 0)) + QPoint(0, y);
  // Five pixels inside the viewport's right edge, at the same height as the start, so the outline
  // is a level line.
  const QPoint nearEdge =
      form.ui.Image1->mapFrom(viewport, QPoint(viewport->width() - 5, 0)) + QPoint(0, y);
  QWindow* window = form.windowHandle();
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, AtView(start.x(), start.y()));
  QTest::mouseMove(window, AtView(nearEdge.x(), nearEdge.y()));
  // The mouse stays where it is while the event loop runs, so any scrolling in this time comes
  // from the window alone.
  QTest::qWait(400);
  // Read before the button is released, to compare with the value after it.
  const int scrolled = HBar()->value();
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, form.mapFromGlobal(QCursor::pos()));
  EXPECT_GT(scrolled, 0);
  // The outline runs on past where the mouse first stopped.
  const Bitmap& source = ws().Image1.GetCanvas().GetBitmap();
  // While the mouse rests, the picture moves on under it by the scrolled distance. If that is 60,
  // a pixel 30 to the right of the first stop must have been drawn over.
  EXPECT_EQ(source.Pixel(nearEdge.x() + scrolled / 2, nearEdge.y()), fillfront::kRed);
  // Let go, the view stays.
  QTest::qWait(100);
  EXPECT_EQ(HBar()->value(), scrolled);
}

// Runs the same work twice, through the menu commands and through a script, and compares the files
// byte by byte.
TEST_F(PhotoWindowTest, PhotographMaskFillAndSaveGiveTheBatchToolsFiles) {
  // A JPEG on its side (EXIF orientation 6) with a profile, and a mask of
  // its upright size with two holes, one at the edge.
  const Bitmap stored = Texture(90, 120);
  fillfront::PhotoMetadata metadata;
  metadata.icc = {1, 2, 3, 4};
  metadata.exif = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0};
  const std::string photo = dir / "photo.jpg";
  fillfront::SaveJpeg(stored, photo, 90, metadata);
  // The file is stored as 90 x 120 and turned when opened, so the mask has to be 120 x 90.
  Bitmap mask(120, 90, fillfront::kBlack);
  for (int y = 30; y < 50; ++y)
    for (int x = 40; x < 70; ++x) mask.SetPixel(x, y, fillfront::kWhite);
  for (int y = 70; y < 90; ++y)
    for (int x = 0; x < 12; ++x) mask.SetPixel(x, y, fillfront::kWhite);
  const std::string maskPath = Save("mask.png", mask);

  // Taken in this order: the photograph by MiOpenPhoto, the mask by MiLoadMask.
  dialogs.files = {QString::fromStdString(photo), QString::fromStdString(maskPath)};
  // Has to match "grow 3" in the script below, or the holes and with them all three pairs of files
  // would differ.
  dialogs.numbers = {3};
  Trigger("MiOpenPhoto");
  Trigger("MiLoadMask");
  Trigger("N6");
  const std::string windowPng = dir / "window.png", windowJpg = dir / "window.jpg",
                    windowMask = dir / "window-mask.png";
  // The order follows the commands below: the filled picture as PNG, again as JPEG, and then the
  // mask.
  dialogs.saveFiles = {QString::fromStdString(windowPng), QString::fromStdString(windowJpg),
                       QString::fromStdString(windowMask)};
  Trigger("MiSaveFilled");
  Trigger("MiSaveFilled");
  Trigger("MiSaveMask");
  // The only message is the one for the finished fill, so opening, loading the mask and saving
  // raised none.
  ASSERT_EQ(dialogs.Texts(), std::vector<QString>{QStringLiteral("填補完成")});
  EXPECT_EQ(dialogs.numberLabels, std::vector<QString>{QString::fromUtf8(TForm1::kGrowMaskQuestion)});
  EXPECT_EQ(ws().W(), 120);  // turned upright
  EXPECT_EQ(dialogs.saveDialogs.size(), 3u);
  // JPEG is not among the choices for a mask.
  EXPECT_EQ(dialogs.saveDialogs[2].filter, QStringLiteral("PNG 圖檔 (*.png);;BMP 點陣圖 (*.bmp)"));

  const std::string batchPng = dir / "batch.png", batchJpg = dir / "batch.jpg",
                    batchMask = dir / "batch-mask.png";
  std::ostringstream out;
  RunBatch("open-photo " + photo + "\nmask " + maskPath + " grow 3\nfill\nsave-filled " + batchPng +
               "\nsave-filled " + batchJpg + "\nsave-mask " + batchMask + "\n",
           out);
  EXPECT_EQ(out.str(), "填補完成\n");
  for (const auto& [w, b] : {std::pair{windowPng, batchPng}, std::pair{windowJpg, batchJpg},
                             std::pair{windowMask, batchMask}}) {
    const std::string bytes = fillfront::testing::ReadFile(b);
    // Guards against two missing or empty files counting as equal.
    ASSERT_GT(bytes.size(), 100u) << b;
    // Compared inside EXPECT_TRUE, so a difference does not print whole binary files.
    EXPECT_TRUE(fillfront::testing::ReadFile(w) == bytes) << w;
  }
  const fillfront::DecodedPicture back = fillfront::ReadPictureFile(windowJpg, 1u << 24);
  // The files being equal does not show that the profile was kept, as both could lack it, so the
  // window's JPEG is read back.
  EXPECT_EQ(back.metadata.icc, metadata.icc);
}

// Sets up a picture with a hole and its result first, so that there is something a failed command
// could damage.
TEST_F(PhotoWindowTest, BadFilesAreReportedAndChangeNothing) {
  OpenBmp(Save("picture.bmp", Texture(80, 60)));
  LoadBlockMask();
  ASSERT_TRUE(ws().removed);
  // Copies and not references, since they have to keep the state from before the failing commands.
  const Bitmap source = ws().Image1.GetCanvas().GetBitmap();
  const Bitmap result = ws().Image2.GetCanvas().GetBitmap();
  const std::vector<std::uint8_t> hole = ws().removed->hole;

  const std::string notAPicture = dir / "notes.jpg";
  fillfront::SaveBytes("not a picture", 13, notAPicture);
  // Only one pixel wider than the picture, so the size has to match exactly.
  const std::string otherSize = Save("other.png", Bitmap(81, 60));
  struct Bad {
    const char* action;
    std::string file;
    const char* says;
  };
  for (const Bad& bad : {Bad{"MiOpenPhoto", notAPicture, "is not a PNG, JPEG, WebP or BMP picture"},
                         Bad{"MiOpenPhoto", dir / "missing.png", "missing.png"},
                         Bad{"MiLoadMask", otherSize, "is 81 x 60 pixels, the picture 80 x 60"},
                         Bad{"MiLoadMask", notAPicture, "is not a PNG, JPEG, WebP or BMP picture"}}) {
    dialogs.boxes.clear();
    dialogs.files = {QString::fromStdString(bad.file)};
    // Filled anew for each round, as a command that fails early may leave the answer unused.
    dialogs.numbers = {2};
    Trigger(bad.action);
    ASSERT_EQ(dialogs.boxes.size(), 1u) << bad.file;
    EXPECT_EQ(dialogs.boxes[0].icon, Dialogs::Icon::Stop);
    // Only a part is compared, because the full message also holds other text, such as a path that
    // differs from run to run.
    EXPECT_TRUE(dialogs.boxes[0].text.contains(QString::fromUtf8(bad.says))) << dialogs.boxes[0].text.toStdString();
    EXPECT_EQ(ws().Image1.GetCanvas().GetBitmap(), source);
    EXPECT_EQ(ws().Image2.GetCanvas().GetBitmap(), result);
    EXPECT_EQ(ws().removed->hole, hole);
  }
  // A mask chosen, then the question cancelled: nothing happens.
  dialogs.boxes.clear();
  dialogs.files = {QString::fromStdString(otherSize)};
  // No value stands for a cancelled question. The mask chosen has the wrong size, so going on in
  // spite of it would bring up a box.
  dialogs.numbers = {std::nullopt};
  Trigger("MiLoadMask");
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(ws().removed->hole, hole);
}

// The border is drawn only on the widget. If it went into the source bitmap, it would become part
// of the picture that is filled and saved.
TEST_F(PhotoWindowTest, AMasksHoleShowsOverTheSourceViewUntilFilled) {
  const Bitmap picture = Texture(80, 60);
  OpenBmp(Save("picture.bmp", picture));
  LoadBlockMask();
  // Grabs the view anew at each call, so it shows the state after the latest command.
  const auto shownAt = [&](int x, int y) { return form.ui.Image1->grab().toImage().pixelColor(x, y); };
  // The hole spans x = 20 to 39 and y = 20 to 29, so (20, 25) lies in its leftmost column, (30,
  // 25) well inside and (10, 10) outside it.
  EXPECT_EQ(shownAt(20, 25), QColor(255, 0, 0));  // the border
  EXPECT_NE(shownAt(30, 25), QColor(255, 0, 0));  // inside: the picture
  EXPECT_NE(shownAt(10, 10), QColor(255, 0, 0));
  EXPECT_EQ(ws().Image1.GetCanvas().GetBitmap(), picture);  // only shown
  Trigger("N6");
  // After the fill the same point must have lost its border.
  EXPECT_NE(shownAt(20, 25), QColor(255, 0, 0));
}

TEST_F(PhotoWindowTest, WithoutAHoleThereIsNoMaskToSave) {
  Trigger("MiSaveMask");
  EXPECT_EQ(dialogs.Texts(), std::vector<QString>{QString::fromUtf8(TForm1::kNoMaskMessage)});
  // The check for a hole comes before the question for a file name, so the user is not asked in
  // vain.
  EXPECT_TRUE(dialogs.saveDialogs.empty());
}

}  // namespace
