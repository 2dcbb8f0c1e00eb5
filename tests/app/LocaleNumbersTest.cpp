/*
 * Checks that a locale's decimal separator is reduced to a single char, with a full stop where the
 * locale's own character does not fit.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "LocaleNumbers.h"

namespace {

TEST(DecimalSeparatorOf, TakesTheLocalesSeparator) {
  const struct {
    QLocale locale;
    char separator;
  } cases[] = {
      {QLocale::c(), '.'},
      {QLocale(QLocale::English, QLocale::UnitedStates), '.'},
      {QLocale(QLocale::Chinese, QLocale::Taiwan), '.'},
      {QLocale(QLocale::German, QLocale::Germany), ','},
      {QLocale(QLocale::French, QLocale::France), ','},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DecimalSeparatorOf(c.locale), c.separator) << c.locale.name().toStdString();
}

TEST(DecimalSeparatorOf, FallsBackToAFullStopForAWideSeparator) {
  // Arabic (Egypt) writes the Arabic decimal separator U+066B.
  const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
  // Makes sure that the locale data really has a separator outside ASCII; otherwise the fallback
  // would not be tested.
  ASSERT_GT(arabic.decimalPoint().front().unicode(), 0x7F);
  EXPECT_EQ(DecimalSeparatorOf(arabic), '.');
}

}  // namespace
