#include "TForm1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>
#include <QShortcut>
#include <QTimer>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>

#include "AppTitle.h"
#include "ExceptionReport.h"
#include "LocaleNumbers.h"
#include "analysis/FillFront.h"
#include "fill/FillCommand.h"
#include "fill/MaskCommands.h"
#include "grid/OpenCommand.h"
#include "marking/Outline.h"
#include "marking/RegionRemoval.h"
#include "platform/ImageWriters.h"

// What a fill running on a thread of its own shares with the window: the
// filled picture as far as it has come, what changed since the window last
// looked, and the control that stops it.
struct FillWatch {
  std::mutex mutex;
  std::condition_variable shown;  // the window has taken what changed
  fillfront::Bitmap picture;      // W x H: the picture with the fill so far
  // The picture as the fill starts, made into an image for the filled
  // window on the fill's thread, until the window takes it.
  QImage start;
  bool started = false;
  bool shownFrom = false;  // the filled window has taken it
  fillfront::Rect holeBox;
  fillfront::Rect changed;        // since the window last looked
  bool everyChange = false;       // the fill waits until each change is shown
  fillfront::FillControl control;
};

template <typename... Params, typename... Args>
void TForm1::Guard(void (TForm1::*handler)(Params...), Args... args) {
  // The window keeps handling events while a fill runs, so that it goes on
  // painting and answering.  Whatever would run a command meanwhile (a menu
  // click, a second fill, the mouse on the source view) is dropped, so no
  // command ever sees a half-filled view.
  if (filling_) return;
  std::exception_ptr failure;
  try {
    (this->*handler)(args...);
  } catch (...) {
    failure = std::current_exception();
  }
  // A failed command keeps what it changed, the readouts included.
  ShowReadouts();
  RefreshViews();
  if (failure) ReportHandlerFailure(failure, *dialogs_, this);
}

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  ui.setupUi(this);
  ws_.tracePath = fillfront::TracePathFromEnvironment();
  ws_.decimalSeparator = DecimalSeparatorOf(QLocale::system());

  ui.Image1->SetView(&ws_.Image1);
  ui.Image2->SetView(&ws_.Image2);

  // Labels take the size of their caption.
  for (QLabel* label : ui.ClientArea->findChildren<QLabel*>()) label->adjustSize();
  FitClientArea();

  // The form places its outer window, frame included: move() does that for
  // a window; the size is made outer once the frame is known.
  const QRect outer = property("outerGeometry").toRect();
  move(outer.topLeft());
  SetOuterSize(outer.width(), outer.height());

  filledWindow_ = new FilledWindow(this);
  connect(filledWindow_, &FilledWindow::StopRequested, this, &TForm1::StopFill);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &TForm1::StopFill);

  autoScroll_ = new QTimer(this);
  autoScroll_->setInterval(30);
  connect(autoScroll_, &QTimer::timeout, this, &TForm1::AutoScrollStep);

  connect(ui.MiOpen, &QAction::triggered, this, [this] { Guard(&TForm1::MiOpenClick); });
  connect(ui.MiOpenPhoto, &QAction::triggered, this, [this] { Guard(&TForm1::MiOpenPhotoClick); });
  connect(ui.MiLoadMask, &QAction::triggered, this, [this] { Guard(&TForm1::MiLoadMaskClick); });
  connect(ui.MiSaveMask, &QAction::triggered, this, [this] { Guard(&TForm1::MiSaveMaskClick); });
  connect(ui.MiSaveFilled, &QAction::triggered, this, [this] { Guard(&TForm1::MiSaveFilledClick); });
  connect(ui.MiShowFilled, &QAction::triggered, this, [this] { Guard(&TForm1::MiShowFilledClick); });
  connect(ui.N1, &QAction::triggered, this, [this] { Guard(&TForm1::N1Click); });
  connect(ui.N2, &QAction::triggered, this, [this] { Guard(&TForm1::N2Click); });
  connect(ui.N6, &QAction::triggered, this, [this] {
    Guard(&TForm1::N6Click);
    if (!filling_ && std::exchange(closeAfterFill_, false)) close();
  });
  connect(ui.N5, &QAction::triggered, this, [this] { Guard(&TForm1::N5Click); });
  connect(ui.N3, &QAction::triggered, this, [this] { Guard(&TForm1::N3Click); });
  connect(ui.Image1, &ImageViewWidget::MouseDown, this,
          [this](Qt::MouseButton button, int x, int y) {
            Guard(&TForm1::Image1MouseDown, button, x, y);
          });
  connect(ui.Image1, &ImageViewWidget::MouseMove, this,
          [this](bool leftHeld, int x, int y) { Guard(&TForm1::Image1MouseMove, leftHeld, x, y); });
}

