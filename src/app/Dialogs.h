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

  // The save dialog, with a filter in Qt's notation and a suggested file
  // name; the chosen file (the overwrite of an existing one confirmed), or
  // nothing when cancelled.
  virtual std::optional<QString> ChooseSaveFile(QWidget* parent, const QString& filter,
                                                const QString& suggestedName) = 0;

  // Asks for a whole number from min to max, starting at value; nothing when
  // cancelled.
  virtual std::optional<int> AskNumber(QWidget* parent, const QString& caption,
                                       const QString& label, int value, int min, int max) = 0;
};

// The real Qt boxes and file dialog.
class QtDialogs final : public Dialogs {
 public:
  void ShowBox(QWidget* parent, const QString& caption, const QString& text, Icon icon) override;
  std::optional<QString> ChooseOpenFile(QWidget* parent, const QString& filter) override;
  std::optional<QString> ChooseSaveFile(QWidget* parent, const QString& filter,
                                        const QString& suggestedName) override;
  std::optional<int> AskNumber(QWidget* parent, const QString& caption, const QString& label,
                               int value, int min, int max) override;

 private:
  // The save dialog starts in the folder of the last file opened or saved.
  QString lastFolder_;
};

// Sets up the open dialog: one existing file, chosen through the filter (in
// Qt's notation), whose entries read as their descriptions alone; no title
// or starting folder of its own.
void PrepareOpenDialog(QFileDialog& dialog, const QString& filter);

// Sets up the save dialog: a file name of the user's choice, in the folder
// given, starting from the suggested name; the filter's first pattern is
// added to a name typed without an ending (the chosen entry's, once the
// user picks another).
void PrepareSaveDialog(QFileDialog& dialog, const QString& filter, const QString& folder,
                       const QString& suggestedName);

// Turns an open-dialog filter written as pairs "description|patterns|..."
// (patterns separated by ';') into Qt's "description (patterns);;...".
// "Bitmap[*.bmp]|*.bmp" gives "Bitmap[*.bmp] (*.bmp)".
QString QtFileFilter(const QString& pairedFilter);
