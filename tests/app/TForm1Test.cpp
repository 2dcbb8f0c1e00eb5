#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "AppTitle.h"
#include "ExceptionReport.h"
#include "FontSubstitutes.h"
#include "QtPrinters.h"
#include "RecordingDialogs.h"
#include "TForm1.h"
#include "analysis/FillFront.h"
#include "batch/ScriptRunner.h"
#include "fill/FillCommand.h"
#include "marking/RegionRemoval.h"
#include "platform/Exceptions.h"
#include "platform/ImageWriters.h"
#include "platform/NumText.h"
#include "platform/PictureFiles.h"
#include "support/AsciiPicture.h"
#include "support/TempDir.h"

namespace {

using fillfront::Bitmap;
using fillfront::kRed;
using fillfront::kWhite;
using fillfront::RGB;
using fillfront::TColor;

const char* const kWhiteTraceLine = ")_b = 142.478876  ,  -0.003354  ,  0.006357  ";


QColor ColorOf(TColor c) {
  return QColor(fillfront::RedOf(c), fillfront::GreenOf(c), fillfront::BlueOf(c));
}

// A picture without pure red or pure white, different at every pixel.
Bitmap Gradient(int w, int h) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, RGB(10 + 5 * x, 5 + 7 * y, 100 + x + y));
  return b;
}

// A picture with some texture, and without pure red or pure white.
Bitmap Texture(int w, int h) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, RGB(40 + (7 * x + 3 * y) % 150, 30 + (x * y) % 170,
                           60 + 90 * ((x / 8 + y / 8) % 2) + (x ^ y) % 40));
  return b;
}

// The pixels of the hole that a fill has filled so far: in a picture
// without pure red or white, those that are neither any longer.
std::size_t FilledPixels(const Bitmap& result, const fillfront::Hole& hole) {
  std::size_t filled = 0;
  for (int y = 0; y < hole.height; ++y)
    for (int x = 0; x < hole.width; ++x) {
      const TColor c = result.Pixel(x, y);
      filled += hole.mask[static_cast<std::size_t>(y) * hole.width + x] && c != kWhite && c != kRed;
    }
  return filled;
}

std::vector<TColor> HolePixels(const Bitmap& result, const fillfront::Hole& hole) {
  std::vector<TColor> pixels;
  for (int y = 0; y < hole.height; ++y)
    for (int x = 0; x < hole.width; ++x)
      if (hole.mask[static_cast<std::size_t>(y) * hole.width + x]) pixels.push_back(result.Pixel(x, y));
  return pixels;
}

std::size_t HoleSize(const fillfront::Hole& hole) {
  return static_cast<std::size_t>(std::count(hole.mask.begin(), hole.mask.end(), 1));
}

// For every paint event of the widget it watches: how much of the hole was
// filled when it came, and the rectangle it painted.
class FillPaintWatcher : public QObject {
 public:
  struct Paint {
    std::size_t filled;
    QRect rect;
    std::vector<TColor> hole;  // the hole's pixels as the view held them
  };
  FillPaintWatcher(const Bitmap& result, const fillfront::Hole& hole)
      : result_(result), hole_(hole) {}

  std::vector<Paint> paints;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      paints.push_back({FilledPixels(result_, hole_), static_cast<QPaintEvent*>(event)->rect(),
                        HolePixels(result_, hole_)});
    return QObject::eventFilter(watched, event);
  }

 private:
  const Bitmap& result_;
  const fillfront::Hole& hole_;
};

// Passes the boxes on, noting how many paints the watcher had seen when the
// last one came.
class PaintsAtBox final : public Dialogs {
 public:
  PaintsAtBox(Dialogs& dialogs, const FillPaintWatcher& watcher)
      : dialogs_(dialogs), watcher_(watcher) {}
  std::size_t paints = 0;

  void ShowBox(QWidget* parent, const QString& caption, const QString& text, Icon icon) override {
    paints = watcher_.paints.size();
    dialogs_.ShowBox(parent, caption, text, icon);
  }
  std::optional<QString> ChooseOpenFile(QWidget* parent, const QString& filter) override {
    return dialogs_.ChooseOpenFile(parent, filter);
  }
  std::optional<QString> ChooseSaveFile(QWidget* parent, const QString& filter,
                                        const QString& suggestedName) override {
    return dialogs_.ChooseSaveFile(parent, filter, suggestedName);
  }
  std::optional<int> AskNumber(QWidget* parent, const QString& caption, const QString& label,
                               int value, int min, int max) override {
    return dialogs_.AskNumber(parent, caption, label, value, min, max);
  }

 private:
  Dialogs& dialogs_;
  const FillPaintWatcher& watcher_;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.SetDialogs(dialogs);
    ws().tracePath = dir / "cp.txt";
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }

  fillfront::Workspace& ws() { return form.GetWorkspace(); }

  QString Text(const char* name) {
    if (auto* edit = form.findChild<QLineEdit*>(name)) return edit->text();
    if (auto* label = form.findChild<QLabel*>(name)) return label->text();
    ADD_FAILURE() << "no edit box or label " << name;
    return {};
  }
  QStringList Readouts() {
    return {Text("Label8"), Text("Edit1"), Text("Edit2"),
            Text("Edit3"),  Text("Edit4"), Text("Edit5")};
  }

  void Trigger(const char* actionName) {
    auto* action = form.findChild<QAction*>(actionName);
    ASSERT_NE(action, nullptr) << actionName;
    action->trigger();
  }
  // An empty name cancels the dialog.
  void Open(const QString& file) {
    dialogs.files.push_back(file);
    Trigger("MiOpen");
  }
  QString SaveBitmap(const std::string& name, const Bitmap& b) {
    const std::string path = dir / name;
    fillfront::SaveBmp24(b, path);
    return QString::fromStdString(path);
  }
  std::vector<std::string> Trace() {
    return fillfront::testing::TraceLines(fillfront::testing::ReadFile(dir / "cp.txt"));
  }

  // As the user would after a small picture shrank the window: make it big
  // enough to show the views again.
  void EnlargeWindow() {
    form.resize(832, 559);
    QCoreApplication::processEvents();
  }

  // Mouse input as the window system delivers it, at pixel (x, y) of the
  // source view.
  QWindow* Window() { return form.windowHandle(); }
  QPoint AtView(int x, int y) { return form.ui.Image1->mapTo(&form, QPoint(x, y)); }
  void Press(Qt::MouseButton button, int x, int y) {
    QTest::mousePress(Window(), button, Qt::NoModifier, AtView(x, y));
  }
  void Release(Qt::MouseButton button, int x, int y) {
    QTest::mouseRelease(Window(), button, Qt::NoModifier, AtView(x, y));
  }
  void MoveTo(int x, int y) { QTest::mouseMove(Window(), AtView(x, y)); }
  // An outline drawn with the left button held through the points.
  void DrawOutline(const std::vector<QPoint>& points) {
    Press(Qt::LeftButton, points.front().x(), points.front().y());
    for (const QPoint& p : points) MoveTo(p.x(), p.y());
    Release(Qt::LeftButton, points.back().x(), points.back().y());
  }

  // The large hole: a picture of 300 x 500 and, removed from it, a
  // rectangle of about half of the result view.  Filling it takes a while.
  const std::vector<QPoint> largeOutline = {{25, 60}, {275, 60}, {275, 430}, {25, 430}, {25, 60}};
  void RemoveLargeHole() {
    Open(SaveBitmap("large.bmp", Texture(300, 500)));
    form.resize(1000, 700);  // both views whole
    QCoreApplication::processEvents();
    DrawOutline(largeOutline);
    Trigger("N1");
    QCoreApplication::processEvents();  // shows the removal
    ASSERT_TRUE(dialogs.boxes.empty());
  }

  TColor Source(int x, int y) { return ws().Image1.GetCanvas().Pixel(x, y); }
  TColor Result(int x, int y) { return ws().Image2.GetCanvas().Pixel(x, y); }
  // What a view widget shows on the screen.
  QImage Shown(QWidget* view) { return view->grab().toImage(); }

  fillfront::testing::TempDir dir;
  RecordingDialogs dialogs;
  TForm1 form;
};