TForm1::~TForm1() = default;

QString TForm1::OpenDialogFilter() const {
  return QtFileFilter(property("openDialogFilter").toString());
}

void TForm1::SetOuterSize(int width, int height) { ApplyOuterSize(width, height, false); }

void TForm1::SetOuterSizeOnScreen(int width, int height) { ApplyOuterSize(width, height, true); }

void TForm1::ApplyOuterSize(int width, int height, bool heldOnScreen) {
  const QRect outer = frameGeometry();
  QRect wanted(outer.topLeft(), QSize(width, height));
  if (heldOnScreen) {
    const QScreen* on = screen();
    wanted = HeldOnScreen(wanted, on ? on->availableGeometry() : QRect());
  }
  const QSize frame = outer.size() - geometry().size();
  resize(wanted.width() - frame.width(), wanted.height() - frame.height());
  // move() places the frame's corner.
  if (wanted.topLeft() != outer.topLeft()) move(wanted.topLeft());
  awaitingHeldOnScreen_ = heldOnScreen;
  if (frame.isNull())  // no frame yet
    outerSizeAwaitingFrame_ = QSize(width, height);
  else
    outerSizeAwaitingFrame_.reset();
}

QRect TForm1::HeldOnScreen(const QRect& outer, const QRect& available) {
  if (available.isEmpty()) return outer;
  QRect held(outer.topLeft(), QSize(std::min(outer.width(), available.width()),
                                    std::min(outer.height(), available.height())));
  if (held.right() > available.right()) held.moveRight(available.right());
  if (held.bottom() > available.bottom()) held.moveBottom(available.bottom());
  if (held.left() < available.left()) held.moveLeft(available.left());
  if (held.top() < available.top()) held.moveTop(available.top());
  return held;
}

QRect TForm1::FilledWindowPlace(const QRect& main, const QRect& keepClear, int menuBottom,
                                const QPoint& focus, const QSize& size, const QRect& available) {
  const auto within = [&](const QPoint& at) { return available.contains(QRect(at, size)); };
  // Beside the main window, below it, or on its left, edges aligned where
  // the screen allows.
  const int top = std::clamp(main.top(), available.top(),
                             std::max(available.top(), available.bottom() - size.height() + 1));
  const int left = std::clamp(main.left(), available.left(),
                              std::max(available.left(), available.right() - size.width() + 1));
  for (const QPoint at : {QPoint(main.right() + 1, top), QPoint(left, main.bottom() + 1),
                          QPoint(main.left() - size.width(), top)})
    if (within(at)) return QRect(at, size);
  // Over the main window, right of the menu and the source view.
  const int height = std::min(size.height(), available.height());
  const int clearLeft = std::max(keepClear.right() + 1, available.left());
  const int room = available.right() + 1 - clearLeft;
  if (room >= std::min(size.width(), kFilledWindowMinWidth)) {
    const int width = std::min(size.width(), room);
    return QRect(available.right() + 1 - width, available.top(), width, height);
  }
  // The source view fills the screen: the half away from the hole, below
  // the menu.
  const int halfWidth = available.width() / 2;
  const int below = std::clamp(menuBottom + 1, available.top(), available.bottom());
  const int x = focus.x() < available.center().x() ? available.right() + 1 - halfWidth
                                                    : available.left();
  return QRect(x, below, halfWidth, available.bottom() + 1 - below);
}

bool TForm1::event(QEvent* event) {
  const bool handled = QMainWindow::event(event);
  // The window manager frames the window after it is shown and then moves
  // or resizes it; from then on the frame's size is known.
  const QEvent::Type type = event->type();
  if (outerSizeAwaitingFrame_ &&
      (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize) &&
      frameGeometry().size() != geometry().size()) {
    const QSize outer = *outerSizeAwaitingFrame_;
    ApplyOuterSize(outer.width(), outer.height(), awaitingHeldOnScreen_);
  }
  return handled;
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (filling_) {
    // Closing now would take the window from under the running fill: the
    // fill stops, and the window closes once it has.
    closeAfterFill_ = true;
    StopFill();
    event->ignore();
    return;
  }
  filledWindow_->close();
  QMainWindow::closeEvent(event);
}

