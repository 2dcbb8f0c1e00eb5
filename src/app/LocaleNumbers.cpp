/*
 * Narrows the locale's decimal point to one printable ASCII character, else a full stop.
 */
#include "LocaleNumbers.h"

#include <QLocale>

char DecimalSeparatorOf(const QLocale& locale) {
  const QString point = locale.decimalPoint();
  if (point.size() == 1 && point[0].unicode() > u' ' && point[0].unicode() < 0x7F)
    return static_cast<char>(point[0].unicode());
  return '.';
}