// ------------------------------------------------------------ start-up

TEST_F(WindowTest, StartsWithTheLayoutTextsAndEmptyViews) {
  EXPECT_EQ(Readouts(), (QStringList{"Label8", "Edit1", "Edit2", "Edit3", "Edit4", "Edit5"}));
  EXPECT_FALSE(ws().Image1.HasPicture());
  EXPECT_FALSE(ws().Image2.HasPicture());
  // Nothing is painted: the window's colour shows through.
  const QColor background = form.ui.ClientArea->palette().color(QPalette::Window);
  for (QWidget* view :
       {static_cast<QWidget*>(form.ui.Image1), static_cast<QWidget*>(form.ui.Image2)}) {
    const QImage shown = Shown(view);
    ASSERT_EQ(shown.size(), QSize(342, 512));
    for (const QPoint p : {QPoint(0, 0), QPoint(170, 256), QPoint(341, 511)})
      EXPECT_EQ(shown.pixelColor(p), background) << view->objectName().toStdString();
  }
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(WindowTest, HasItsCaptionAndOuterGeometry) {
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Form1"));
  EXPECT_EQ(form.objectName(), QStringLiteral("Form1"));
  EXPECT_EQ(form.frameGeometry(), QRect(138, 129, 832, 559));
}

TEST_F(WindowTest, MenuBarHoldsTheCommandsInOrder) {
  const QList<QAction*> bar = form.menuBar()->actions();
  QStringList captions;
  for (QAction* a : bar) captions << a->text();
  EXPECT_EQ(captions, (QStringList{"檔案", "刮除", "運算邊際", "填補", "清除畫布", "關閉"}));
  ASSERT_EQ(bar.size(), 6);

  QMenu* file = bar[0]->menu();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->objectName(), QStringLiteral("N4"));
  QStringList fileCommands;
  for (QAction* a : file->actions()) fileCommands << a->objectName() + QChar(u' ') + a->text();
  EXPECT_EQ(fileCommands,
            (QStringList{"MiOpen 開啟檔案(&O)", "MiOpenPhoto 開啟相片…", " ", "MiLoadMask 載入遮罩…",
                         "MiSaveMask 儲存遮罩…", " ", "MiSaveFilled 另存填補結果…",
                         "MiShowFilled 顯示填補結果"}));

  // The other commands run straight from the menu bar.
  const char* const names[] = {"N1", "N2", "N6", "N5", "N3"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(bar[i + 1]->objectName(), QString::fromLatin1(names[i]));
    EXPECT_EQ(bar[i + 1]->menu(), nullptr) << names[i];
  }
}

TEST_F(WindowTest, NoCommandIsEverDisabledOrGivenAShortcut) {
  // The commands are the named actions; the menu bar also holds the
  // action that opens "檔案".
  QList<QAction*> commands;
  for (QAction* a : form.findChildren<QAction*>())
    if (!a->objectName().isEmpty()) commands << a;
  QStringList names;
  for (QAction* a : commands) names << a->objectName();
  names.sort();
  EXPECT_EQ(names, (QStringList{"MiLoadMask", "MiOpen", "MiOpenPhoto", "MiSaveFilled", "MiSaveMask",
                                 "MiShowFilled", "N1", "N2", "N3", "N5", "N6"}));

  const auto check = [&](const char* when) {
    for (QAction* a : commands + form.menuBar()->actions()) {
      const std::string name = a->text().toStdString();
      EXPECT_TRUE(a->isEnabled()) << name << " " << when;
      EXPECT_TRUE(a->isVisible()) << name << " " << when;
      EXPECT_TRUE(a->shortcut().isEmpty()) << name;
      EXPECT_FALSE(a->isCheckable()) << name;
    }
  };
  check("at start");
  // Every command, in an order that finds no data ready.
  Trigger("N2");
  Trigger("N6");
  Trigger("N1");
  Trigger("N5");
  Trigger("MiSaveFilled");
  Trigger("MiShowFilled");
  Open({});
  check("after every command ran");
  // And after a fill that filled something.
  Open(SaveBitmap("for-fill.bmp", Gradient(30, 30)));
  EnlargeWindow();
  Press(Qt::LeftButton, 5, 5);
  for (const QPoint p : {QPoint(15, 5), QPoint(15, 15), QPoint(5, 15), QPoint(5, 5)})
    MoveTo(p.x(), p.y());
  Release(Qt::LeftButton, 5, 5);
  Trigger("N1");
  Trigger("N6");
  ASSERT_EQ(dialogs.Texts().back(), QStringLiteral("填補完成"));
  check("after a fill");
}

struct ControlCase {
  const char* name;
  QRect geometry;  // a label's size is its caption's, so only its place is given
};

TEST_F(WindowTest, ControlsSitWhereTheFormPutsThem) {
  const ControlCase controls[] = {
      {"Image1", {96, 32, 342, 512}}, {"Image2", {576, 32, 342, 512}}, {"Edit1", {24, 8, 49, 21}},
      {"Edit2", {96, 8, 49, 21}},     {"Edit3", {168, 8, 49, 21}},     {"Edit4", {280, 8, 56, 21}},
      {"Edit5", {392, 8, 56, 21}},    {"Label1", {8, 8, 0, 0}},        {"Label2", {80, 8, 0, 0}},
      {"Label3", {152, 8, 0, 0}},     {"Label4", {96, 552, 0, 0}},     {"Label5", {152, 584, 0, 0}},
      {"Label6", {224, 8, 0, 0}},     {"Label7", {344, 8, 0, 0}},      {"Label8", {456, 8, 0, 0}},
  };
  for (const ControlCase& c : controls) {
    auto* w = form.findChild<QWidget*>(c.name);
    ASSERT_NE(w, nullptr) << c.name;
    EXPECT_EQ(w->parentWidget(), form.ui.ClientArea) << c.name;
    EXPECT_EQ(w->pos(), c.geometry.topLeft()) << c.name;
    if (auto* label = qobject_cast<QLabel*>(w))
      EXPECT_EQ(label->size(), label->sizeHint()) << c.name;
    else
      EXPECT_EQ(w->size(), c.geometry.size()) << c.name;
  }
}

