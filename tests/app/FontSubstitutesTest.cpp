/*
 * Checks which installed font is chosen to stand in for each of two window fonts, and that Qt then
 * really uses it. The choice is tested with made-up lists of installed families, so those cases do
 * not depend on the machine. The last test does use the machine's own fonts and needs the
 * substitutes to be installed before it runs.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

#include "FontSubstitutes.h"
#include "QtPrinters.h"

namespace {

struct SubstituteCase {
  // Also becomes the end of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  QStringList installed;
  QString mingStandIn;  // empty: none registered
  QString sansStandIn;
};

void PrintTo(const SubstituteCase& c, std::ostream* os) { *os << c.name; }

class ChooseFontSubstitutesTest : public ::testing::TestWithParam<SubstituteCase> {};

// Sorts the returned pairs by the font they replace. A font that gets no pair leaves its string
// empty, which matches the empty string in the table.
TEST_P(ChooseFontSubstitutesTest, PicksAFaceOfTheSameKind) {
  const SubstituteCase& c = GetParam();
  QString ming;
  QString sans;
  for (const FontSubstitute& s : ChooseFontSubstitutes(c.installed)) {
    if (s.family == QStringLiteral("新細明體")) {
      EXPECT_TRUE(ming.isEmpty()) << "chosen twice";
      ming = s.substitute;
    } else if (s.family == QStringLiteral("MS Sans Serif")) {
      EXPECT_TRUE(sans.isEmpty()) << "chosen twice";
      sans = s.substitute;
    } else {
      ADD_FAILURE() << "a stand-in for an unknown font: " << s.family.toStdString();
    }
  }
  EXPECT_EQ(ming, c.mingStandIn);
  EXPECT_EQ(sans, c.sansStandIn);
}

// In BothInstalled the family "ms sans serif" counts as MS Sans Serif, so letter case does not
// matter. In PreferredSansByOrder, Microsoft Sans Serif wins although Arial and DejaVu Sans come
// before it in the list: the order of preference decides, not the order of installation.
INSTANTIATE_TEST_SUITE_P(
    Machines, ChooseFontSubstitutesTest,
    ::testing::Values(SubstituteCase{"DebianWithArphic",
                                     {"AR PL UMing CN", "AR PL UMing HK", "AR PL UMing TW",
                                      "DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif"},
                                     "AR PL UMing TW",
                                     "DejaVu Sans"},
                      SubstituteCase{"BothInstalled",
                                     {"新細明體", "ms sans serif", "DejaVu Sans", "AR PL UMing TW"},
                                     "",
                                     ""},
                      SubstituteCase{"OnlyAnotherMingFace",
                                     {"Noto Serif CJK TC", "WenQuanYi Micro Hei", "cwTeXMing",
                                      "Liberation Sans", "DejaVu Sans"},
                                     "cwTeXMing",
                                     "Liberation Sans"},
                      SubstituteCase{"PreferredSansByOrder",
                                     {"Arial", "DejaVu Sans", "Microsoft Sans Serif", "PMingLiU"},
                                     "PMingLiU",
                                     "Microsoft Sans Serif"},
                      SubstituteCase{"AnySansButNotMono",
                                     {"Noto Sans Mono", "Noto Sans", "AR PL UMing TW"},
                                     "AR PL UMing TW",
                                     "Noto Sans"},
                      SubstituteCase{"NothingSuitable", {"Courier", "Times"}, "", ""}),
    [](const ::testing::TestParamInfo<SubstituteCase>& testInfo) { return testInfo.param.name; });

TEST(InstallFontSubstitutes, TheWindowFontsResolveToTheirStandIns) {
  // main() of this test program has installed them, as the program does.
  const std::vector<FontSubstitute> chosen = ChooseFontSubstitutes(QFontDatabase::families());
  // On a machine where nothing was chosen the loop has no rounds and the test passes without
  // checking a font.
  for (const FontSubstitute& s : chosen) {
    QFont font(s.family);
    font.setPointSize(12);
    // QFontInfo tells the family that Qt matched, while QFont::family() would only give back the
    // name asked for.
    EXPECT_EQ(QFontInfo(font).family(), s.substitute) << s.family.toStdString();
  }
}

}  // namespace
