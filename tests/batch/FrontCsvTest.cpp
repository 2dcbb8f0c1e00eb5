/*
 * Checks the CSV text of a front walk twice over: single rows against their exact text, then whole
 * files written to a fresh temporary folder and read back. A FrontStep carries no step number, so
 * the saved files number the rows from 1 by position in the vector. The closing tests cover
 * failure, where the save must throw EFileError with the system's reason in its message.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "batch/FrontCsv.h"
#include "platform/Exceptions.h"
#include "support/TempDir.h"

namespace fillfront::batch {
namespace {

using fillfront::testing::ReadFile;
using fillfront::testing::TempDir;

struct RowCase {
  std::size_t step;
  FrontStep front;
  const char* row;
  // GoogleTest prints a failing parameter through this operator; without it the report would show
  // the struct's raw bytes.
  friend std::ostream& operator<<(std::ostream& os, const RowCase& c) { return os << c.row; }
};

class FrontCsvRowText : public ::testing::TestWithParam<RowCase> {};

TEST_P(FrontCsvRowText, IsTheMessagesNumberText) {
  EXPECT_EQ(FrontCsvRow(GetParam().step, GetParam().front), GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FrontCsvRowText,
    ::testing::Values(
        // The float nearest 56/81, to 15 significant digits.
        RowCase{1, {5, 5, 56.0f / 81.0f, 5, 5}, "1,5,5,0.691358029842377,5,5\n"},
        RowCase{2, {6, 5, 1.0f, 6, 5}, "2,6,5,1,6,5\n"},
        RowCase{3, {7, 5, 0.0f, 6, 5}, "3,7,5,0,6,5\n"},
        RowCase{4, {0, 0, 0.5f, 0, 0}, "4,0,0,0.5,0,0\n"},
        // 2^-15: below 0.0001, so in scientific notation.
        RowCase{10,
                {-3, 2147483647, 3.0517578125e-5f, -3, 2147483647},
                "10,-3,2147483647,3.0517578125E-5,-3,2147483647\n"},
        RowCase{12345678901ull, {1, 2, 0.25f, 3, 4}, "12345678901,1,2,0.25,3,4\n"}));

TEST(SaveFrontCsv, WritesTheHeaderAndOneRowPerStep) {
  TempDir dir;
  const std::string path = dir / "front.csv";
  SaveFrontCsv({{5, 5, 0.5f, 5, 5}, {6, 5, 0.75f, 6, 5}}, path);
  EXPECT_EQ(ReadFile(path), "step,x,y,cp,max_x,max_y\n1,5,5,0.5,5,5\n2,6,5,0.75,6,5\n");
}

TEST(SaveFrontCsv, ReplacesAnExistingFile) {
  TempDir dir;
  const std::string path = dir / "front.csv";
  // Far longer than the 24-byte header, so a save that did not truncate the file would leave x's
  // behind it.
  fillfront::testing::WriteFile(path, std::string(10000, 'x'));
  SaveFrontCsv({}, path);
  EXPECT_EQ(ReadFile(path), "step,x,y,cp,max_x,max_y\n");
}

TEST(SaveFrontCsv, AWalkLargerThanOneWriteBlockIsWrittenWhole) {
  TempDir dir;
  const std::string path = dir / "front.csv";
  std::vector<FrontStep> steps;
  for (int i = 0; i < 20000; ++i) steps.push_back({i, i % 7, 1.0f, 0, 0});
  SaveFrontCsv(steps, path);
  const std::string text = ReadFile(path);
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';
  EXPECT_EQ(lines, steps.size() + 1);
  // The last step has i = 19999 = 7 * 2857, so y is 0 in row 20000. The leading newline makes the
  // match start at a row's beginning.
  EXPECT_NE(text.find("\n20000,19999,0,1,0,0\n"), std::string::npos);
}

TEST(SaveFrontCsv, AFileThatCannotBeCreatedNamesThePathAndTheReason) {
  TempDir dir;
  // The folder "missing" is never created, so opening the file fails with ENOENT.
  const std::string path = dir / "missing/front.csv";
  try {
    SaveFrontCsv({}, path);
    FAIL();
  } catch (const EFileError& e) {
    EXPECT_NE(e.Message().find("\"" + path + "\""), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find(std::strerror(ENOENT)), std::string::npos) << e.Message();
  }
}

TEST(SaveFrontCsv, AFailedWriteIsReported) {
  // This Linux device opens normally but fails writes with ENOSPC. One short row may sit in a
  // buffer, so the error may not appear before a flush or close.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  try {
    SaveFrontCsv({{1, 2, 0.5f, 1, 2}}, "/dev/full");
    FAIL();
  } catch (const EFileError& e) {
    EXPECT_NE(e.Message().find(std::strerror(ENOSPC)), std::string::npos) << e.Message();
  }
  EXPECT_TRUE(std::filesystem::exists("/dev/full"));  // a device is never removed
}

}  // namespace
}  // namespace fillfront::batch
