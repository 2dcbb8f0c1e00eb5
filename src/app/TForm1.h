#pragma once
#include <QMainWindow>
#include <chrono>
#include <memory>
#include <optional>

#include "Dialogs.h"
#include "RepaintPacer.h"
#include "WindowHost.h"
#include "grid/Workspace.h"
#include "ui_TForm1.h"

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

  // How often the result view is repainted while a fill runs (at most once
  // per interval; zero: after every change the fill reports).
  void SetFillRepaintInterval(std::chrono::milliseconds interval) { fillRepaintInterval_ = interval; }

  // The open dialog's filter in Qt's notation.
  QString OpenDialogFilter() const;

  // Makes the window's outer size, frame and menu bar included, width x
  // height (as far as the window system allows).  While the frame is not
  // known yet (before the window manager has framed the window) the size is
  // made outer again as soon as it is.
  void SetOuterSize(int width, int height);

  Ui::TForm1 ui;

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // The event handlers.
  void MiOpenClick();
  void N1Click();
  void Image1MouseDown(Qt::MouseButton button, int x, int y);
  void Image1MouseMove(bool leftHeld, int x, int y);
  void N2Click();
  void N3Click();
  void N5Click();
  void N6Click();

  // While a fill runs, the result view is repainted with the first patch
  // placed once this much time has passed since the last repaint: about
  // twenty times a second.
  static constexpr std::chrono::milliseconds kFillRepaintInterval{50};

  // After each patch of a running fill: when a repaint is due, repaints
  // what the fill changed and lets the window handle its events.
  void ShowFillProgress(RepaintPacer& pacer, const fillfront::Rect& changed);

  // Runs a handler, shows what it left in the controls (also when it
  // failed part-way) and reports a failure.  While a fill runs, no handler
  // runs: the request is dropped.
  template <typename... Params, typename... Args>
  void Guard(void (TForm1::*handler)(Params...), Args... args);

  void ShowReadouts();
  void RefreshViews();
  void FitClientArea();

  fillfront::Workspace ws_;
  std::unique_ptr<Dialogs> ownDialogs_ = std::make_unique<QtDialogs>();
  Dialogs* dialogs_ = ownDialogs_.get();
  WindowHost host_{*this};
  std::optional<QSize> outerSizeAwaitingFrame_;

  std::chrono::milliseconds fillRepaintInterval_ = kFillRepaintInterval;
  // A fill is running: the views are half-filled and must not be touched.
  bool filling_ = false;
  // The window was asked to close while a fill ran; it closes when the fill
  // has ended.
  bool closeAfterFill_ = false;
};
