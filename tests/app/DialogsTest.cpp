#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>

#include "Dialogs.h"
#include "QtPrinters.h"

namespace {

struct FilterCase {
  const char* paired;
  const char* qt;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.paired; }

class QtFileFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(QtFileFilterTest, ConvertsDescriptionPatternPairs) {
  EXPECT_EQ(QtFileFilter(QString::fromUtf8(GetParam().paired)), QString::fromUtf8(GetParam().qt));
}

INSTANTIATE_TEST_SUITE_P(
    Filters, QtFileFilterTest,
    ::testing::Values(FilterCase{"Bitmap[*.bmp]|*.bmp", "Bitmap[*.bmp] (*.bmp)"},
                      FilterCase{"Pictures|*.bmp;*.ico", "Pictures (*.bmp *.ico)"},
                      FilterCase{"Bitmaps|*.bmp|All files|*.*", "Bitmaps (*.bmp);;All files (*.*)"},
                      FilterCase{"Odd|*.bmp; *.dib;", "Odd (*.bmp *.dib)"},
                      FilterCase{"Only a description", ""},  // no pattern: no entry
                      FilterCase{"", ""}));

TEST(PrepareOpenDialog, ShowsTheFormsFilterByItsDescription) {
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);  // so that its controls can be read
  PrepareOpenDialog(dialog, QtFileFilter(QStringLiteral("Bitmap[*.bmp]|*.bmp")));

  EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
  EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
  // No title or folder of its own: the toolkit's defaults for opening.
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Open"));
  EXPECT_EQ(dialog.directory(), QDir::current());
  EXPECT_EQ(dialog.nameFilters(), QStringList{QStringLiteral("Bitmap[*.bmp] (*.bmp)")});
  auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  ASSERT_NE(types, nullptr);
  ASSERT_EQ(types->count(), 1);
  EXPECT_EQ(types->itemText(0), QStringLiteral("Bitmap[*.bmp]"));
  // The files listed are those matching *.bmp.
  auto* model = dialog.findChild<QFileSystemModel*>();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->nameFilters(), QStringList{QStringLiteral("*.bmp")});
}

// The save dialog adds the chosen entry's ending to a name typed without
// one: the first entry's at first, another's once it is picked.
TEST(PrepareSaveDialog, StartsFromTheSuggestedNameAndAddsTheChosenEnding) {
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  const QString folder = QDir::tempPath();
  PrepareSaveDialog(dialog, QStringLiteral("PNG 圖檔 (*.png);;BMP 點陣圖 (*.bmp)"), folder,
                    QStringLiteral("填補結果.png"));
  EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(dialog.fileMode(), QFileDialog::AnyFile);
  EXPECT_EQ(dialog.directory(), QDir(folder));
  EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("png"));
  EXPECT_EQ(dialog.selectedFiles().value(0), QDir(folder).filePath(QStringLiteral("填補結果.png")));
  dialog.selectNameFilter(QStringLiteral("BMP 點陣圖 (*.bmp)"));
  emit dialog.filterSelected(QStringLiteral("BMP 點陣圖 (*.bmp)"));
  EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("bmp"));
}

}  // namespace
