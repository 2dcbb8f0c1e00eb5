/*
 * Puts Qt's modal boxes and file dialogs behind the Dialogs interface. Each call builds its dialog
 * afresh and the Prepare functions configure it, so the one thing carried from call to call is
 * lastFolder_, which both choosers update after an accepted choice and the save dialog reads.
 * Cancelling gives nullopt and leaves that folder as it was.
 */
#include "Dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStringList>

namespace {

// The ending of a filter entry's first pattern: "png" for "PNG (*.png)".
QString EndingOf(const QString& entry) {
  // The first match wins: "Images (*.jpg *.jpeg)" gives "jpg". "*.*" has no letter or digit after
  // the dot, so it gives an empty ending and no suffix is added.
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("\\*\\.([A-Za-z0-9]+)")).match(entry);
  return m.hasMatch() ? m.captured(1) : QString();
}

}  // namespace

void QtDialogs::ShowBox(QWidget* parent, const QString& caption, const QString& text, Icon icon) {
  QMessageBox box(icon == Icon::Stop ? QMessageBox::Critical : QMessageBox::NoIcon, caption, text,
                  QMessageBox::Ok, parent);
  box.exec();
}

std::optional<QString> QtDialogs::ChooseOpenFile(QWidget* parent, const QString& filter) {
  QFileDialog dialog(parent);
  PrepareOpenDialog(dialog, filter);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  lastFolder_ = QFileInfo(dialog.selectedFiles().front()).absolutePath();
  return dialog.selectedFiles().front();
}

std::optional<QString> QtDialogs::ChooseSaveFile(QWidget* parent, const QString& filter,
                                                 const QString& suggestedName) {
  QFileDialog dialog(parent);
  PrepareSaveDialog(dialog, filter, lastFolder_, suggestedName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  lastFolder_ = QFileInfo(dialog.selectedFiles().front()).absolutePath();
  return dialog.selectedFiles().front();
}

std::optional<int> QtDialogs::AskNumber(QWidget* parent, const QString& caption,
                                        const QString& label, int value, int min, int max) {
  bool ok = false;
  // getInt returns a number on cancel too, so ok is what tells a cancelled box from an accepted
  // one.
  const int n = QInputDialog::getInt(parent, caption, label, value, min, max, 1, &ok);
  if (!ok) return std::nullopt;
  return n;
}

void PrepareSaveDialog(QFileDialog& dialog, const QString& filter, const QString& folder,
                       const QString& suggestedName) {
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(filter);
  if (!folder.isEmpty()) dialog.setDirectory(folder);
  dialog.selectFile(suggestedName);
  const QStringList entries = filter.split(QStringLiteral(";;"));
  // filterSelected comes when the user picks an entry, so the first entry's ending has to be set
  // here.
  if (!entries.isEmpty()) dialog.setDefaultSuffix(EndingOf(entries.front()));
  // Capturing the dialog by reference is sound because it is also the sender and the context: the
  // connection ends with it.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog](const QString& entry) { dialog.setDefaultSuffix(EndingOf(entry)); });
}

void PrepareOpenDialog(QFileDialog& dialog, const QString& filter) {
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setNameFilter(filter);
}

QString QtFileFilter(const QString& pairedFilter) {
  const QStringList parts = pairedFilter.split(u'|');
  QStringList entries;
  // Takes two parts at a time; a description left without patterns at the end is dropped.
  // "Pictures|*.jpg; *.png|All|*.*" gives "Pictures (*.jpg *.png);;All (*.*)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
    for (QString& p : patterns) p = p.trimmed();
    entries << parts[i] + QStringLiteral(" (") + patterns.join(u' ') + QChar(u')');
  }
  return entries.join(u";;");
}
