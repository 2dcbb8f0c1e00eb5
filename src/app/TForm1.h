#pragma once
#include <QMainWindow>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

#include "Dialogs.h"
#include "FilledWindow.h"
#include "WindowHost.h"
#include "fill/PictureFill.h"
#include "grid/Workspace.h"
#include "ui_TForm1.h"

struct FillWatch;

// The main window.  Its controls, captions, fonts, colours, menu and the
// open dialog's filter come from TForm1.ui; the handlers below each run one
// command on the workspace and then show what it left in the controls.
class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // The boxes and the open dialog (the real ones unless replaced).
  Dialogs& GetDialogs() { return *dialogs_; }
  void SetDialogs(Dialogs& dialogs) { dialogs_ = &dialogs; }

  fillfront::Workspace& GetWorkspace() { return ws_; }

  // How often the views show a running fill's progress (zero: every change
  // the fill reports, each shown before the fill goes on).
  void SetFillRepaintInterval(std::chrono::milliseconds interval) { fillRepaintInterval_ = interval; }
  // How long a fill runs before its level, share done and stop button
  // show (kFillProgressDelay).
  void SetFillProgressDelay(std::chrono::milliseconds delay) { fillProgressDelay_ = delay; }

  // The window that shows the whole filled picture.
  FilledWindow& GetFilledWindow() { return *filledWindow_; }

  // Asks a running fill to stop (Esc, the stop button, closing the
  // window); nothing when no fill runs.
  void StopFill();

  // What saving or showing the filled picture says when nothing was filled
  // since the last open, clear or removal.
  static constexpr const char* kNothingFilledMessage = "尚無填補結果：請先圈選、刮除並填補";
  // What saving the mask says when there is no hole.
  static constexpr const char* kNoMaskMessage = "尚無遮罩：請先圈選並刮除，或載入遮罩";
  // The question after a mask is chosen.
  static constexpr const char* kGrowMaskQuestion = "遮罩向外擴大幾個像素（0 至 1000）：";

  // The window's outer rectangle (frame and menu included), held within
  // the available area of the screen: made smaller where it is larger, then
  // moved only as far as it must to lie within it.
  static QRect HeldOnScreen(const QRect& outer, const QRect& available);

  // Where the filled window opens (its outer rectangle, about `size`), in
  // screen coordinates: beside the main window (`main`, its outer
  // rectangle), below it or on its left where the screen has room; else
  // over the main window right of the menu and the source view
  // (`keepClear`), where that leaves room enough; else, the main window
  // filling the screen, over the half of the screen away from `focus` (the
  // hole being filled) and below the menu bar (`menuBottom`).
  static QRect FilledWindowPlace(const QRect& main, const QRect& keepClear, int menuBottom,
                                 const QPoint& focus, const QSize& size, const QRect& available);

  // The open dialog's filter in Qt's notation.
  QString OpenDialogFilter() const;

  // Makes the window's outer size, frame and menu bar included, width x
  // height (as far as the window system allows).  While the frame is not
  // known yet (before the window manager has framed the window) the size is
  // made outer again as soon as it is.
  void SetOuterSize(int width, int height);
  // The same after an open: the window is held within the screen it is on
  // (HeldOnScreen), and scroll bars show what lies beyond.
  void SetOuterSizeOnScreen(int width, int height);

  Ui::TForm1 ui;

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // The event handlers.
  void MiOpenClick();
  void MiOpenPhotoClick();
  void MiLoadMaskClick();
  void MiSaveMaskClick();
  void N1Click();
  void MiSaveFilledClick();
  void MiShowFilledClick();
  void Image1MouseDown(Qt::MouseButton button, int x, int y);
  void Image1MouseMove(bool leftHeld, int x, int y);
  void N2Click();
  void N3Click();
  void N5Click();
  void N6Click();

  // While a fill runs, the views show its progress this often: twenty
  // times a second.
  static constexpr std::chrono::milliseconds kFillRepaintInterval{50};
  // A fill that runs longer than this shows its level and share done, and
  // the button that stops it.
  static constexpr std::chrono::milliseconds kFillProgressDelay{500};
  // The filled window is not squeezed narrower than this beside the views.
  static constexpr int kFilledWindowMinWidth = 480;

  // Shows what the running fill changed since the last time in both views,
  // and its progress.
  void ShowFillProgress(FillWatch& watch, bool showStrip);
  // The filled window catches up with the workspace, when it is open.
  void RefreshFilledWindow();

  // Runs a handler, shows what it left in the controls (also when it
  // failed part-way) and reports a failure.  While a fill runs, no handler
  // runs: the request is dropped.
  template <typename... Params, typename... Args>
  void Guard(void (TForm1::*handler)(Params...), Args... args);

  // While the left button draws near the edge of the scrolled area, the
  // area scrolls on and the outline follows the mouse.
  void AutoScrollWhileDrawing(int x, int y);
  void AutoScrollStep();
  // Opens the filled window where it covers neither menu nor source view.
  void ShowFilledWindow();

  // The outer size, as the two functions above set it; the frame, when not
  // known yet, is waited for.
  void ApplyOuterSize(int width, int height, bool heldOnScreen);

  void ShowReadouts();
  void RefreshViews();
  void FitClientArea();

  fillfront::Workspace ws_;
  std::unique_ptr<Dialogs> ownDialogs_ = std::make_unique<QtDialogs>();
  Dialogs* dialogs_ = ownDialogs_.get();
  WindowHost host_{*this};
  std::optional<QSize> outerSizeAwaitingFrame_;
  bool awaitingHeldOnScreen_ = false;
  // The auto-scroll while drawing: the mouse's place in the scrolled area's
  // viewport, and the timer that scrolls on while it stays near an edge.
  QPoint drawPointInViewport_;
  QTimer* autoScroll_ = nullptr;

  std::chrono::milliseconds fillRepaintInterval_ = kFillRepaintInterval;
  std::chrono::milliseconds fillProgressDelay_ = kFillProgressDelay;
  FilledWindow* filledWindow_ = nullptr;  // owned by the form, as its child

  // A fill is running: the views are half-filled and must not be touched.
  bool filling_ = false;
  // The running fill's watch, through which it is stopped.
  FillWatch* watch_ = nullptr;
  // The window was asked to close while a fill ran; the fill stops and the
  // window closes once it has.
  bool closeAfterFill_ = false;
};