TEST_F(WindowTest, ControlsCarryTheirFontsAndColours) {
  const QColor red(255, 0, 0), green(0, 128, 0), navy(0, 0, 128);
  const QColor text = form.palette().color(QPalette::WindowText);
  const struct {
    const char* name;
    const char* family;
    int points;
    bool bold;
    QColor colour;
  } controls[] = {
      {"Label1", "新細明體", 14, true, red},        {"Label2", "新細明體", 14, true, green},
      {"Label3", "新細明體", 14, true, navy},       {"Label4", "新細明體", 12, false, text},
      {"Label5", "新細明體", 12, false, text},      {"Label6", "MS Sans Serif", 12, false, navy},
      {"Label7", "MS Sans Serif", 12, false, navy}, {"Label8", "新細明體", 12, false, text},
      {"Edit1", "MS Sans Serif", 8, false, {}},     {"Edit5", "MS Sans Serif", 8, false, {}},
  };
  std::map<QString, QString> standIns;
  for (const FontSubstitute& s : ChooseFontSubstitutes(QFontDatabase::families()))
    standIns[s.family] = s.substitute;

  EXPECT_EQ(form.font().family(), QStringLiteral("MS Sans Serif"));
  EXPECT_EQ(form.font().pointSize(), 8);
  for (const auto& c : controls) {
    auto* w = form.findChild<QWidget*>(c.name);
    ASSERT_NE(w, nullptr) << c.name;
    const QString family = QString::fromUtf8(c.family);
    EXPECT_EQ(w->font().family(), family) << c.name;  // the name is kept
    EXPECT_EQ(w->font().pointSize(), c.points) << c.name;
    EXPECT_EQ(w->font().bold(), c.bold) << c.name;
    if (standIns.count(family)) {  // and the face shown is the stand-in
      EXPECT_EQ(QFontInfo(w->font()).family(), standIns[family]) << c.name;
    }
    if (c.colour.isValid()) {
      EXPECT_EQ(w->palette().color(QPalette::WindowText), c.colour) << c.name;
    }
  }
  EXPECT_EQ(Text("Label4"), QStringLiteral("原始影像"));
  EXPECT_EQ(Text("Label5"), QStringLiteral("再原始影像上面圈選一個將要填補的部份"));
  EXPECT_EQ(Text("Label6"), QStringLiteral("Height"));
  EXPECT_EQ(Text("Label7"), QStringLiteral("Width"));
}

TEST_F(WindowTest, ScrollBarsCoverEveryControl) {
  // At the stored size the right of Image2 and the labels below the views
  // lie beyond the client area.
  QScrollArea* scroller = form.ui.FormScroller;
  const QLabel* label5 = form.ui.Label5;
  EXPECT_EQ(form.ui.ClientArea->size(), QSize(918, label5->y() + label5->height()));
  EXPECT_TRUE(scroller->horizontalScrollBar()->isVisible());
  EXPECT_TRUE(scroller->verticalScrollBar()->isVisible());
  EXPECT_EQ(scroller->horizontalScrollBar()->maximum(), 918 - scroller->viewport()->width());

  // A picture larger than the layout makes the area grow with Image1.
  Open(SaveBitmap("big.bmp", Bitmap(700, 650, RGB(1, 2, 3))));
  ASSERT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(form.ui.Image1->size(), QSize(700, 650));
  EXPECT_EQ(form.ui.ClientArea->size(), QSize(576 + 342, 32 + 650));  // Image2 is still wider
  EXPECT_EQ(form.frameGeometry().size(), QSize(700, 650));
  EXPECT_TRUE(scroller->horizontalScrollBar()->isVisible());
  EXPECT_TRUE(scroller->verticalScrollBar()->isVisible());
  EXPECT_EQ(scroller->verticalScrollBar()->maximum(), 32 + 650 - scroller->viewport()->height());
}

TEST_F(WindowTest, FocusStartsInTheFirstEditBox) {
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  EXPECT_EQ(QApplication::focusWidget(), form.ui.Edit1);
}

// ------------------------------------------------------------ opening

TEST_F(WindowTest, OpeningAThreeByTwoBitmap) {
  const Bitmap b = fillfront::testing::ThreeByTwo();
  Open(SaveBitmap("small.bmp", b));

  EXPECT_TRUE(dialogs.boxes.empty());
  ASSERT_EQ(dialogs.filters.size(), 1u);
  EXPECT_EQ(dialogs.filters[0], QStringLiteral("Bitmap[*.bmp] (*.bmp)"));
  EXPECT_EQ(Text("Edit4"), QStringLiteral("2"));
  EXPECT_EQ(Text("Edit5"), QStringLiteral("3"));
  const auto lines = Trace();
  ASSERT_EQ(lines.size(), 6u);
  const char* const order[] = {" (0 , 0)_b = 0.000000  ,  0.000000  ,  0.000000  ",
                               " (1 , 0)_b = ",
                               " (2 , 0)_b = ",
                               " (0 , 1)_b = ",
                               " (1 , 1)_b = ",
                               " (2 , 1)_b = "};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(lines[i].rfind(order[i], 0), 0u) << lines[i];

  // The view takes the picture's size and shows it one to one, in its own
  // colours (the fourth byte of each value, 0, is not transparency).
  EXPECT_EQ(form.ui.Image1->size(), QSize(3, 2));
  const QImage shown = Shown(form.ui.Image1);
  ASSERT_EQ(shown.size(), QSize(3, 2));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(shown.pixelColor(x, y), ColorOf(b.Pixel(x, y))) << x << "," << y;
}

TEST_F(WindowTest, CancellingTheFirstOpenProcessesTheBlankView) {
  Open({});
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(form.frameGeometry().size(), QSize(342, 512));
  EXPECT_EQ(Text("Edit4"), QStringLiteral("512"));
  EXPECT_EQ(Text("Edit5"), QStringLiteral("342"));
  const auto lines = Trace();
  ASSERT_EQ(lines.size(), 175104u);
  EXPECT_EQ(lines.front(), std::string(" (0 , 0") + kWhiteTraceLine);
  EXPECT_EQ(lines.back(), std::string(" (341 , 511") + kWhiteTraceLine);
  // The canvas use gave the view its white bitmap, which it now shows.
  EXPECT_EQ(Shown(form.ui.Image1).pixelColor(100, 100), QColor(Qt::white));
}

TEST_F(WindowTest, AFileThatIsNotABitmapIsReportedAndChangesNothing) {
  const Bitmap b = Gradient(3, 2);
  Open(SaveBitmap("good.bmp", b));
  ASSERT_TRUE(dialogs.boxes.empty());
  const QStringList readouts = Readouts();
  const QString junk = QString::fromStdString(dir / "junk.bmp");
  fillfront::testing::WriteFile(junk.toStdString(), "this is no bitmap");
  std::string loaderMessage;
  try {
    fillfront::LoadPictureFromFile(junk.toStdString(), UINT64_MAX);
  } catch (const fillfront::Exception& e) {
    loaderMessage = e.Message();
  }
  ASSERT_FALSE(loaderMessage.empty());

  Open(junk);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].caption, ApplicationTitle());
  EXPECT_EQ(dialogs.boxes[0].text, ExceptionReportText(QString::fromStdString(loaderMessage)));
  EXPECT_EQ(dialogs.boxes[0].icon, Dialogs::Icon::Stop);
  EXPECT_EQ(dialogs.boxes[0].parent, &form);

  EXPECT_EQ(Readouts(), readouts);
  EXPECT_EQ(form.ui.Image1->size(), QSize(3, 2));
  EXPECT_EQ(ws().Image1.GetPicture()->pixels, b);
  ASSERT_TRUE(ws().grid);
  EXPECT_EQ(ws().grid->Width(), 3);
  EXPECT_TRUE(Trace().empty());  // emptied before the dialog, nothing written
}

