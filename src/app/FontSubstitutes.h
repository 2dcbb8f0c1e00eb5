#pragma once
#include <QString>
#include <QStringList>
#include <vector>

// The window's fonts keep the names the form gives them ("新細明體" for the
// Chinese labels, "MS Sans Serif" for the rest).  Where such a font is not
// installed, a face of the same kind stands in for it.
struct FontSubstitute {
  QString family;      // the name the form uses
  QString substitute;  // the installed face that stands in for it
};

// For each of the window's fonts that is not among the installed families,
// the stand-in: for "新細明體" a Traditional Chinese Ming face ("AR PL UMing
// TW", else any face whose name contains "Ming"); for "MS Sans Serif" a sans
// face ("Microsoft Sans Serif", "Liberation Sans", "DejaVu Sans", "Arial",
// else any face whose name contains "Sans" but is not monospaced).  A font
// with no suitable stand-in is left to the font system's own fallback.
std::vector<FontSubstitute> ChooseFontSubstitutes(const QStringList& installedFamilies);

// Registers the stand-ins for this machine's installed fonts.  Call once,
// after the application object exists and before the window is built.
void InstallFontSubstitutes();
