/*
 * Passes each request on to the form: boxes and the open dialog through whatever dialogs the form
 * currently holds, the window size through its on-screen resizing.
 */
#include "WindowHost.h"

#include <QFile>

#include "AppTitle.h"
#include "Dialogs.h"
#include "TForm1.h"

void WindowHost::ShowMessage(const std::string& text) {
  form_.GetDialogs().ShowBox(&form_, ApplicationTitle(), QString::fromStdString(text),
                             Dialogs::Icon::None);
}

std::optional<std::string> WindowHost::ChooseFile() {
  const std::optional<QString> file =
      form_.GetDialogs().ChooseOpenFile(&form_, form_.OpenDialogFilter());
  if (!file) return std::nullopt;
  // The name leaves as bytes in the encoding Qt uses for file names.
  return QFile::encodeName(*file).toStdString();
}

void WindowHost::SetOuterSize(int width, int height) {
  form_.SetOuterSizeOnScreen(width, height);
}
