#include <csignal>

#include "Dialogs.h"
#include "ExceptionReport.h"
#include "FontSubstitutes.h"
#include "TForm1.h"

int main(int argc, char** argv) {
  // A file-size limit then ends a trace with a write error, not the process.
  std::signal(SIGXFSZ, SIG_IGN);

  FillfrontApplication app(argc, argv);
  InstallFontSubstitutes();
  QtDialogs dialogs;
  return RunReportingFailures(
      [&app] {
        TForm1 form;
        form.show();
        app.exec();
      },
      dialogs);
}