TEST_F(WindowTest, ATraceFileThatCannotBeCreatedIsNamedInOneMessage) {
  const std::string path = (dir.path() / "no such folder" / "cp.txt").string();
  ws().tracePath = path;
  Open({});
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_TRUE(dialogs.boxes[0].text.contains(QString::fromStdString(path)))
      << dialogs.boxes[0].text.toStdString();
  EXPECT_EQ(dialogs.boxes[0].caption, ApplicationTitle());
  EXPECT_EQ(dialogs.boxes[0].icon, Dialogs::Icon::None);
  // The pixels are converted all the same.
  EXPECT_EQ(Text("Edit4"), QStringLiteral("512"));
  ASSERT_TRUE(ws().grid);
  EXPECT_EQ(ws().grid->Width(), 342);
}

TEST_F(WindowTest, AFailingCommandIsReportedAndTheWindowGoesOn) {
  // An icon is shown, but its pixels cannot be read or drawn.
  fillfront::Picture icon;
  icon.kind = fillfront::PictureKind::Icon;
  icon.pixels = Bitmap(8, 8, RGB(0, 0, 255));
  ws().Image1.SetPicture(icon);

  MoveTo(2, 1);  // the readout shows the position before the read fails
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text,
            QStringLiteral("Can only modify an image if it contains a bitmap."));
  EXPECT_EQ(dialogs.boxes[0].caption, ApplicationTitle());
  EXPECT_EQ(dialogs.boxes[0].icon, Dialogs::Icon::Stop);
  EXPECT_EQ(Text("Label8"), QStringLiteral("2,1"));
  EXPECT_EQ(Text("Edit1"), QStringLiteral("Edit1"));
  EXPECT_EQ(form.ui.Image1->size(), QSize(8, 8));  // the icon is shown at its size

  Trigger("N5");  // clearing fails the same way
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[1].text, dialogs.boxes[0].text);
  EXPECT_TRUE(form.isVisible());

  // Every command still works.
  Open(SaveBitmap("after.bmp", Gradient(5, 4)));
  EnlargeWindow();
  Press(Qt::LeftButton, 0, 0);
  MoveTo(3, 0);
  Release(Qt::LeftButton, 3, 0);
  EXPECT_EQ(Source(2, 0), kRed);
  EXPECT_EQ(Text("Edit4"), QStringLiteral("4"));
  EXPECT_EQ(dialogs.boxes.size(), 2u);
}

// ------------------------------------------------------------ drawing

TEST_F(WindowTest, DrawingWithTheLeftButtonPaintsRedSegments) {
  Press(Qt::LeftButton, 10, 10);
  MoveTo(20, 10);
  MoveTo(20, 20);
  Release(Qt::LeftButton, 20, 20);

  std::set<std::pair<int, int>> red;
  for (int x = 10; x <= 19; ++x) red.insert({x, 10});
  for (int y = 10; y <= 19; ++y) red.insert({20, y});
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x)
      EXPECT_EQ(Source(x, y) == kRed, red.count({x, y}) == 1) << x << "," << y;
  EXPECT_EQ(Source(20, 20), kWhite);  // the end of the stroke is not painted yet

  // The readout shows the end point, which the line has not painted.
  EXPECT_EQ(Readouts().mid(0, 4), (QStringList{"20,20", "255", "255", "255"}));
  // And the view shows the line.
  const QImage shown = Shown(form.ui.Image1);
  EXPECT_EQ(shown.pixelColor(15, 10), QColor(255, 0, 0));
  EXPECT_EQ(shown.pixelColor(20, 15), QColor(255, 0, 0));
  EXPECT_EQ(shown.pixelColor(15, 15), QColor(255, 255, 255));
}

TEST_F(WindowTest, OtherButtonsMoveThePenButDrawNothing) {
  for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
    Press(button, 30, 30);
    EXPECT_EQ(ws().Image1.GetCanvas().PenPos(), (fillfront::Point{30, 30}));
    MoveTo(40, 30);
    MoveTo(40, 40);
    Release(button, 40, 40);
    EXPECT_EQ(ws().Image1.GetCanvas().PenPos(), (fillfront::Point{30, 30}));
    for (int x = 0; x < 50; ++x)
      for (int y = 0; y < 50; ++y) ASSERT_NE(Source(x, y), kRed) << x << "," << y;
    EXPECT_EQ(Text("Label8"), QStringLiteral("40,40"));
  }
}

TEST_F(WindowTest, MovingWithoutAButtonUpdatesTheReadout) {
  Bitmap b = Gradient(5, 4);
  b.SetPixel(2, 1, RGB(12, 34, 56));
  b.SetPixel(4, 3, kRed);
  Open(SaveBitmap("readout.bmp", b));
  EnlargeWindow();
  const struct {
    int x, y;
    QStringList readout;
  } moves[] = {
      {2, 1, {"2,1", "12", "34", "56"}},
      {0, 0, {"0,0", "10", "5", "100"}},
      {4, 3, {"4,3", "255", "0", "0"}},
  };
  for (const auto& m : moves) {
    MoveTo(m.x, m.y);
    EXPECT_EQ(Readouts().mid(0, 4), m.readout);
  }
  EXPECT_EQ(ws().Image1.GetPicture()->pixels, b);  // nothing drawn
  EXPECT_EQ(Text("Edit4"), QStringLiteral("4"));   // the sizes stay
  EXPECT_EQ(Text("Edit5"), QStringLiteral("5"));
}

TEST_F(WindowTest, ReadoutOutsideThePictureWhileTheButtonIsHeld) {
  Press(Qt::LeftButton, 5, 5);
  // The view keeps the mouse while the button is held: a move over the
  // window left of the view still reaches it, with a negative x.
  MoveTo(-50, 5);
  EXPECT_EQ(Readouts().mid(0, 4), (QStringList{"-50,5", "255", "255", "255"}));
  for (int x = 0; x <= 5; ++x) EXPECT_EQ(Source(x, 5), kRed) << x;  // clipped

  // Past the bottom right, as the window system sends it while held.
  const QPointF beyond(400, 600);
  QMouseEvent move(QEvent::MouseMove, beyond, form.ui.Image1->mapToGlobal(beyond), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form.ui.Image1, &move);
  EXPECT_EQ(Readouts().mid(0, 4), (QStringList{"400,600", "255", "255", "255"}));
  Release(Qt::LeftButton, -50, 5);
  EXPECT_TRUE(dialogs.boxes.empty());
}

// ------------------------------------------------------------ clearing

