#include <gtest/gtest.h>

#include "AppTitle.h"
#include "QtPrinters.h"

namespace {

struct TitleCase {
  const char* path;
  const char* title;
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.path; }

class ApplicationTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ApplicationTitleTest, FollowsTheFileNameRule) {
  EXPECT_EQ(ApplicationTitle(QString::fromUtf8(GetParam().path)),
            QString::fromUtf8(GetParam().title));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ApplicationTitleTest,
    ::testing::Values(TitleCase{"fillfront", "fillfront"},                 // already lower case
                      TitleCase{"/usr/local/bin/fillfront", "fillfront"},  // directory dropped
                      TitleCase{"FillFront.Exe", "Fillfront"},  // cut at the dot, rest lowered
                      TitleCase{"C:/Tools/PROJECT1.EXE", "Project1"},
                      TitleCase{"/opt/My.App.v2/Fill.Front.exe",
                                "Fill"},                    // dots in the directory ignored
                      TitleCase{"fillFRONT", "fillfront"},  // the first letter is kept as it is
                      TitleCase{"ÄBC", "Äbc"},              // not only ASCII letters
                      TitleCase{".hidden", ""},             // cut at the very start
                      TitleCase{"/dir/", ""},               // no file name
                      TitleCase{"x", "x"}));

TEST(ApplicationTitle, OfTheRunningProgramIsItsExecutableName) {
  // This test program is called app_tests.
  EXPECT_EQ(ApplicationTitle(), QStringLiteral("app_tests"));
}

}  // namespace
