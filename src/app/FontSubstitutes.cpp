/*
 * Finds installed faces to stand in for two fixed font names and registers them with Qt. The
 * choice depends only on the list of families passed in; the installing step feeds it the font
 * database's list and turns each resulting pair into a QFont substitution.
 */
#include "FontSubstitutes.h"

#include <QFont>
#include <QFontDatabase>

namespace {

const QString kMingFamily = QStringLiteral("新細明體");
const QString kSansFamily = QStringLiteral("MS Sans Serif");

bool Installed(const QStringList& families, const QString& family) {
  return families.contains(family, Qt::CaseInsensitive);
}

// The order of preferred decides, not that of families, and the result has the installed family's
// own spelling: "arial" is returned for a wanted "Arial".
QString FirstInstalled(const QStringList& families, const QStringList& preferred) {
  for (const QString& p : preferred)
    for (const QString& f : families)
      if (f.compare(p, Qt::CaseInsensitive) == 0) return f;
  return {};
}

QString FirstContaining(const QStringList& families, const QString& part,
                        const QString& unwanted = {}) {
  for (const QString& f : families)
    if (f.contains(part, Qt::CaseInsensitive) &&
        (unwanted.isEmpty() || !f.contains(unwanted, Qt::CaseInsensitive)))
      return f;
  return {};
}

}  // namespace

std::vector<FontSubstitute> ChooseFontSubstitutes(const QStringList& installedFamilies) {
  std::vector<FontSubstitute> chosen;
  if (!Installed(installedFamilies, kMingFamily)) {
    QString ming = FirstInstalled(installedFamilies,
                                  {QStringLiteral("AR PL UMing TW"), QStringLiteral("PMingLiU")});
    if (ming.isEmpty()) ming = FirstContaining(installedFamilies, QStringLiteral("Ming"));
    if (!ming.isEmpty()) chosen.push_back({kMingFamily, ming});
  }
  if (!Installed(installedFamilies, kSansFamily)) {
    QString sans =
        FirstInstalled(installedFamilies,
                       {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
                        QStringLiteral("DejaVu Sans"), QStringLiteral("Arial")});
    // With just "DejaVu Sans Mono" and "Noto Sans" installed, no exact name matches, the Mono face
    // is passed over and "Noto Sans" is taken.
    if (sans.isEmpty())
      sans = FirstContaining(installedFamilies, QStringLiteral("Sans"), QStringLiteral("Mono"));
    if (!sans.isEmpty()) chosen.push_back({kSansFamily, sans});
  }
  return chosen;
}

void InstallFontSubstitutes() {
  for (const FontSubstitute& s : ChooseFontSubstitutes(QFontDatabase::families()))
    QFont::insertSubstitution(s.family, s.substitute);
}