TEST_F(WindowTest, ClearingBeforeAnyOpenGivesTwoWhiteViews) {
  Trigger("N5");
  for (const fillfront::ImageView* view : {&ws().Image1, &ws().Image2}) {
    ASSERT_TRUE(view->HasPicture());
    EXPECT_EQ(view->GetPicture()->pixels, Bitmap(342, 512));
  }
  EXPECT_EQ(Shown(form.ui.Image2).pixelColor(341, 511), QColor(Qt::white));
  EXPECT_EQ(Readouts(), (QStringList{"Label8", "Edit1", "Edit2", "Edit3", "Edit4", "Edit5"}));
}

TEST_F(WindowTest, ClearingAfterAnOpenWhitensTheWorkingAreaOfBothViews) {
  const TColor first = RGB(10, 20, 30);
  Open(SaveBitmap("first.bmp", Bitmap(6, 5, first)));
  Trigger("N1");  // no outline: the result is a copy
  Open(SaveBitmap("second.bmp", Bitmap(4, 3, RGB(40, 50, 60))));
  Trigger("N5");
  EXPECT_EQ(ws().Image1.GetPicture()->pixels, Bitmap(4, 3));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool cleared = x < 4 && y < 3;
      const bool copied = x < 6 && y < 5;
      EXPECT_EQ(Result(x, y), cleared ? kWhite : copied ? first : kWhite) << x << "," << y;
    }
  EXPECT_EQ(Shown(form.ui.Image2).pixelColor(5, 4), ColorOf(first));
  EXPECT_EQ(Shown(form.ui.Image2).pixelColor(3, 2), QColor(Qt::white));
}

// ------------------------------------------------------------ closing

TEST_F(WindowTest, TheCloseCommandClosesAtOnce) {
  Trigger("N3");
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(WindowTest, TheCloseBoxClosesWithoutAQuestion) {
  // What the window system sends for the close box and Alt+F4.
  EXPECT_TRUE(Window()->close());
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(WindowTest, TypingIntoAnEditBoxChangesNothing) {
  QTest::keyClicks(form.ui.Edit4, "99");
  Open({});
  EXPECT_EQ(Text("Edit4"), QStringLiteral("512"));
  EXPECT_EQ(Text("Edit5"), QStringLiteral("342"));
}

// ------------------------------------------------------------ filling

TEST_F(WindowTest, TheFillSaysWhyWhenItCannotFillAndOpenAndClearForgetTheHole) {
  const auto lastBox = [&] {
    EXPECT_FALSE(dialogs.boxes.empty());
    return dialogs.boxes.empty() ? RecordingDialogs::Box{} : dialogs.boxes.back();
  };
  // No picture yet.
  Trigger("N6");
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(lastBox().text, QStringLiteral("請先開啟影像檔案"));
  EXPECT_EQ(lastBox().caption, ApplicationTitle());
  EXPECT_EQ(lastBox().icon, Dialogs::Icon::None);
  EXPECT_EQ(lastBox().parent, &form);
  EXPECT_FALSE(ws().Image1.HasPicture());
  EXPECT_FALSE(ws().Image2.HasPicture());

  // A picture, but nothing removed.
  const QString file = SaveBitmap("photo.bmp", Gradient(40, 30));
  Open(file);
  EnlargeWindow();
  Trigger("N6");
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(lastBox().text, QString::fromUtf8(fillfront::kNothingRemovedMessage));

  // Outlined and removed: filled.
  const std::vector<QPoint> outline = {{5, 5}, {30, 5}, {30, 20}, {5, 20}, {5, 5}};
  DrawOutline(outline);
  Trigger("N1");
  std::optional<fillfront::Hole> hole = fillfront::HoleOf(ws());
  ASSERT_TRUE(hole);
  ASSERT_EQ(HoleSize(*hole), 26u * 16u);
  Trigger("N6");
  ASSERT_EQ(dialogs.boxes.size(), 3u);
  EXPECT_EQ(lastBox().text, QStringLiteral("填補完成"));
  EXPECT_EQ(lastBox().icon, Dialogs::Icon::None);
  const Bitmap filled = ws().Image2.GetCanvas().GetBitmap();
  EXPECT_EQ(FilledPixels(filled, *hole), HoleSize(*hole));
  // The view shows the filled picture.
  QCoreApplication::processEvents();
  const QImage shown = Shown(form.ui.Image2);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      ASSERT_EQ(shown.pixelColor(x, y), ColorOf(filled.Pixel(x, y))) << x << "," << y;

  // Filled is known picture: a second fill finds nothing to do.
  Trigger("N6");
  ASSERT_EQ(dialogs.boxes.size(), 4u);
  EXPECT_EQ(lastBox().text, QString::fromUtf8(fillfront::kNothingToFillMessage));
  EXPECT_TRUE(ws().Image2.GetCanvas().GetBitmap() == filled);

  // A new open forgets the removal, although the result view still shows
  // the hole.
  Open(file);
  EnlargeWindow();
  DrawOutline(outline);
  Trigger("N1");
  const Bitmap removed = ws().Image2.GetCanvas().GetBitmap();
  ASSERT_EQ(removed.Pixel(10, 10), kWhite);
  Open(file);
  EnlargeWindow();
  Trigger("N6");
  ASSERT_EQ(dialogs.boxes.size(), 5u);
  EXPECT_EQ(lastBox().text, QString::fromUtf8(fillfront::kNothingRemovedMessage));
  EXPECT_TRUE(ws().Image2.GetCanvas().GetBitmap() == removed);

  // So does clearing.
  DrawOutline(outline);
  Trigger("N1");
  Trigger("N5");
  Trigger("N6");
  ASSERT_EQ(dialogs.boxes.size(), 6u);
  EXPECT_EQ(lastBox().text, QString::fromUtf8(fillfront::kNothingRemovedMessage));
}

TEST_F(WindowTest, AFillWithoutASourcePatchSaysSoAndChangesNothing) {
  // The outline leaves a ring one pixel wide: no 9 x 9 patch of known
  // picture anywhere.
  Open(SaveBitmap("small.bmp", Gradient(12, 12)));
  EnlargeWindow();
  DrawOutline({{1, 1}, {10, 1}, {10, 10}, {1, 10}, {1, 1}});
  Trigger("N1");
  const Bitmap removed = ws().Image2.GetCanvas().GetBitmap();
  Trigger("N6");
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, QString::fromUtf8(fillfront::kNoSourcePatchMessage));
  EXPECT_EQ(dialogs.boxes[0].icon, Dialogs::Icon::None);
  EXPECT_TRUE(ws().Image2.GetCanvas().GetBitmap() == removed);
}

TEST_F(WindowTest, AFailingFillIsReportedAndTheNextFillRuns) {
  Open(SaveBitmap("photo.bmp", Gradient(30, 30)));
  EnlargeWindow();
  DrawOutline({{5, 5}, {20, 5}, {20, 20}, {5, 20}, {5, 5}});
  Trigger("N1");
  const fillfront::Picture removed = *ws().Image2.GetPicture();

  // The result view holds an icon: its pixels cannot be read.
  fillfront::Picture icon;
  icon.kind = fillfront::PictureKind::Icon;
  icon.pixels = Bitmap(8, 8, RGB(0, 0, 255));
  ws().Image2.SetPicture(icon);
  Trigger("N6");
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text,
            QStringLiteral("Can only modify an image if it contains a bitmap."));
  EXPECT_EQ(dialogs.boxes[0].caption, ApplicationTitle());
  EXPECT_EQ(dialogs.boxes[0].icon, Dialogs::Icon::Stop);

  // The failed fill has ended: the next one runs.
  ws().Image2.SetPicture(removed);
  Trigger("N6");
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[1].text, QStringLiteral("填補完成"));
}

