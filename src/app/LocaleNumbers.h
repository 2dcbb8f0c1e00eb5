#pragma once
class QLocale;

// The decimal separator of the analysis messages: the locale's, where it is
// a single 8-bit character, otherwise a full stop.
char DecimalSeparatorOf(const QLocale& locale);
