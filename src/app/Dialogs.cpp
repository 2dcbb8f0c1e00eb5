#include "Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

void QtDialogs::ShowBox(QWidget* parent, const QString& caption, const QString& text, Icon icon) {
  QMessageBox box(icon == Icon::Stop ? QMessageBox::Critical : QMessageBox::NoIcon, caption, text,
                  QMessageBox::Ok, parent);
  box.exec();
}

std::optional<QString> QtDialogs::ChooseOpenFile(QWidget* parent, const QString& filter) {
  QFileDialog dialog(parent);
  PrepareOpenDialog(dialog, filter);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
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
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
    for (QString& p : patterns) p = p.trimmed();
    entries << parts[i] + QStringLiteral(" (") + patterns.join(u' ') + QChar(u')');
  }
  return entries.join(u";;");
}