TEST_F(WindowTest, TheResultViewRepaintsAsALargeHoleFills) {
  RemoveLargeHole();
  const std::optional<fillfront::Hole> hole = fillfront::HoleOf(ws());
  ASSERT_TRUE(hole);
  const std::size_t holeSize = HoleSize(*hole);
  ASSERT_GT(holeSize, 342u * 512u * 2u / 5u);
  QRect holeBox;
  for (int y = 0; y < hole->height; ++y)
    for (int x = 0; x < hole->width; ++x)
      if (hole->mask[static_cast<std::size_t>(y) * hole->width + x]) holeBox |= QRect(x, y, 1, 1);

  FillPaintWatcher watcher(ws().Image2.GetCanvas().GetBitmap(), *hole);
  PaintsAtBox boxes(dialogs, watcher);
  // A repaint after every change the fill reports, however fast it is.
  form.SetFillRepaintInterval(std::chrono::milliseconds(0));
  form.SetDialogs(boxes);
  form.ui.Image2->installEventFilter(&watcher);
  Trigger("N6");
  form.SetDialogs(dialogs);
  // What the view painted before the command returned, it painted while
  // the fill ran: after it, the view is only marked for a repaint.
  const std::vector<FillPaintWatcher::Paint> paints = watcher.paints;
  QCoreApplication::processEvents();
  form.ui.Image2->removeEventFilter(&watcher);
  ASSERT_EQ(dialogs.Texts(), std::vector<QString>{QStringLiteral("填補完成")});

  // Several repaints showed the hole on its way: part-filled, each more
  // of it, then filled with a coarser level's estimate; each painted
  // within the hole's box.
  const std::vector<TColor> filledHole = HolePixels(ws().Image2.GetCanvas().GetBitmap(), *hole);
  std::set<std::size_t> partFilled;
  std::size_t coarser = 0;
  for (const FillPaintWatcher::Paint& p : paints) {
    EXPECT_TRUE(holeBox.contains(p.rect)) << p.rect.x() << "," << p.rect.y();
    if (p.filled > 0 && p.filled < holeSize) partFilled.insert(p.filled);
    if (p.filled == holeSize && p.hole != filledHole) ++coarser;
  }
  EXPECT_GE(partFilled.size(), 3u) << paints.size() << " paints during the fill";
  EXPECT_GE(coarser, 1u) << paints.size() << " paints during the fill";
  for (std::size_t i = 1; i < paints.size(); ++i)
    EXPECT_LE(paints[i - 1].filled, paints[i].filled) << i;
  // "填補完成" came over a view that showed all of the fill: the last
  // patches, placed after the last paced repaint, were painted before it.
  ASSERT_GT(boxes.paints, 0u);
  EXPECT_EQ(paints[boxes.paints - 1].filled, holeSize);

  // Once the fill has ended the view shows all of it.
  const Bitmap& result = ws().Image2.GetCanvas().GetBitmap();
  EXPECT_EQ(FilledPixels(result, *hole), holeSize);
  const QImage shown = Shown(form.ui.Image2);
  for (int y = holeBox.top(); y <= holeBox.bottom(); ++y)
    for (int x = holeBox.left(); x <= holeBox.right(); ++x)
      ASSERT_EQ(shown.pixelColor(x, y), ColorOf(result.Pixel(x, y))) << x << "," << y;
}

TEST_F(WindowTest, SavesAndShowsTheFilledPictureOnceThereIsOne) {
  const QString nothing = QString::fromUtf8(TForm1::kNothingFilledMessage);
  const std::string saved = dir / "filled.png";
  const auto saveAndShow = [&](const char* when) {
    dialogs.boxes.clear();
    dialogs.saveDialogs.clear();
    dialogs.saveFiles = {QString::fromStdString(saved)};
    Trigger("MiSaveFilled");
    Trigger("MiShowFilled");
    EXPECT_EQ(dialogs.Texts(), (std::vector<QString>{nothing, nothing})) << when;
    EXPECT_TRUE(dialogs.saveDialogs.empty()) << when;
    EXPECT_FALSE(std::filesystem::exists(saved)) << when;
    EXPECT_FALSE(form.GetFilledWindow().isVisible()) << when;
  };
  saveAndShow("at start");
  Open(SaveBitmap("photo.bmp", Gradient(40, 30)));
  EnlargeWindow();
  saveAndShow("after an open");
  DrawOutline({{5, 5}, {20, 5}, {20, 20}, {5, 20}, {5, 5}});
  Trigger("N1");
  saveAndShow("after a removal");

  Trigger("N6");
  ASSERT_TRUE(ws().filled);
  const Bitmap filled = *ws().filled;
  form.GetFilledWindow().close();
  dialogs.boxes.clear();
  Trigger("MiShowFilled");
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_TRUE(form.GetFilledWindow().isVisible());
  const QImage& shown = form.GetFilledWindow().Shown();
  ASSERT_EQ(shown.size(), QSize(40, 30));
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(shown.pixelColor(x, y), ColorOf(filled.Pixel(x, y)));

  // Cancelled: nothing.  A folder that is not there, or a folder's own
  // name: the failure's report and no file.  Then saved, over an older
  // file of that name.
  const std::string missing = dir / "no-such-folder/x.png";
  const std::string folder = dir / "a-folder.bmp";
  std::filesystem::create_directory(folder);
  fillfront::testing::WriteFile(saved, "an older file");
  dialogs.saveFiles = {QString(), QString::fromStdString(missing), QString::fromStdString(folder),
                       QString::fromStdString(saved)};
  for (int i = 0; i < 4; ++i) Trigger("MiSaveFilled");
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  for (const RecordingDialogs::Box& box : dialogs.boxes) {
    EXPECT_EQ(box.icon, Dialogs::Icon::Stop);
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("Cannot create file"))) << box.text.toStdString();
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  const std::string expected = dir / "expected.png";
  fillfront::SavePictureAs(filled, expected);
  EXPECT_TRUE(fillfront::testing::ReadFile(saved) == fillfront::testing::ReadFile(expected));

  // A new picture has no fill: the window goes, and there is nothing to
  // save.
  Open(SaveBitmap("other.bmp", Gradient(20, 20)));
  EXPECT_FALSE(form.GetFilledWindow().isVisible());
  std::filesystem::remove(saved);
  saveAndShow("after opening another picture");
}

