#include "TForm1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLocale>
#include <QScopeGuard>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "ExceptionReport.h"
#include "LocaleNumbers.h"
#include "analysis/FillFront.h"
#include "fill/FillCommand.h"
#include "grid/OpenCommand.h"
#include "marking/Outline.h"
#include "marking/RegionRemoval.h"

namespace {

// Passes a command's requests on to the window's host, and lets the window
// catch up before each message.
class CatchUpHost final : public fillfront::Host {
 public:
  CatchUpHost(fillfront::Host& host, std::function<void()> catchUp)
      : host_(host), catchUp_(std::move(catchUp)) {}

  void ShowMessage(const std::string& text) override {
    catchUp_();
    host_.ShowMessage(text);
  }
  std::optional<std::string> ChooseFile() override { return host_.ChooseFile(); }
  void SetOuterSize(int width, int height) override { host_.SetOuterSize(width, height); }

 private:
  fillfront::Host& host_;
  std::function<void()> catchUp_;
};

}  // namespace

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

  connect(ui.MiOpen, &QAction::triggered, this, [this] { Guard(&TForm1::MiOpenClick); });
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

void TForm1::SetOuterSize(int width, int height) {
  const QSize frame = frameGeometry().size() - geometry().size();
  resize(width - frame.width(), height - frame.height());
  if (frame.isNull())  // no frame yet
    outerSizeAwaitingFrame_ = QSize(width, height);
  else
    outerSizeAwaitingFrame_.reset();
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
    SetOuterSize(outer.width(), outer.height());
  }
  return handled;
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (filling_) {
    // Closing now would take the window from under the running fill.
    closeAfterFill_ = true;
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

void TForm1::MiOpenClick() { fillfront::OpenCommand(ws_, host_); }

void TForm1::N1Click() { fillfront::RemoveRegion(ws_); }

void TForm1::Image1MouseDown(Qt::MouseButton /*button*/, int x, int y) {
  fillfront::PressOnSource(ws_, x, y);
}

void TForm1::Image1MouseMove(bool leftHeld, int x, int y) {
  fillfront::MoveOnSource(ws_, leftHeld, x, y);
}

void TForm1::N2Click() { fillfront::AnalyseFillFront(ws_, host_); }

void TForm1::N3Click() { close(); }

void TForm1::N5Click() { fillfront::ClearCanvases(ws_); }

void TForm1::N6Click() {
  filling_ = true;
  RepaintPacer pacer(fillRepaintInterval_, RepaintPacer::Clock::now());
  // The last patches come after the last paced repaint: the view shows
  // them before the fill's message ("填補完成" over a half-filled view would
  // be wrong) or, when the fill fails, before the report.
  const auto showRest = [this, &pacer] { ui.Image2->RepaintNow(pacer.TakePending()); };
  const auto ended = qScopeGuard([this, &showRest] {
    showRest();
    filling_ = false;
  });
  CatchUpHost host(host_, showRest);
  fillfront::FillHole(ws_, host, {}, [this, &pacer](const fillfront::Rect& changed) {
    ShowFillProgress(pacer, changed);
  });
}

void TForm1::ShowFillProgress(RepaintPacer& pacer, const fillfront::Rect& changed) {
  const fillfront::Rect due = pacer.Changed(changed, RepaintPacer::Clock::now());
  if (due.Empty()) return;
  // The fill writes the bitmap directly: the view is told what changed.
  ui.Image2->RepaintNow(due);
  // Everything else the window has to do, the user's input included: it
  // paints, scrolls and resizes as ever, while Guard refuses every command
  // and closeEvent keeps a close for later.  (Input held back with
  // ExcludeUserInputEvents would come only once the fill's message box is
  // up, and a close request would then be lost behind the modal box.)
  QCoreApplication::processEvents();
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
