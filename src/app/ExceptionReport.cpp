/*
 * Turns exceptions into message boxes at two levels. Those leaving an event handler are caught in
 * FillfrontApplication::notify and passed to ReportHandlerFailure, after which the event loop goes
 * on; those leaving the whole program body end in RunReportingFailures, which then returns. Both
 * take the Dialogs to show them on.
 */
#include "ExceptionReport.h"

#include "AppTitle.h"
#include "Dialogs.h"
#include "platform/Exceptions.h"

namespace {

QtDialogs& RealDialogs() {
  static QtDialogs dialogs;
  return dialogs;
}

void ShowException(const fillfront::Exception& e, Dialogs& dialogs, QWidget* parent) {
  dialogs.ShowBox(parent, ApplicationTitle(),
                  ExceptionReportText(QString::fromStdString(e.Message())), Dialogs::Icon::Stop);
}

}  // namespace

QString ExceptionReportText(const QString& message) {
  // Letters and digits have codes above the full stop's and get one added; "!" and ")" lie below
  // it and do not.
  if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
  return message;
}

void ReportHandlerFailure(std::exception_ptr failure, Dialogs& dialogs, QWidget* parent) {
  try {
    // Rethrowing lets the handlers sort the failure by type, so it must not be null. They are
    // tried in order: EAbort has to stay ahead of Exception, or a silent abort would be shown.
    std::rethrow_exception(failure);
  } catch (const fillfront::EAbort&) {
    // A silent abort is not reported.
  } catch (const fillfront::Exception& e) {
    ShowException(e, dialogs, parent);
  } catch (const std::exception& e) {
    dialogs.ShowBox(parent, QStringLiteral("Application Error"), QString::fromUtf8(e.what()),
                    Dialogs::Icon::Stop);
  } catch (...) {
    dialogs.ShowBox(parent, QStringLiteral("Application Error"),
                    QStringLiteral("Unknown exception"), Dialogs::Icon::Stop);
  }
}

int RunReportingFailures(const std::function<void()>& body, Dialogs& dialogs) {
  try {
    // There is no separate EAbort case here, so an abort that gets this far is shown as well.
    body();
  } catch (const fillfront::Exception& e) {
    ShowException(e, dialogs, nullptr);
  } catch (...) {
    ShowException(fillfront::Exception(""), dialogs, nullptr);
  }
  return 0;
}

FillfrontApplication::FillfrontApplication(int& argc, char** argv)
    : QApplication(argc, argv), dialogs_(&RealDialogs()) {}

FillfrontApplication::~FillfrontApplication() = default;

bool FillfrontApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    // The exception is stopped here because Qt does not support exceptions passing through its
    // event loop. The false returned afterwards tells the sender that the event was not handled.
    ReportHandlerFailure(std::current_exception(), *dialogs_, activeWindow());
    return false;
  }
}