// What the window holds after a removal and before a fill, to compare
// with what a stopped fill leaves.
struct BeforeTheFill {
  explicit BeforeTheFill(fillfront::Workspace& ws)
      : source(ws.Image1.GetCanvas().GetBitmap()),
        result(ws.Image2.GetCanvas().GetBitmap()),
        hole(ws.removed->hole),
        holeBox(ws.removed->holeBox),
        picture(*fillfront::FilledPicture(ws)) {}
  void ExpectUnchanged(fillfront::Workspace& ws, const TForm1& form) const {
    EXPECT_TRUE(ws.Image1.GetCanvas().GetBitmap() == source);
    EXPECT_TRUE(ws.Image2.GetCanvas().GetBitmap() == result);
    ASSERT_TRUE(ws.removed);
    EXPECT_TRUE(ws.removed->hole == hole);
    EXPECT_EQ(ws.removed->holeBox, holeBox);
    EXPECT_FALSE(ws.filled);
    EXPECT_TRUE(ws.lastFill.steps.empty());
    // Both views show it so.
    const QImage shown = form.ui.Image2->grab().toImage();
    for (int y = holeBox.top; y < holeBox.bottom; ++y)
      for (int x = holeBox.left; x < holeBox.right; ++x)
        ASSERT_EQ(shown.pixelColor(x, y), ColorOf(result.Pixel(x, y))) << x << "," << y;
    const QImage& whole = const_cast<TForm1&>(form).GetFilledWindow().Shown();
    ASSERT_EQ(whole.size(), QSize(picture.Width(), picture.Height()));
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x)
        ASSERT_EQ(whole.pixelColor(x, y), ColorOf(picture.Pixel(x, y))) << x << "," << y;
  }
  Bitmap source, result;
  std::vector<std::uint8_t> hole;
  fillfront::Rect holeBox;
  Bitmap picture;
};

// Runs `act` once, from the window's event loop, as soon as the result
// view shows the hole part-filled: while the fill runs.
class DuringTheFill {
 public:
  DuringTheFill(const fillfront::Workspace& ws, const fillfront::Hole& hole,
                std::function<void()> act)
      : act_(std::move(act)) {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this, &ws, &hole] {
      const std::size_t filled =
          FilledPixels(const_cast<fillfront::Workspace&>(ws).Image2.GetCanvas().GetBitmap(), hole);
      if (filled == 0 || filled == HoleSize(hole)) return;
      timer_.stop();
      fired = true;
      act_();
    });
    timer_.start();
  }
  bool fired = false;

 private:
  QTimer timer_;
  std::function<void()> act_;
};

TEST_F(WindowTest, WhileAFillRunsNoCommandRunsAndACloseStopsItAndCloses) {
  RemoveLargeHole();
  const std::optional<fillfront::Hole> hole = fillfront::HoleOf(ws());
  ASSERT_TRUE(hole);
  const BeforeTheFill before(ws());
  const QStringList readouts = Readouts();
  const std::size_t dialogsShown = dialogs.filters.size();
  const QString other = SaveBitmap("other.bmp", Gradient(8, 8));
  form.SetFillRepaintInterval(std::chrono::milliseconds(0));

  // While the fill runs, every command, clicks and drags on the source
  // view are refused; then the close box stops the fill.
  DuringTheFill during(ws(), *hole, [&] {
    dialogs.files.push_back(other);
    dialogs.saveFiles.push_back(QString::fromStdString(dir / "during.png"));
    dialogs.files.push_back(other);  // for 開啟相片… and 載入遮罩… too
    dialogs.files.push_back(other);
    dialogs.numbers.push_back(0);
    dialogs.saveFiles.push_back(QString::fromStdString(dir / "during-mask.png"));
    for (const char* command : {"MiOpen", "MiOpenPhoto", "MiLoadMask", "MiSaveMask", "MiSaveFilled",
                                "MiShowFilled", "N1", "N2", "N6", "N5", "N3"})
      Trigger(command);
    Press(Qt::LeftButton, 100, 100);
    MoveTo(150, 120);
    Release(Qt::LeftButton, 150, 120);
    // The fill goes on meanwhile, but only in the hole.
    const Bitmap& result = ws().Image2.GetCanvas().GetBitmap();
    for (int y = 0; y < hole->height; ++y)
      for (int x = 0; x < hole->width; ++x)
        if (!hole->mask[static_cast<std::size_t>(y) * hole->width + x]) {
          ASSERT_EQ(result.Pixel(x, y), before.result.Pixel(x, y)) << x << "," << y;
        }
    EXPECT_TRUE(ws().Image1.GetCanvas().GetBitmap() == before.source);
    EXPECT_EQ(Readouts(), readouts);
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(dialogs.filters.size(), dialogsShown);  // no open dialog
    EXPECT_TRUE(dialogs.saveDialogs.empty());
    EXPECT_TRUE(form.isVisible());

    Window()->close();  // the close box
  });
  Trigger("N6");
  EXPECT_TRUE(during.fired);
  // The fill stopped without a word, left everything as it was, and the
  // window closed.
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(form.GetFilledWindow().isVisible());
  before.ExpectUnchanged(ws(), form);
  EXPECT_FALSE(std::filesystem::exists(dir / "during.png"));
  EXPECT_FALSE(std::filesystem::exists(dir / "during-mask.png"));
  EXPECT_TRUE(dialogs.numberLabels.empty());

  // The hole is still there to fill, as the batch tool fills it.
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  Trigger("N6");
  EXPECT_EQ(dialogs.Texts(), std::vector<QString>{QStringLiteral("填補完成")});
  std::ostringstream out;
  fillfront::batch::ScriptSession session(out, {});
  std::ostringstream stroke;
  stroke << "stroke";
  for (const QPoint& p : largeOutline) stroke << ' ' << p.x() << ',' << p.y();
  for (const std::string& line :
       {"open " + (dir / "large.bmp"), stroke.str(), std::string("remove"), std::string("fill")})
    session.Execute(*fillfront::batch::ParseScriptLine(line));
  EXPECT_EQ(out.str(), "填補完成\n");
  auto& batchWs = const_cast<fillfront::Workspace&>(session.workspace());
  EXPECT_TRUE(ws().Image2.GetCanvas().GetBitmap() == batchWs.Image2.GetCanvas().GetBitmap());
  ASSERT_TRUE(ws().filled && batchWs.filled);
  EXPECT_TRUE(*ws().filled == *batchWs.filled);
}

// Esc in either window or the stop button: the fill stops and changes
// nothing, and runs again afterwards.
struct StopCase {
  const char* name;
  std::function<void(TForm1&)> stop;
};

class FillStopTest : public WindowTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(FillStopTest, AStoppedFillChangesNothing) {
  RemoveLargeHole();
  const std::optional<fillfront::Hole> hole = fillfront::HoleOf(ws());
  ASSERT_TRUE(hole);
  const BeforeTheFill before(ws());
  form.SetFillRepaintInterval(std::chrono::milliseconds(0));
  DuringTheFill during(ws(), *hole, [&] { GetParam().stop(form); });
  Trigger("N6");
  EXPECT_TRUE(during.fired);
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_TRUE(form.isVisible());
  before.ExpectUnchanged(ws(), form);
  // Nothing to save yet.
  dialogs.saveFiles.push_back(QString::fromStdString(dir / "stopped.png"));
  Trigger("MiSaveFilled");
  EXPECT_EQ(dialogs.Texts(), std::vector<QString>{QString::fromUtf8(TForm1::kNothingFilledMessage)});
  EXPECT_FALSE(std::filesystem::exists(dir / "stopped.png"));