void TForm1::MiOpenClick() {
  const auto refresh = qScopeGuard([this] { RefreshFilledWindow(); });
  fillfront::OpenCommand(ws_, host_);
}

void TForm1::MiSaveFilledClick() {
  if (!ws_.filled) {
    host_.ShowMessage(kNothingFilledMessage);
    return;
  }
  const std::optional<QString> file = dialogs_->ChooseSaveFile(
      this, property("saveFilledFilter").toString(), QStringLiteral("填補結果.png"));
  if (!file) return;
  fillfront::SavePictureAs(*ws_.filled, QFile::encodeName(*file).toStdString(), ws_.metadata);
}

void TForm1::MiOpenPhotoClick() {
  const std::optional<QString> file =
      dialogs_->ChooseOpenFile(this, property("openPhotoFilter").toString());
  if (!file) return;
  const auto refresh = qScopeGuard([this] { RefreshFilledWindow(); });
  fillfront::OpenPhotoCommand(ws_, host_, QFile::encodeName(*file).toStdString());
}

void TForm1::MiLoadMaskClick() {
  const std::optional<QString> file =
      dialogs_->ChooseOpenFile(this, property("loadMaskFilter").toString());
  if (!file) return;
  const std::optional<int> grow = dialogs_->AskNumber(
      this, ApplicationTitle(), QString::fromUtf8(kGrowMaskQuestion), 0, 0, 1000);
  if (!grow) return;
  const auto refresh = qScopeGuard([this] { RefreshFilledWindow(); });
  fillfront::LoadMask(ws_, QFile::encodeName(*file).toStdString(), *grow);
}

void TForm1::MiSaveMaskClick() {
  const std::optional<std::vector<std::uint8_t>> hole = fillfront::MadeHole(ws_);
  if (!hole) {
    host_.ShowMessage(kNoMaskMessage);
    return;
  }
  const std::optional<QString> file = dialogs_->ChooseSaveFile(
      this, property("saveMaskFilter").toString(), QStringLiteral("遮罩.png"));
  if (!file) return;
  fillfront::SaveMaskPicture(*hole, ws_.removed->holeWidth, ws_.removed->holeHeight,
                             QFile::encodeName(*file).toStdString());
}

void TForm1::ShowFilledWindow() {
  if (!filledWindow_->isVisible()) {
    // Where the window manager does not place it, the filled window opens
    // clear of what the user works with: the menu and the source view.
    QRect menu;
    for (QAction* a : ui.MainMenu1->actions())
      menu |= QRect(ui.MainMenu1->mapToGlobal(ui.MainMenu1->actionGeometry(a).topLeft()),
                    ui.MainMenu1->actionGeometry(a).size());
    QWidget* viewport = ui.FormScroller->viewport();
    const QRect source = QRect(ui.Image1->mapTo(viewport, QPoint(0, 0)), ui.Image1->size())
                             .intersected(viewport->rect());
    QRect keepClear = menu;
    if (!source.isEmpty()) keepClear |= QRect(viewport->mapToGlobal(source.topLeft()), source.size());
    // The hole, or failing that the middle of the source view, as the
    // window shows it.
    QPoint focus = keepClear.center();
    if (ws_.removed && !ws_.removed->holeBox.Empty()) {
      const fillfront::Rect& h = ws_.removed->holeBox;
      focus = ui.Image1->mapToGlobal(QPoint((h.left + h.right) / 2, (h.top + h.bottom) / 2));
    }
    const QScreen* on = screen();
    const QRect frame = filledWindow_->frameGeometry();
    const QSize margins = frame.size() - filledWindow_->geometry().size();
    if (on != nullptr) {
      const QRect place = FilledWindowPlace(frameGeometry(), keepClear,
                                            ui.MainMenu1->mapToGlobal(QPoint(0, ui.MainMenu1->height())).y(),
                                            focus, frame.size(), on->availableGeometry());
      filledWindow_->resize(place.size() - margins);
      filledWindow_->move(place.topLeft());
    }
  }
  filledWindow_->show();
}

void TForm1::MiShowFilledClick() {
  if (!ws_.filled) {
    host_.ShowMessage(kNothingFilledMessage);
    return;
  }
  filledWindow_->SetPicture(*ws_.filled);
  ShowFilledWindow();
  filledWindow_->raise();
  filledWindow_->activateWindow();
}

void TForm1::RefreshFilledWindow() {
  if (!filledWindow_->isVisible()) return;
  // What the window shows belongs to the last fill: after an open, a clear
  // or a new removal there is none.
  if (!ws_.filled) {
    filledWindow_->hide();
    return;
  }
  filledWindow_->SetPicture(*ws_.filled);
}

