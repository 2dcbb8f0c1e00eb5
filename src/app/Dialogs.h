#pragma once
#include <QString>
#include <optional>

class QFileDialog;
class QWidget;

// The modal boxes and the open dialog that the window shows.  The window
// asks for them through this interface so that tests can record the
// messages and answer the dialog themselves.
class Dialogs {
 public:
  enum class Icon { None, Stop };

  virtual ~Dialogs() = default;

  // A modal box with one OK button; returns once it was dismissed.
  virtual void ShowBox(QWidget* parent, const QString& caption, const QString& text, Icon icon) = 0;

  // The open dialog, with a filter in Qt's notation; the chosen file, or
  // nothing when cancelled.
  virtual std::optional<QString> ChooseOpenFile(QWidget* parent, const QString& filter) = 0;
};

// The real Qt boxes and file dialog.
class QtDialogs final : public Dialogs {
 public:
  void ShowBox(QWidget* parent, const QString& caption, const QString& text, Icon icon) override;
  std::optional<QString> ChooseOpenFile(QWidget* parent, const QString& filter) override;
};

// Sets up the open dialog: one existing file, chosen through the filter (in
// Qt's notation), whose entries read as their descriptions alone; no title
// or starting folder of its own.
void PrepareOpenDialog(QFileDialog& dialog, const QString& filter);

// Turns an open-dialog filter written as pairs "description|patterns|..."
// (patterns separated by ';') into Qt's "description (patterns);;...".
// "Bitmap[*.bmp]|*.bmp" gives "Bitmap[*.bmp] (*.bmp)".
QString QtFileFilter(const QString& pairedFilter);