  Trigger("N6");
  EXPECT_EQ(dialogs.Texts().back(), QStringLiteral("填補完成"));
  EXPECT_EQ(FilledPixels(ws().Image2.GetCanvas().GetBitmap(), *hole), HoleSize(*hole));
  EXPECT_TRUE(ws().filled);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FillStopTest,
    ::testing::Values(
        StopCase{"EscInTheMainWindow",
                 [](TForm1& form) { QTest::keyClick(&form, Qt::Key_Escape); }},
        StopCase{"EscInTheFilledWindow",
                 [](TForm1& form) { QTest::keyClick(&form.GetFilledWindow(), Qt::Key_Escape); }},
        StopCase{"TheStopButton",
                 [](TForm1& form) {
                   form.GetFilledWindow().findChild<QPushButton*>("StopButton")->click();
                 }}),
    [](const auto& tp) { return std::string(tp.param.name); });

// A fill that runs longer than the delay (half a second) shows its level
// and share done beside the stop button; they go once it has ended.  The
// delay is longer here: under the sanitizers, beside other tests, the
// fill's first patch may take more than half a second to show.
TEST_F(WindowTest, ALongFillShowsItsProgress) {
  RemoveLargeHole();
  const std::optional<fillfront::Hole> hole = fillfront::HoleOf(ws());
  ASSERT_TRUE(hole);
  const std::chrono::milliseconds delay(2000);
  form.SetFillProgressDelay(delay);
  form.SetFillRepaintInterval(std::chrono::milliseconds(0));
  FilledWindow& filledWindow = form.GetFilledWindow();
  bool shownEarly = true;
  QString label;
  int value = -1;
  // Each change waits until the window has shown it: holding the window
  // holds the fill.
  QTimer watchStrip;
  watchStrip.setInterval(0);
  QObject::connect(&watchStrip, &QTimer::timeout, [&] {
    if (!filledWindow.ProgressShown()) return;
    watchStrip.stop();
    label = filledWindow.findChild<QLabel*>("ProgressLabel")->text();
    value = filledWindow.findChild<QProgressBar*>("FillProgress")->value();
    EXPECT_TRUE(filledWindow.findChild<QPushButton*>("StopButton")->isVisible());
  });
  DuringTheFill during(ws(), *hole, [&] {
    shownEarly = filledWindow.ProgressShown();
    std::this_thread::sleep_for(delay + std::chrono::milliseconds(100));
    watchStrip.start();
  });
  Trigger("N6");
  ASSERT_TRUE(during.fired);
  EXPECT_FALSE(shownEarly);
  EXPECT_TRUE(label.startsWith(QStringLiteral("填補中：第 "))) << label.toStdString();
  EXPECT_TRUE(label.endsWith(QStringLiteral(" 層"))) << label.toStdString();
  EXPECT_GE(value, 0);
  EXPECT_LT(value, 1000);
  EXPECT_FALSE(filledWindow.ProgressShown());
  EXPECT_EQ(dialogs.Texts(), std::vector<QString>{QStringLiteral("填補完成")});
}

// ------------------------------------------------------------ the whole road

TEST_F(WindowTest, OpenOutlineRemoveAndAnalyse) {
  const int w = 40, h = 30;
  const Bitmap picture = Gradient(w, h);
  Open(SaveBitmap("photo.bmp", picture));
  EnlargeWindow();

  // A closed rectangle from (5, 5) to (30, 20), drawn as the user would.
  Press(Qt::LeftButton, 5, 5);
  for (const QPoint p : {QPoint(30, 5), QPoint(30, 20), QPoint(5, 20), QPoint(5, 5)})
    MoveTo(p.x(), p.y());
  Release(Qt::LeftButton, 5, 5);
  const auto onOutline = [](int x, int y) {
    return (x >= 5 && x <= 30 && (y == 5 || y == 20)) || (y >= 5 && y <= 20 && (x == 5 || x == 30));
  };
  const auto inside = [](int x, int y) { return x > 5 && x < 30 && y > 5 && y < 20; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(Source(x, y), onOutline(x, y) ? kRed : picture.Pixel(x, y)) << x << "," << y;

  Trigger("N1");
  // By hand: white inside, the outline red, a copy elsewhere; the rest of
  // the result view stays white.
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 342; ++x) {
      const TColor expected = x >= w || y >= h  ? kWhite
                              : onOutline(x, y) ? kRed
                              : inside(x, y)    ? kWhite
                                                : picture.Pixel(x, y);
      ASSERT_EQ(Result(x, y), expected) << x << "," << y;
    }
  // And as the removal itself gives it.
  Bitmap source = ws().Image1.GetPicture()->pixels;
  Bitmap expected(342, 512);
  fillfront::Canvas sourceCanvas(source), expectedCanvas(expected);
  fillfront::RemoveRegion(sourceCanvas, expectedCanvas, w, h);
  EXPECT_EQ(ws().Image2.GetPicture()->pixels, expected);
  // The result view shows it.
  const QImage shown = Shown(form.ui.Image2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(shown.pixelColor(x, y), ColorOf(expected.Pixel(x, y))) << x << "," << y;

  Trigger("N2");
  const std::vector<fillfront::FrontStep>& front = ws().lastFront;
  const int outlinePixels = 2 * (26 + 16) - 4;
  ASSERT_EQ(front.size(), static_cast<std::size_t>(outlinePixels));
  std::set<std::pair<int, int>> visited;
  for (const fillfront::FrontStep& s : front) {
    EXPECT_TRUE(onOutline(s.x, s.y)) << s.x << "," << s.y;
    visited.insert({s.x, s.y});
  }
  EXPECT_EQ(visited.size(), front.size());  // each outline pixel once

  const std::vector<QString> texts = dialogs.Texts();
  ASSERT_EQ(texts.size(), 1u + 2u * front.size() + 1u);
  EXPECT_EQ(texts.front(), QStringLiteral("5,5"));
  for (std::size_t i = 0; i < front.size(); ++i) {
    EXPECT_EQ(texts[1 + 2 * i],
              QString::fromStdString("cp = " +
                                     fillfront::FloatToStr(front[i].cp, ws().decimalSeparator)));
    EXPECT_EQ(texts[2 + 2 * i],
              QStringLiteral("max_cp = (%1 %2)").arg(front[i].maxX).arg(front[i].maxY));
  }
  // The corner's patch, (1..9) x (1..9), holds 9 outline and 16 removed
  // pixels: 56 of 81 are known.
  EXPECT_EQ(front[0].cp, static_cast<float>(56.0 / 81.0));
  EXPECT_EQ(texts.back(), QStringLiteral("偵測完成"));
  for (const RecordingDialogs::Box& b : dialogs.boxes) {
    EXPECT_EQ(b.caption, ApplicationTitle());
    EXPECT_EQ(b.icon, Dialogs::Icon::None);
    EXPECT_EQ(b.parent, &form);
  }
}

}  // namespace
