#pragma once
#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

class Dialogs;
class QWidget;

// The text of the exception report: the message, with a full stop added
// when it is not empty and its last character's code is above that of the
// full stop ("abc" gives "abc.", "abc." and "abc!" stay as they are).
QString ExceptionReportText(const QString& message);

// Reports a failure that left an event handler, and returns so that the
// window goes on:
//   EAbort: nothing is shown;
//   any other fillfront::Exception: the exception report, a stop box
//     captioned with the application's title;
//   anything else: a stop box captioned "Application Error" with the
//     exception's text ("Unknown exception" when it has none).
void ReportHandlerFailure(std::exception_ptr failure, Dialogs& dialogs, QWidget* parent);

// Runs the start-up and message loop of the program.  A fillfront::Exception
// that escapes is shown with the exception report; anything else with a
// report of empty text.  Returns 0 in every case.
int RunReportingFailures(const std::function<void()>& body, Dialogs& dialogs);

// The application object.  What escapes an event handler without passing
// through the window's own guard is reported here, as ReportHandlerFailure
// does, and the event loop goes on.
class FillfrontApplication : public QApplication {
 public:
  FillfrontApplication(int& argc, char** argv);
  ~FillfrontApplication() override;

  bool notify(QObject* receiver, QEvent* event) override;

  // Where the reports are shown (the real boxes unless replaced).
  Dialogs& GetDialogs() const { return *dialogs_; }
  void SetDialogs(Dialogs& dialogs) { dialogs_ = &dialogs; }

 private:
  Dialogs* dialogs_;
};