void TForm1::N1Click() {
  const auto refresh = qScopeGuard([this] { RefreshFilledWindow(); });
  fillfront::RemoveRegion(ws_);
}

void TForm1::Image1MouseDown(Qt::MouseButton /*button*/, int x, int y) {
  fillfront::PressOnSource(ws_, x, y);
}

void TForm1::Image1MouseMove(bool leftHeld, int x, int y) {
  fillfront::MoveOnSource(ws_, leftHeld, x, y);
  if (leftHeld)
    AutoScrollWhileDrawing(x, y);
  else
    autoScroll_->stop();
}

namespace {
// How near the scrolled area's edge the mouse scrolls it while drawing, and
// how far a step goes at most.
constexpr int kAutoScrollEdge = 24;
constexpr int kAutoScrollStep = 48;

// How far to scroll along one direction for a mouse at `at` in a viewport
// `length` long: towards the edge it is near, the faster the nearer (or the
// further beyond it).
int AutoScrollDelta(int at, int length) {
  if (at < kAutoScrollEdge) return -std::min(kAutoScrollStep, std::max(4, kAutoScrollEdge - at));
  if (at >= length - kAutoScrollEdge)
    return std::min(kAutoScrollStep, std::max(4, at - (length - kAutoScrollEdge) + 1));
  return 0;
}
}  // namespace

void TForm1::AutoScrollWhileDrawing(int x, int y) {
  QWidget* viewport = ui.FormScroller->viewport();
  drawPointInViewport_ = ui.Image1->mapTo(viewport, QPoint(x, y));
  const bool nearEdge = AutoScrollDelta(drawPointInViewport_.x(), viewport->width()) != 0 ||
                        AutoScrollDelta(drawPointInViewport_.y(), viewport->height()) != 0;
  if (!nearEdge)
    autoScroll_->stop();
  else if (!autoScroll_->isActive())
    autoScroll_->start();
}

void TForm1::AutoScrollStep() {
  if (filling_ || !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
    autoScroll_->stop();
    return;
  }
  QWidget* viewport = ui.FormScroller->viewport();
  QScrollBar* h = ui.FormScroller->horizontalScrollBar();
  QScrollBar* v = ui.FormScroller->verticalScrollBar();
  const int oldX = h->value(), oldY = v->value();
  h->setValue(oldX + AutoScrollDelta(drawPointInViewport_.x(), viewport->width()));
  v->setValue(oldY + AutoScrollDelta(drawPointInViewport_.y(), viewport->height()));
  if (h->value() == oldX && v->value() == oldY) return;  // at the end: wait for the mouse
  // The mouse stays where it is on the screen: over another picture point
  // now, to which the outline is drawn on.
  const QPoint at = ui.Image1->mapFrom(viewport, drawPointInViewport_);
  Guard(&TForm1::Image1MouseMove, true, at.x(), at.y());
}

void TForm1::N2Click() { fillfront::AnalyseFillFront(ws_, host_); }

void TForm1::N3Click() { close(); }

void TForm1::N5Click() {
  const auto refresh = qScopeGuard([this] { RefreshFilledWindow(); });
  fillfront::ClearCanvases(ws_);
}

