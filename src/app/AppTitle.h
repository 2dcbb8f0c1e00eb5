#pragma once
#include <QString>

// The application's title, the caption of every message box (the window
// itself is captioned "Form1"): the executable's file name without its
// directory, cut at its first full stop, with every letter after the first
// turned to lower case.  "FillFront.Exe" gives "Fillfront".
QString ApplicationTitle(const QString& executablePath);

// The title of the running program.
QString ApplicationTitle();