void TForm1::N6Click() {
  std::optional<fillfront::FillJob> job = fillfront::PrepareFill(ws_, host_);
  if (!job) return;
  filling_ = true;
  const auto ended = qScopeGuard([this] { filling_ = false; });

  // The fill runs on a thread of its own; the window goes on handling its
  // events (painting, scrolling, Esc and the stop button, a close) while
  // Guard refuses every command.  The fill reads the source view and the
  // hole, which nothing changes meanwhile, and writes only its job; what
  // it has filled so far reaches the views through the watch.
  FillWatch watch;
  watch.everyChange = fillRepaintInterval_.count() == 0;
  watch.holeBox = job->removed->holeBox;
  const fillfront::Bitmap viewBefore = ws_.Image2.GetCanvas().GetBitmap();
  watch_ = &watch;
  const auto unwatched = qScopeGuard([this] { watch_ = nullptr; });

  const fillfront::Bitmap& filled = job->filled;
  const std::vector<std::uint8_t>& hole = job->removed->hole;
  const fillfront::PictureProgress progress = [&](const fillfront::Rect& r) {
    std::unique_lock<std::mutex> lock(watch.mutex);
    fillfront::CopyHolePixels(filled, watch.picture, hole, watch.picture.Width(), r);
    watch.changed = fillfront::Union(watch.changed, r);
    if (watch.everyChange)
      watch.shown.wait(lock, [&] { return watch.changed.Empty() || watch.control.stop; });
  };

  QEventLoop loop;
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      // The whole picture for the filled window is made here too: at
      // twelve megapixels it takes a good part of a second.
      fillfront::Bitmap start = fillfront::RemovedPicture(*job->source, *job->removed);
      QImage image = FilledWindow::ImageOf(start);
      {
        const std::lock_guard<std::mutex> lock(watch.mutex);
        watch.picture = std::move(start);
        watch.start = std::move(image);
        watch.started = true;
      }
      fillfront::RunFill(*job, {}, progress, &watch.control);
    } catch (...) {
      failure = std::current_exception();
    }
    QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
  });
  QElapsedTimer running;
  running.start();
  QTimer ticks;
  ticks.setInterval(fillRepaintInterval_);
  connect(&ticks, &QTimer::timeout, this, [&] {
    ShowFillProgress(watch, running.elapsed() >= fillProgressDelay_.count());
  });
  ticks.start();
  loop.exec();
  worker.join();
  ticks.stop();
  filledWindow_->HideProgress();

  if (failure || watch.control.stop) {
    // Stopped, or failed: everything as before the fill.
    ws_.Image2.GetCanvas().GetBitmap() = viewBefore;
    ws_.Image2.GetCanvas().MarkAllChanged();
    if (watch.shownFrom) filledWindow_->SetPicture(*fillfront::FilledPicture(ws_));
    if (failure) std::rethrow_exception(failure);
    return;
  }
  // The last of the fill, in both views before its message.
  ShowFillProgress(watch, false);
  fillfront::FinishFill(ws_, host_, *job);
  if (ws_.filled) filledWindow_->SetPicture(*ws_.filled);
}

void TForm1::StopFill() {
  if (watch_ == nullptr) return;
  {
    const std::lock_guard<std::mutex> lock(watch_->mutex);
    watch_->control.stop = true;
  }
  watch_->shown.notify_all();
}

void TForm1::ShowFillProgress(FillWatch& watch, bool showStrip) {
  fillfront::Rect changed;
  {
    const std::lock_guard<std::mutex> lock(watch.mutex);
    if (watch.started && !watch.shownFrom) {
      // The filled window opens on the hole once the picture is there.
      filledWindow_->SetImage(std::move(watch.start));
      ShowFilledWindow();
      filledWindow_->ShowArea(watch.holeBox);
      watch.shownFrom = true;
    }
    const fillfront::Rect all = std::exchange(watch.changed, fillfront::Rect{});
    if (!all.Empty()) {
      filledWindow_->UpdatePixels(watch.picture, all);
      // The result view shows its part: only hole pixels change there.
      changed = fillfront::ShowFilledInView(ws_, watch.picture, all);
    }
  }
  watch.shown.notify_all();
  ui.Image2->RepaintNow(changed);
  if (showStrip)
    filledWindow_->ShowProgress(watch.control.level, watch.control.levels, watch.control.permille);
}

void TForm1::ShowReadouts() {
  const fillfront::Readouts& r = ws_.readouts;
  ui.Label8->setText(QString::fromStdString(r.Label8));
  ui.Label8->adjustSize();
  ui.Edit1->setText(QString::fromStdString(r.Edit1));
  ui.Edit2->setText(QString::fromStdString(r.Edit2));
  ui.Edit3->setText(QString::fromStdString(r.Edit3));
  ui.Edit4->setText(QString::fromStdString(r.Edit4));
  ui.Edit5->setText(QString::fromStdString(r.Edit5));
}

void TForm1::RefreshViews() {
  // A hole that a mask made shows its border over the source view, which
  // keeps the picture.
  const bool maskHole = ws_.removed && !ws_.removed->outline.empty() && !ws_.removed->holeBox.Empty();
  ui.Image1->SetMarks(maskHole ? &ws_.removed->outline : nullptr, ws_.removed ? ws_.removed->holeWidth : 0);
  const bool resized = ui.Image1->Refresh();
  ui.Image2->Refresh();
  if (resized) FitClientArea();
}

void TForm1::FitClientArea() {
  // The scrolled area reaches just as far as the controls do, so the scroll
  // bars cover every control and nothing more.
  const QRect extent = ui.ClientArea->childrenRect();
  ui.ClientArea->resize(extent.x() + extent.width(), extent.y() + extent.height());
}
