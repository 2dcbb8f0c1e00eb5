/*
 * Runs whole scripts through the batch runner and checks the exit status, the two output texts and
 * the files the scripts write. The fixture gives each test a temporary directory with a 20 x 20
 * grey picture, and scripts are put together as strings around the paths in it. State passes from
 * command to command within a script: a picture is opened, outlined and its region removed before
 * analysis, fill or most saves have anything to work on. Expected pixels and rows are worked out
 * here from the geometry, then compared with the decoded output. The closing table checks the text
 * of failure reports without a script.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "BatchTestSupport.h"
#include "analysis/FillFront.h"
#include "batch/ConfidenceHeatMap.h"
#include "batch/ScriptRunner.h"
#include "fill/FillCommand.h"
#include "platform/BmpReader.h"
#include "platform/Exceptions.h"
#include "platform/ImageWriters.h"
#include "platform/NumText.h"
#include "platform/PictureFiles.h"
#include "support/TempDir.h"

namespace fillfront::batch {
namespace {

using fillfront::testing::ReadFile;
using fillfront::testing::TempDir;
using fillfront::testing::WriteFile;
using testing::Lines;
using testing::ReadRgbPng;
using testing::RunResult;
using testing::RunText;

constexpr TColor kGrey = RGB(128, 128, 128);
constexpr std::uint64_t kAnyPixels = std::numeric_limits<std::uint64_t>::max();

// Reads BMP files only; saved PNG files go through ReadRgbPng instead.
Bitmap DecodeFile(const std::string& path) {
  const std::string bytes = ReadFile(path);
  return DecodeBmp(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), kAnyPixels);
}

// The pixels of a closed one-pixel rectangle outline with corners (l, t) and
// (r, b), in the order a clockwise walk from the top-left corner meets them.
std::vector<Point> ClockwiseRectangle(int l, int t, int r, int b) {
  std::vector<Point> p;
  // Each side starts at its own corner and leaves the next corner to the side after it, so no
  // pixel comes twice. For (5, 5)-(12, 12) that is four sides of 7, 28 points. It needs l < r and
  // t < b.
  for (int x = l; x < r; ++x) p.push_back({x, t});
  for (int y = t; y < b; ++y) p.push_back({r, y});
  for (int x = r; x > l; --x) p.push_back({x, b});
  for (int y = b; y > t; --y) p.push_back({l, y});
  return p;
}

// A plain split at commas, without quoting. An empty cell at the end of a row is lost, so "1,2,"
// gives two cells; the cell counts checked by the callers depend on this.
std::vector<std::string> SplitCsv(const std::string& row) {
  std::vector<std::string> cells;
  std::stringstream in(row);
  std::string cell;
  while (std::getline(in, cell, ',')) cells.push_back(cell);
  return cells;
}

class ScriptRunnerTest : public ::testing::Test {
 protected:
  // A 20 x 20 grey picture, and the script that outlines (5, 5)-(12, 12) on
  // it and removes the region.
  void SetUp() override { SaveBmp24(Bitmap(20, 20, kGrey), picture); }

  std::string OpenAndOutline() const {
    return "open " + picture + "\nstroke 5,5 12,5 12,12 5,12 5,5\nremove\n";
  }

  // Must be declared before picture, whose initialiser uses it: members are initialised in the
  // order of their declaration.
  TempDir dir;
  const std::string picture = dir / "grey 20.bmp";
};

// ------------------------------------------------------------ analysis

TEST_F(ScriptRunnerTest, AnalysisOfAClosedRectanglePrintsEveryMessageInOrder) {
  const RunResult r = RunText(OpenAndOutline() + "analyse\n");
  ASSERT_EQ(r.status, kExitSuccess) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> lines = Lines(r.out);
  // The outline has 28 pixels, and each gives two lines. With the start point first and the
  // closing message last, that makes 2 * 28 + 2 = 58 lines.
  const std::size_t outline = ClockwiseRectangle(5, 5, 12, 12).size();
  ASSERT_EQ(lines.size(), 2 * outline + 2);
  EXPECT_EQ(lines.front(), "5,5");
  // The start corner's patch holds 56 known pixels of 81; the float nearest
  // 56/81 written to 15 digits.
  EXPECT_EQ(lines[1], "cp = 0.691358029842377");
  // After a single step the best point so far can only be the start itself.
  EXPECT_EQ(lines[2], "max_cp = (5 5)");
  // Steps over pairs of lines from index 1. With 58 lines the last pair is 55 and 56, and the
  // condition keeps index 57, the closing message, out of the loop.
  for (std::size_t i = 1; i + 1 < lines.size(); i += 2) {
    EXPECT_EQ(lines[i].rfind("cp = ", 0), 0u) << i << ": " << lines[i];
    EXPECT_EQ(lines[i + 1].rfind("max_cp = (", 0), 0u) << i + 1 << ": " << lines[i + 1];
  }
  EXPECT_EQ(lines.back(), "偵測完成");
}

// Checks the file against two independent sources: the walk computed from the rectangle, and the
// messages the same analysis printed.
TEST_F(ScriptRunnerTest, FrontCsvFollowsTheWalkAndAgreesWithTheMessages) {
  const std::string csv = dir / "front.csv";
  const RunResult r = RunText(OpenAndOutline() + "analyse\nsave-front " + csv + "\n");
  ASSERT_EQ(r.status, kExitSuccess) << r.err;
  const std::string text = ReadFile(csv);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  // Line ends are bare line feeds, whatever the platform's custom.
  EXPECT_EQ(text.find('\r'), std::string::npos);

  const std::vector<std::string> rows = Lines(text);
  const std::vector<std::string> messages = Lines(r.out);
  const std::vector<Point> walk = ClockwiseRectangle(5, 5, 12, 12);
  ASSERT_EQ(rows.size(), walk.size() + 1);
  EXPECT_EQ(rows[0], "step,x,y,cp,max_x,max_y");
  for (std::size_t i = 0; i < walk.size(); ++i) {
    // Row 0 is the header, so the walk's point i is in row i + 1, and its step number counts from
    // 1.
    const std::vector<std::string> cells = SplitCsv(rows[i + 1]);
    ASSERT_EQ(cells.size(), 6u) << rows[i + 1];
    EXPECT_EQ(cells[0], std::to_string(i + 1));
    EXPECT_EQ(cells[1], std::to_string(walk[i].x)) << "step " << i + 1;
    EXPECT_EQ(cells[2], std::to_string(walk[i].y)) << "step " << i + 1;
    // Message 0 is the start point, so step i owns messages 1 + 2i and 2 + 2i: for i = 27, the
    // last, these are 55 and 56. Comparing text with text also shows that both places format the
    // number alike.
    EXPECT_EQ("cp = " + cells[3], messages[1 + 2 * i]);
    EXPECT_EQ("max_cp = (" + cells[4] + " " + cells[5] + ")", messages[2 + 2 * i]);
  }
  EXPECT_EQ(rows[1], "1,5,5,0.691358029842377,5,5");
}

TEST_F(ScriptRunnerTest, FrontCsvWithoutAnAnalysisHoldsTheHeaderOnly) {
  const std::string csv = dir / "front.csv";
  // Having no analysis is not a failure for this command, unlike save-confidence without a
  // picture, which stops the script.
  ASSERT_EQ(RunText("save-front " + csv + "\n").status, kExitSuccess);
  EXPECT_EQ(ReadFile(csv), "step,x,y,cp,max_x,max_y\n");
}

// The message goes to the normal output and the status stays successful: the command ran and had
// something to say.
TEST_F(ScriptRunnerTest, AnalysisBeforeAnyPictureShowsTheNoGridMessage) {
  const RunResult r = RunText("analyse\n");
  EXPECT_EQ(r.status, kExitSuccess);
  EXPECT_EQ(r.out, std::string(kNoGridMessage) + "\n");
}

// ------------------------------------------------------------ fill

// The outline (5, 5)-(9, 9) on the grey picture: a hole of 25 pixels.
std::string SmallOutline() { return "stroke 5,5 9,5 9,9 5,9 5,5\nremove\n"; }

TEST_F(ScriptRunnerTest, EachFillSaysWhatItDid) {
  // The five fills meet five situations in turn: no picture, a picture with nothing removed, a
  // fresh hole, a hole already filled, and a picture cleared afterwards. Each answer is ordinary
  // output, so none of them stops the script.
  const RunResult r = RunText("fill\nopen " + picture + "\nfill\n" + SmallOutline() +
                              "fill\nfill\nclear\nfill\n");
  ASSERT_EQ(r.status, kExitSuccess) << r.err;
  EXPECT_EQ(Lines(r.out),
            (std::vector<std::string>{kNoGridMessage, kNothingRemovedMessage, "填補完成",
                                      kNothingToFillMessage, kNothingRemovedMessage}));
}

// The outline (5, 5)-(12, 12) leaves no 9 x 9 window of the 20 x 20
// picture clear of it.
TEST_F(ScriptRunnerTest, AFillWithoutAWholeSourceWindowSaysSoAndChangesNothing) {
  // Columns 0 to 4 are 5 wide and columns 13 to 19 are 7 wide, and the rows are the same, so a
  // window of 9 fits on no side. Saving the result before and after the fill and comparing the
  // bytes shows that the failed attempt left no trace.
  const std::string before = dir / "before.bmp";
  const std::string after = dir / "after.bmp";
  const RunResult r = RunText(OpenAndOutline() + "save-result " + before + "\nfill\nsave-result " +
                              after + "\n");
  ASSERT_EQ(r.status, kExitSuccess) << r.err;
  EXPECT_EQ(r.out, std::string(kNoSourcePatchMessage) + "\n");
  EXPECT_EQ(ReadFile(after), ReadFile(before));
}

// On the flat grey picture every window matches and D = 0.  All 16 pixels
// round the hole have the whole hole in their patch, C = 56/81, so the
// topmost, leftmost one goes first, and its patch covers the hole: one
// step, 25 pixels.  The first window by row, then column: row 4, whose
// window crosses the hole's rows, so x - 4 > 9: (14, 4).
TEST_F(ScriptRunnerTest, TheFillOrderOfAFlatPicture) {
  const std::string csv = dir / "order.csv";
  const std::string result = dir / "result.bmp";
  const RunResult r = RunText("open " + picture + "\n" + SmallOutline() + "fill\nsave-fill-order " +
                              csv + "\nsave-result " + result + "\n");
  ASSERT_EQ(r.status, kExitSuccess) << r.err;
  EXPECT_EQ(r.out, "填補完成\n");
  // The data column is 0, but the priority is not: the floor takes the place of the data term. The
  // division is done in float and widened afterwards, because dividing in double would give other
  // digits in the printed text.
  const double priority = static_cast<double>(56.0f / 81.0f) * FillOptions{}.dataFloor;
  EXPECT_EQ(ReadFile(csv),
            "step,x,y,confidence,data,priority,source_x,source_y,distance,filled\n"
            "1,5,5,0.691358029842377,0," + FloatToStr(priority) + ",14,4,0,25\n");
  const Bitmap filled = DecodeFile(result);
  // The red outline belongs to the hole and must be gone too. Only the picture's own 20 x 20 area
  // is looked at, as the saved result is larger.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) EXPECT_EQ(filled.Pixel(x, y), kGrey) << x << "," << y;
}

TEST_F(ScriptRunnerTest, TheFillOrderHasARowPerStepThatAddUpToTheHole) {
  Bitmap textured(40, 30);
  // The colours change with position, so the source windows are not all equal as they are on the
  // grey picture. Red runs from 40 to 235 and green from 26 to 200, within a byte.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) textured.SetPixel(x, y, RGB(40 + 5 * x, 200 - 6 * y, (x * y) % 256));
  const std::string path = dir / "textured.bmp";
  SaveBmp24(textured, path);
  const std::string csv = dir / "order.csv";
  const RunResult r = RunText("open " + path + "\nstroke 12,8 27,8 27,21 12,21 12,8\nremove\nfill\n"
                              "save-fill-order " + csv + "\n");
  ASSERT_EQ(r.status, kExitSuccess) << r.err;
  const std::vector<std::string> rows = Lines(ReadFile(csv));
  // Demands at least two steps. A patch of 81 pixels cannot cover this hole of 224, so a single
  // row would be wrong.
  ASSERT_GT(rows.size(), 2u);
  EXPECT_EQ(rows[0], "step,x,y,confidence,data,priority,source_x,source_y,distance,filled");
  int filled = 0;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const std::vector<std::string> cells = SplitCsv(rows[i]);
    ASSERT_EQ(cells.size(), 10u) << rows[i];
    EXPECT_EQ(cells[0], std::to_string(i));
    // The last cell is the number of pixels the step filled. The total comes out right only if no
    // pixel is counted twice and none is left over.
    filled += std::stoi(cells[9]);
  }
  EXPECT_EQ(filled, 16 * 14);  // the outline and what it holds
}

TEST_F(ScriptRunnerTest, BeforeAnyFillTheOrderIsTheHeaderAndThereIsNoAnimation) {
  const std::string csv = dir / "order.csv";
  const std::string webp = dir / "fill.webp";
  const RunResult r = RunText("save-fill-order " + csv + "\n" + OpenAndOutline() +
                              "fill\nsave-fill-animation " + webp + "\n");
  EXPECT_EQ(r.status, kExitCommandFailed);
  EXPECT_EQ(r.out, std::string(kNoSourcePatchMessage) + "\n");
  EXPECT_EQ(ReadFile(csv), "step,x,y,confidence,data,priority,source_x,source_y,distance,filled\n");
  // The fill that found no source window made no fill either.
  EXPECT_EQ(r.err, "line 6: No fill to show: fill a hole first.\n");
  EXPECT_FALSE(std::filesystem::exists(webp));
}

TEST_F(ScriptRunnerTest, TheFillAnimationIsAnAnimatedWebP) {
  const std::string webp = dir / "fill.webp";
  const RunResult r = RunText("open " + picture + "\n" + SmallOutline() +
                              "fill\nsave-fill-animation " + webp + "\n");
  ASSERT_EQ(r.status, kExitSuccess) << r.err;
  const std::string bytes = ReadFile(webp);
  // Guards the fixed offsets read below. The 12 bytes of the RIFF header and the 18 of a VP8X
  // chunk already make 30, and frames must follow.
  ASSERT_GT(bytes.size(), 30u);
  // The size field is stored lowest byte first. Its bytes are cast through unsigned char, since a
  // plain char of 0x80 or more may be negative and would spread ones over the higher bits when
  // widened.
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  // The RIFF size counts everything after its own field.
  EXPECT_EQ(static_cast<std::size_t>(static_cast<unsigned char>(bytes[4])) |
                static_cast<std::size_t>(static_cast<unsigned char>(bytes[5])) << 8 |
                static_cast<std::size_t>(static_cast<unsigned char>(bytes[6])) << 16 |
                static_cast<std::size_t>(static_cast<unsigned char>(bytes[7])) << 24,
            bytes.size() - 8);
  EXPECT_EQ(bytes.substr(8, 4), "WEBP");
  EXPECT_EQ(bytes.substr(12, 4), "VP8X");
  EXPECT_NE(bytes.find("ANIM"), std::string::npos);
  EXPECT_NE(bytes.find("ANMF"), std::string::npos);
}

// ------------------------------------------------------------ readouts

TEST_F(ScriptRunnerTest, ReadoutsShowTheControlsTabSeparated) {
  // The columns are the mouse position, the red, green and blue under it, then the picture's
  // height and width. A field not yet set shows its control's name, so opening fills only the last
  // two and the first move fills the rest. The position (-1, 25) is outside the picture and reads
  // as 255 in all three colours. A stroke moves the mouse as well, to its last point.
  const RunResult r = RunText("readouts\nopen " + picture +
                              "\nreadouts\nmove 3 4\nreadouts\nmove -1 25\nreadouts\n"
                              "stroke 5,5 9,5\nreadouts\n");
  ASSERT_EQ(r.status, kExitSuccess) << r.err;
  EXPECT_EQ(r.out,
            "Label8\tEdit1\tEdit2\tEdit3\tEdit4\tEdit5\n"
            "Label8\tEdit1\tEdit2\tEdit3\t20\t20\n"
            "3,4\t128\t128\t128\t20\t20\n"
            "-1,25\t255\t255\t255\t20\t20\n"
            // The end point is not painted: the grey under the mouse.
            "9,5\t128\t128\t128\t20\t20\n");
}

// The first bare open comes before any picture and the second after one; neither fails, and
// neither changes the sizes shown.
TEST_F(ScriptRunnerTest, BareOpenIsACancelledDialogThatKeepsThePicture) {
  const RunResult r = RunText("open\nreadouts\nopen " + picture + "\nopen\nreadouts\n");
  ASSERT_EQ(r.status, kExitSuccess) << r.err;
  // Before any picture the view keeps its laid-out 342 x 512.
  EXPECT_EQ(Lines(r.out), (std::vector<std::string>{"Label8\tEdit1\tEdit2\tEdit3\t512\t342",
                                                    "Label8\tEdit1\tEdit2\tEdit3\t20\t20"}));
}

// ------------------------------------------------------------ drawing

struct DrawingCase {
  // Also becomes the test's name through the lambda in the table, so it must be unique and made of
  // letters, digits and underscores.
  const char* name;
  const char* script;
  // The complete list of painted pixels; a pixel not listed must still be grey.
  std::vector<Point> red;
  friend std::ostream& operator<<(std::ostream& os, const DrawingCase& c) { return os << c.name; }
};

// Adds the parameter through WithParamInterface because the fixture already derives from Test;
// TestWithParam would bring in a second copy of that base.
class DrawingCommands : public ScriptRunnerTest,
                        public ::testing::WithParamInterface<DrawingCase> {};

TEST_P(DrawingCommands, PaintExactlyTheExpectedPixels) {
  const std::string saved = dir / "source.bmp";
  const RunResult r =
      RunText("open " + picture + "\n" + GetParam().script + "\nsave-source " + saved + "\n");
  ASSERT_EQ(r.status, kExitSuccess) << r.err;
  const Bitmap source = DecodeFile(saved);
  ASSERT_EQ(source.Width(), 20);
  ASSERT_EQ(source.Height(), 20);
  const std::set<std::pair<int, int>> red = [&] {
    std::set<std::pair<int, int>> s;
    for (Point p : GetParam().red) s.insert({p.x, p.y});
    return s;
  }();
  // Visits all 400 pixels, so a pixel painted by mistake fails the test just as an unpainted one
  // does.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      EXPECT_EQ(source.Pixel(x, y), red.count({x, y}) ? kRed : kGrey) << x << "," << y;
}

// A drag paints from the pen's place up to, but not including, its end point. From (2, 2) to (6,
// 2) it paints x = 2 to 5, and the next drag starts with the pixel left out, so joined lines have
// no gap. A move leaves the pen where the press put it, and the button makes no difference. A new
// stroke presses afresh: no line joins (4, 2) to (2, 6).
INSTANTIATE_TEST_SUITE_P(
    PressMoveDragStroke, DrawingCommands,
    ::testing::Values(
        DrawingCase{"PressThenDrag", "press 2 2\ndrag 6 2", {{2, 2}, {3, 2}, {4, 2}, {5, 2}}},
        DrawingCase{
            "RightPressThenDrag", "press 2 2 right\ndrag 6 2", {{2, 2}, {3, 2}, {4, 2}, {5, 2}}},
        DrawingCase{"MiddlePressThenDrag", "press 2 2 middle\ndrag 2 5", {{2, 2}, {2, 3}, {2, 4}}},
        DrawingCase{"MoveDrawsNothing", "press 2 2\nmove 6 2", {}},
        DrawingCase{"MoveDoesNotShiftThePen", "press 2 2\nmove 9 9\ndrag 4 2", {{2, 2}, {3, 2}}},
        DrawingCase{"OnePointStrokeDrawsNothing", "stroke 2,2", {}},
        DrawingCase{"StrokeDragsThroughEachPoint",
                    "stroke 2,2 5,2 5,4",
                    {{2, 2}, {3, 2}, {4, 2}, {5, 2}, {5, 3}}},
        DrawingCase{"StrokeStartsAFreshPress",
                    "stroke 2,2 4,2\nstroke 2,6 4,6",
                    {{2, 2}, {3, 2}, {2, 6}, {3, 6}}}),
    [](const auto& test) { return std::string(test.param.name); });

// The source view must keep the opened picture's size after clearing and not fall back to its
// laid-out size.
TEST_F(ScriptRunnerTest, ClearLeavesAWhiteSourceOfThePictureSize) {
  const std::string saved = dir / "source.bmp";
  ASSERT_EQ(RunText("open " + picture + "\nclear\nsave-source " + saved + "\n").status,
            kExitSuccess);
  EXPECT_EQ(DecodeFile(saved), Bitmap(20, 20, kWhite));
}

// ------------------------------------------------------------ saved pictures

TEST_F(ScriptRunnerTest, SaveSourceWritesTheOpenedPictureBack) {
  // A row of 7 pixels takes 21 bytes, which BMP pads to 24, so a mistake in the padding would
  // shift the later rows. The three channels follow different formulas, which shows up any swapped
  // colours.
  Bitmap pattern(7, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) pattern.SetPixel(x, y, RGB(30 * x, 40 * y, 11 * x + 7 * y));
  const std::string in = dir / "pattern.bmp";
  const std::string out = dir / "saved.bmp";
  SaveBmp24(pattern, in);
  ASSERT_EQ(RunText("open " + in + "\nsave-source " + out + "\n").status, kExitSuccess);
  EXPECT_EQ(DecodeFile(out), pattern);
  // Reads the file a second time through the general picture loader, which has to recognise the
  // format by itself.
  const Picture loaded = LoadPictureFromFile(out, kAnyPixels);
  EXPECT_EQ(loaded.kind, PictureKind::Bitmap);
  EXPECT_EQ(loaded.pixels, pattern);
}

TEST_F(ScriptRunnerTest, SaveResultAfterRemovalHoldsTheMask) {
  const std::string out = dir / "result.bmp";
  ASSERT_EQ(RunText(OpenAndOutline() + "save-result " + out + "\n").status, kExitSuccess);
  const Bitmap result = DecodeFile(out);
  // The result view keeps its laid-out size; the picture's area is written.
  ASSERT_EQ(result.Width(), 342);
  ASSERT_EQ(result.Height(), 512);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      // The corners belong to the outline, so both ranges include 5 and 12. The inside uses strict
      // comparisons, which leaves each pixel in exactly one of the three groups.
      const bool onOutline =
          (x >= 5 && x <= 12 && (y == 5 || y == 12)) || (y >= 5 && y <= 12 && (x == 5 || x == 12));
      const bool inside = x > 5 && x < 12 && y > 5 && y < 12;
      EXPECT_EQ(result.Pixel(x, y), onOutline ? kRed : inside ? kWhite : kGrey) << x << "," << y;
    }
  // The first column to the right of the picture and the very last pixel of the view: beyond the
  // picture the result stays blank.
  EXPECT_EQ(result.Pixel(20, 0), kWhite);
  EXPECT_EQ(result.Pixel(341, 511), kWhite);
}

TEST_F(ScriptRunnerTest, ViewsWithoutAPictureSaveTheirBlankBitmap) {
  const std::string source = dir / "s.bmp";
  const std::string result = dir / "r.bmp";
  // No picture is opened, yet both saves succeed, as each view has a bitmap from the start.
  ASSERT_EQ(RunText("save-source " + source + "\nsave-result " + result + "\n").status,
            kExitSuccess);
  EXPECT_EQ(DecodeFile(source), Bitmap(342, 512, kWhite));
  EXPECT_EQ(DecodeFile(result), Bitmap(342, 512, kWhite));
}

TEST_F(ScriptRunnerTest, ConfidenceHeatMapHasACellPerPixelInViridis) {
  const std::string png = dir / "confidence.png";
  ASSERT_EQ(RunText(OpenAndOutline() + "analyse\nsave-confidence " + png + "\n").status,
            kExitSuccess);
  const Bitmap map = ReadRgbPng(ReadFile(png));
  ASSERT_EQ(map.Width(), 20);
  ASSERT_EQ(map.Height(), 20);
  // The two ends of the Viridis colour scale, for confidence 0 and 1.
  constexpr TColor kViridisZero = RGB(0x44, 0x01, 0x54);
  constexpr TColor kViridisOne = RGB(0xfd, 0xe7, 0x25);
  // Known picture: confidence 1; the removed inside: 0.
  EXPECT_EQ(map.Pixel(0, 0), kViridisOne);
  EXPECT_EQ(map.Pixel(19, 19), kViridisOne);
  // One column to the right of the outline's right side at x = 12, which shows that the removal
  // does not spread past the outline.
  EXPECT_EQ(map.Pixel(13, 8), kViridisOne);
  // Runs from 6 to 11 and leaves out the outline, whose pixels get a confidence from the analysis.
  for (int y = 6; y < 12; ++y)
    for (int x = 6; x < 12; ++x) EXPECT_EQ(map.Pixel(x, y), kViridisZero) << x << "," << y;
  // The start corner holds its patch mean, 56/81: between the two ends.
  EXPECT_NE(map.Pixel(5, 5), kViridisZero);
  EXPECT_NE(map.Pixel(5, 5), kViridisOne);
}

TEST_F(ScriptRunnerTest, ConfidenceHeatMapHasTheGridSizeNotTheResultViewSize) {
  const std::string wide = dir / "wide.bmp";
  const std::string png = dir / "confidence.png";
  // Wider than the 342 columns of the result view and far lower than its 512 rows, so taking the
  // size from the view would be wrong in both directions.
  SaveBmp24(Bitmap(400, 3, kGrey), wide);
  ASSERT_EQ(RunText("open " + wide + "\nsave-confidence " + png + "\n").status, kExitSuccess);
  const std::string bytes = ReadFile(png);
  // The PNG signature takes 8 bytes, and the first chunk's length and type 4 each, so the width
  // starts at byte 16 and the height at byte 20.
  EXPECT_EQ(testing::Big32(bytes, 16), 400u);  // IHDR width
  EXPECT_EQ(testing::Big32(bytes, 20), 3u);    // IHDR height
}

// ------------------------------------------------------------ the whole picture

// The picture with the outline's hole white, as save-filled writes it
// before a fill.  Every outline here is convex, so what it holds is, row by
// row, everything from its leftmost to its rightmost red pixel.
Bitmap WithConvexHoleWhite(const Bitmap& source) {
  Bitmap expected = source;
  for (int y = 0; y < source.Height(); ++y) {
    // A first of -1 marks a row without red, and such a row is left as it is. Where the red pixels
    // are at 300 and 420, columns 301 to 419 turn white; a row with a single red pixel has nothing
    // between its ends and does not change.
    int first = -1, last = -1;
    for (int x = 0; x < source.Width(); ++x)
      if (source.Pixel(x, y) == kRed) {
        if (first < 0) first = x;
        last = x;
      }
    for (int x = first; first >= 0 && x <= last; ++x)
      if (source.Pixel(x, y) != kRed) expected.SetPixel(x, y, kWhite);
  }
  return expected;
}

struct WholePictureCase {
  const char* name;
  // The whole stroke command, not just its points. The outline must be closed and convex, because
  // the expected picture is built row by row from its outermost red pixels.
  const char* stroke;
  friend std::ostream& operator<<(std::ostream& os, const WholePictureCase& c) {
    return os << c.name;
  }
};

class SaveFilledAfterRemoval : public ScriptRunnerTest,
                               public ::testing::WithParamInterface<WholePictureCase> {};

// A 600 x 560 picture is larger than the 342 x 512 result view; the saved
// picture is the whole of it, the outline red and what it holds white
// wherever they lie, as BMP and, by the path's ending in any case, as PNG.
TEST_P(SaveFilledAfterRemoval, IsTheWholePictureWithTheHoleWhiteAndTheOutlineRed) {
  constexpr int kW = 600, kH = 560;
  Bitmap original(kW, kH);
  // The remainders keep red at 250 or below, so no pixel of the picture itself can be taken for
  // the pure red of an outline. The differing periods make a shifted row or column visible.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) original.SetPixel(x, y, RGB(x % 251, y % 241, (x + y) % 199));
  const std::string large = dir / "large picture.bmp";
  SaveBmp24(original, large);
  const std::string source = dir / "source.bmp";
  const std::string bmp = dir / "whole.bmp";
  const std::string png = dir / "whole.png";
  const std::string upper = dir / "WHOLE.PNG";
  // One script writes all four files, so the three whole pictures and the drawn source come from
  // the same state.
  const RunResult r = RunText("open " + large + "\n" + GetParam().stroke + "\nremove\nsave-source " +
                              source + "\nsave-filled " + bmp + "\nsave-filled " + png +
                              "\nsave-filled " + upper + "\n");
  ASSERT_EQ(r.status, kExitSuccess) << r.err;
  EXPECT_EQ(r.out, "");

  // The outline as drawn, and only there, is red; the rest is the picture.
  const Bitmap drawn = DecodeFile(source);
  ASSERT_EQ(drawn.Width(), kW);
  ASSERT_EQ(drawn.Height(), kH);
  int redBeyondTheView = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      if (drawn.Pixel(x, y) == kRed) {
        // Adds 1 for a red pixel to the right of the view or below it, and 0 for any other.
        redBeyondTheView += x >= 342 || y >= 512;
      } else {
        ASSERT_EQ(drawn.Pixel(x, y), original.Pixel(x, y)) << x << "," << y;
      }
    }
  // Guards the case itself: an outline wholly within the view would pass without testing what lies
  // outside it.
  ASSERT_GT(redBeyondTheView, 0) << "the outline does not reach beyond the view";
  // Built from the outline as the program drew it, so the test need not repeat how slanted lines
  // are turned into pixels.
  const Bitmap expected = WithConvexHoleWhite(drawn);

  const std::string bmpBytes = ReadFile(bmp);
  EXPECT_EQ(bmpBytes.substr(0, 2), "BM");
  const Picture loaded = LoadPictureFromFile(bmp, kAnyPixels);
  EXPECT_EQ(loaded.kind, PictureKind::Bitmap);
  EXPECT_EQ(loaded.pixels, expected);
  for (const std::string& path : {png, upper}) {
    const std::string bytes = ReadFile(path);
    // The length is given because the comparison is meant to cover exactly the eight bytes of the
    // PNG signature.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << path;
    EXPECT_EQ(testing::ReadRgbPng(bytes), expected) << path;
  }
}

// The rectangle crosses only the right edge at x = 342, the diamond both that edge and the lower
// one at y = 512, and the triangle lies wholly outside the view.
INSTANTIATE_TEST_SUITE_P(
    Outlines, SaveFilledAfterRemoval,
    ::testing::Values(
        WholePictureCase{"RectangleAcrossTheRightEdge",
                         "stroke 300,100 420,100 420,200 300,200 300,100"},
        WholePictureCase{"DiamondAcrossTheCorner", "stroke 342,490 400,512 342,540 290,512 342,490"},
        WholePictureCase{"TriangleWhollyBeyondTheView", "stroke 420,520 580,530 500,555 420,520"}),
    [](const auto& test) { return std::string(test.param.name); });

struct NothingToSaveCase {
  const char* name;
  const char* before;  // PICTURE stands for the grey picture's path
  friend std::ostream& operator<<(std::ostream& os, const NothingToSaveCase& c) {
    return os << c.name;
  }
};

class SaveFilledWithoutARemoval : public ScriptRunnerTest,
                                  public ::testing::WithParamInterface<NothingToSaveCase> {};

TEST_P(SaveFilledWithoutARemoval, FailsAndWritesNothing) {
  // Puts the real path in for each PICTURE, a word of 7 letters. The search starts again from the
  // front each time, so the path must not contain that word itself.
  std::string script = GetParam().before;
  for (std::size_t at; (at = script.find("PICTURE")) != std::string::npos;)
    script.replace(at, 7, picture);
  const std::size_t line = Lines(script).size() + 1;
  // Each format gets its own run, since the first failure ends a script.
  for (const char* name : {"whole.bmp", "whole.png"}) {
    const std::string out = dir / name;
    const RunResult r = RunText(script + "save-filled " + out + "\nreadouts\n");
    EXPECT_EQ(r.status, kExitCommandFailed) << name;
    EXPECT_EQ(r.err, "line " + std::to_string(line) + ": " + kNothingToSaveMessage + ".\n") << name;
    EXPECT_EQ(r.out, "") << name;  // stopped before readouts
    EXPECT_FALSE(std::filesystem::exists(out)) << name;
  }
}

// A removal is needed, and it must still be in force. Clearing and opening again both end it, and
// so does a cancelled dialog, even though that keeps the picture.
INSTANTIATE_TEST_SUITE_P(
    Scripts, SaveFilledWithoutARemoval,
    ::testing::Values(
        NothingToSaveCase{"NothingOpened", ""},
        NothingToSaveCase{"OpenedOnly", "open PICTURE\n"},
        NothingToSaveCase{"OutlinedButNotRemoved", "open PICTURE\nstroke 5,5 12,5 12,12 5,12 5,5\n"},
        NothingToSaveCase{"ClearedAfterTheRemoval",
                          "open PICTURE\nstroke 5,5 12,5 12,12 5,12 5,5\nremove\nclear\n"},
        NothingToSaveCase{"OpenedAgainAfterTheRemoval",
                          "open PICTURE\nstroke 5,5 12,5 12,12 5,12 5,5\nremove\nopen PICTURE\n"},
        NothingToSaveCase{"DialogCancelledAfterTheRemoval",
                          "open PICTURE\nstroke 5,5 12,5 12,12 5,12 5,5\nremove\nopen\n"}),
    [](const auto& test) { return std::string(test.param.name); });

// ------------------------------------------------------------ failures

TEST_F(ScriptRunnerTest, ConfidenceMapBeforeAnyPictureFails) {
  // The readouts that follow would print a line if the script went on, so the empty output shows
  // that it stopped.
  const RunResult r = RunText("save-confidence " + (dir / "c.png") + "\nreadouts\n");
  EXPECT_EQ(r.status, kExitCommandFailed);
  EXPECT_EQ(r.err, "line 1: " + std::string(kNoConfidenceMapMessage) + ".\n");
  EXPECT_EQ(r.out, "");  // stopped before readouts
}

TEST_F(ScriptRunnerTest, AFailedCommandStopsTheScript) {
  const RunResult r = RunText("readouts\nopen " + (dir / "missing.bmp") + "\nreadouts\n");
  EXPECT_EQ(r.status, kExitCommandFailed);
  // The single line comes from the readouts before the failure; what was printed up to then is
  // kept.
  EXPECT_EQ(Lines(r.out).size(), 1u);
  ASSERT_EQ(Lines(r.err).size(), 1u);
  EXPECT_EQ(r.err.rfind("line 2: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(dir / "missing.bmp"), std::string::npos) << r.err;
  // The reason is the system's own text for the error code, so the test asks the system for it
  // instead of spelling it out.
  EXPECT_NE(r.err.find(std::strerror(ENOENT)), std::string::npos) << r.err;
}

TEST_F(ScriptRunnerTest, KeepGoingReportsEachFailureAndGoesOn) {
  const std::string missingDir = dir / "no such dir";
  const RunResult r = RunText("save-confidence " + (dir / "c.png") + "\n\nopen " + picture +
                                  "\nsave-source " + missingDir +
                                  "/s.bmp\nreadouts\n"
                                  "save-front " +
                                  missingDir + "/f.csv\n",
                              testing::KeepGoing());
  EXPECT_EQ(r.status, kExitCommandFailed);
  EXPECT_EQ(r.out, "Label8\tEdit1\tEdit2\tEdit3\t20\t20\n");
  const std::vector<std::string> errors = Lines(r.err);
  ASSERT_EQ(errors.size(), 3u) << r.err;
  EXPECT_EQ(errors[0], "line 1: " + std::string(kNoConfidenceMapMessage) + ".");
  EXPECT_EQ(errors[1].rfind("line 4: ", 0), 0u) << errors[1];
  EXPECT_NE(errors[1].find(missingDir + "/s.bmp"), std::string::npos) << errors[1];
  EXPECT_EQ(errors[2].rfind("line 6: ", 0), 0u) << errors[2];
  EXPECT_NE(errors[2].find(missingDir + "/f.csv"), std::string::npos) << errors[2];
  EXPECT_NE(errors[2].find(std::strerror(ENOENT)), std::string::npos) << errors[2];
}

TEST_F(ScriptRunnerTest, KeepGoingWithNoFailureSucceeds) {
  const RunResult r = RunText("open " + picture + "\nreadouts\n", testing::KeepGoing());
  EXPECT_EQ(r.status, kExitSuccess);
  EXPECT_EQ(r.err, "");
}

// A Windows metafile with a placeable header saying 96 x 48 pixels: a
// picture the view shows but whose canvas refuses every use.
std::string PlaceableMetafile() {
  // 22 bytes for the placeable header and 18 for the standard one. Whatever is not set below stays
  // zero, including the left and top edges, so right and bottom are also the width and height.
  std::string f(22 + 18, '\0');
  // Stores a 16-bit value with its low byte first, as the format wants it. The 32-bit key is
  // therefore written as two halves, the lower one first.
  auto put16 = [&](std::size_t at, unsigned v) {
    f[at] = static_cast<char>(v & 0xFF);
    f[at + 1] = static_cast<char>(v >> 8);
  };
  put16(0, 0xCDD7);
  put16(2, 0x9AC6);  // key
  put16(10, 96);     // right
  put16(12, 48);     // bottom
  // With 96 units to the inch, one unit is one pixel on a 96 dpi screen.
  put16(14, 96);     // units per inch
  put16(22, 1);      // type
  // 9 words are the 18 bytes reserved for this header.
  put16(24, 9);      // header size in words
  return f;
}

class CanvasCommandOnAMetafile : public ScriptRunnerTest,
                                 public ::testing::WithParamInterface<const char*> {};

// Opening the metafile already fails (its pixels cannot be converted); each
// later command that uses the source view's canvas fails the same way.
TEST_P(CanvasCommandOnAMetafile, FailsWithTheWindowsReport) {
  const std::string wmf = dir / "picture.wmf";
  WriteFile(wmf, PlaceableMetafile());
  std::string command = GetParam();
  // Of the listed commands only the save holds this word; the others run as they stand.
  const std::size_t out = command.find("OUT");
  if (out != std::string::npos) command.replace(out, 3, dir / "out.bmp");
  const RunResult r = RunText("open " + wmf + "\n" + command + "\n", testing::KeepGoing());
  EXPECT_EQ(r.status, kExitCommandFailed);
  const std::string report = std::string(kNotABitmapMessage) + ".";
  EXPECT_EQ(r.err, "line 1: " + report + "\nline 2: " + report + "\n");
}

// A stroke has two points but must give one report: the first refusal ends the command.
INSTANTIATE_TEST_SUITE_P(EveryCanvasUse, CanvasCommandOnAMetafile,
                         ::testing::Values("press 1 1", "move 1 1", "drag 1 1", "stroke 1,1 2,2",
                                           "remove", "clear", "save-source OUT"));

TEST_F(ScriptRunnerTest, ReportsFollowTheMessagesPrintedBeforeThem) {
  // Both streams into one: the order the reader sees must be the order of
  // events.
  std::istringstream in("readouts\nsave-confidence " + (dir / "c.png") + "\nreadouts\n");
  // The runner is called directly with one stream in both roles, because a helper that keeps the
  // two texts apart would lose their order. The report must land between the two readouts, which
  // fails if either side is held back in a buffer.
  std::ostringstream both;
  RunOptions options;
  options.keepGoing = true;
  EXPECT_EQ(RunScript(in, both, both, options), kExitCommandFailed);
  const std::vector<std::string> lines = Lines(both.str());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].rfind("line 2: ", 0), 0u);
}

// ------------------------------------------------------------ usage errors

struct UsageCase {
  const char* name;
  const char* script;
  const char* err;
  // What the lines before the bad one printed. Lines are parsed as the script runs and not checked
  // beforehand, so earlier commands have already taken effect.
  const char* out;
  friend std::ostream& operator<<(std::ostream& os, const UsageCase& c) { return os << c.name; }
};

class UsageErrors : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrors, StopAtOnceWithStatusTwoEvenWhenKeepingGoing) {
  // Both modes must give the same result: keeping going covers commands that fail, not lines that
  // cannot be understood.
  for (bool keepGoing : {false, true}) {
    RunOptions options;
    options.keepGoing = keepGoing;
    const RunResult r = RunText(GetParam().script, options);
    EXPECT_EQ(r.status, kExitUsage) << keepGoing;
    EXPECT_EQ(r.err, GetParam().err) << keepGoing;
    EXPECT_EQ(r.out, GetParam().out) << keepGoing;
  }
}

INSTANTIATE_TEST_SUITE_P(
    ScriptLines, UsageErrors,
    ::testing::Values(UsageCase{"UnknownCommand", "readouts\nfoo\nreadouts\n",
                                "line 2: unknown command \"foo\"\n",
                                "Label8\tEdit1\tEdit2\tEdit3\tEdit4\tEdit5\n"},
                      UsageCase{"CountsBlankAndCommentLines", "\n# note\n   \nmove 1\n",
                                "line 4: move expects X Y\n", ""},
                      UsageCase{"NumberTooLarge", "press 2147483648 0\n",
                                "line 1: \"2147483648\" is not a 32-bit integer\n", ""},
                      UsageCase{"NumberTooSmall", "move 0 -2147483649\n",
                                "line 1: \"-2147483649\" is not a 32-bit integer\n", ""}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(UsageErrorsAfterFailures, StillGiveStatusTwo) {
  const RunResult r = RunText("save-confidence /nonexistent/c.png\nreadouts extra\nreadouts\n",
                              testing::KeepGoing());
  EXPECT_EQ(r.status, kExitUsage);
  EXPECT_EQ(r.err, "line 1: " + std::string(kNoConfidenceMapMessage) +
                       ".\nline 2: readouts expects no arguments\n");
  EXPECT_EQ(r.out, "");
}

// ------------------------------------------------------------ script text

TEST_F(ScriptRunnerTest, WindowsLineEndsAndAMissingLastLineEndAreAccepted) {
  // The third line is nothing but a carriage return and must be skipped. The last line has no line
  // end at all and must still run.
  const RunResult r = RunText("open " + picture + "\r\nmove 1 2\r\n\r\n# c\r\nreadouts");
  ASSERT_EQ(r.status, kExitSuccess) << r.err;
  EXPECT_EQ(r.out, "1,2\t128\t128\t128\t20\t20\n");
}

TEST_F(ScriptRunnerTest, LinesOfAMegabyteAreHandled) {
  std::string stroke = "stroke 0,0";
  // The points walk along the top row with x = i % 20, so they stay inside the picture while the
  // line grows to a megabyte.
  for (int i = 1; stroke.size() < (1u << 20); ++i) {
    stroke += ' ';
    stroke += std::to_string(i % 20);
    stroke += ",0";
  }
  std::string comment(1u << 20, 'x');
  comment[0] = '#';
  // Longer than a file system accepts, so the failure must come from the system when the file is
  // created, not from the parser.
  const std::string longPath = std::string(1u << 20, 'p');
  const RunResult ok = RunText("open " + picture + "\n" + comment + "\n" + stroke + "\nreadouts\n");
  // Prints only the beginning of the error text, which could otherwise fill the log with a
  // megabyte.
  ASSERT_EQ(ok.status, kExitSuccess) << ok.err.substr(0, 200);
  EXPECT_EQ(Lines(ok.out).size(), 1u);

  const RunResult failed = RunText("save-front " + longPath + "\n");
  EXPECT_EQ(failed.status, kExitCommandFailed);
  EXPECT_EQ(Lines(failed.err).size(), 1u);
  EXPECT_NE(failed.err.find(std::strerror(ENAMETOOLONG)), std::string::npos);
}

TEST_F(ScriptRunnerTest, TheOpenCommandWritesItsTraceWhereTold) {
  RunOptions options;
  options.tracePath = dir / "trace.txt";
  const RunResult r = RunText("open " + picture + "\n", options);
  ASSERT_EQ(r.status, kExitSuccess) << r.err;
  const std::vector<std::string> lines = Lines(ReadFile(*options.tracePath));
  // One line for each of the 20 * 20 pixels, beginning with (0, 0) and ending with (19, 19).
  ASSERT_EQ(lines.size(), 400u);
  EXPECT_EQ(lines.front().rfind(" (0 , 0)_b = ", 0), 0u) << lines.front();
  EXPECT_EQ(lines.back().rfind(" (19 , 19)_b = ", 0), 0u) << lines.back();
}

// The trouble with the trace appears in the normal output as a message and not as an error. The
// sizes in the readouts show that the picture was opened all the same.
TEST_F(ScriptRunnerTest, AnUncreatableTraceIsOneMessageAndTheOpenGoesOn) {
  RunOptions options;
  options.tracePath = dir / "no such dir/trace.txt";
  const RunResult r = RunText("open " + picture + "\nreadouts\n", options);
  ASSERT_EQ(r.status, kExitSuccess) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find(*options.tracePath), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], "Label8\tEdit1\tEdit2\tEdit3\t20\t20");
}

// ------------------------------------------------------------ report text

struct ReportCase {
  const char* name;
  // Holds the exception itself, so a single table can carry different types.
  std::exception_ptr error;
  // An empty optional means that nothing is to be reported at all, which is different from a
  // report with empty text.
  std::optional<std::string> text;
  friend std::ostream& operator<<(std::ostream& os, const ReportCase& c) { return os << c.name; }
};

template <typename E>
std::exception_ptr Make(E e) {
  // The stored exception has the type E, so callers must pass the concrete type; an object passed
  // as its base would lose the rest.
  return std::make_exception_ptr(std::move(e));
}

class FailureReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(FailureReport, FollowsTheWindowsFullStopRule) {
  try {
    // Throwing again and catching by reference gives the function under test an object of its real
    // type, on which the report depends.
    std::rethrow_exception(GetParam().error);
  } catch (const std::exception& e) {
    EXPECT_EQ(FailureReportText(e), GetParam().text);
  }
}

// A full stop is added when the last byte comes after '.' in character order. '-' and ')' come
// before it and get none, while '/', digits and letters come after it. The Chinese text ends in a
// byte above 0x7F, which must count as large and not as negative. The rule covers the Exception
// family: "boom" ends in a letter but comes from a standard exception, and its text is shown
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Texts, FailureReport,
    ::testing::Values(
        ReportCase{"LetterGetsAFullStop", Make(Exception("Disk full")), "Disk full."},
        ReportCase{"FullStopStays", Make(Exception("Done.")), "Done."},
        ReportCase{"BracketBelowFullStop", Make(EInvalidGraphic("Unknown (.txt)")),
                   "Unknown (.txt)"},
        ReportCase{"SlashAboveFullStop", Make(EFileError("path a/")), "path a/."},
        ReportCase{"DigitAboveFullStop", Make(Exception("code 7")), "code 7."},
        ReportCase{"HyphenBelowFullStop", Make(Exception("x -")), "x -"},
        ReportCase{"EmptyStaysEmpty", Make(Exception("")), ""},
        ReportCase{"ChineseGetsAFullStop", Make(Exception("偵測完成")), "偵測完成."},
        ReportCase{"AbortIsSilent", Make(EAbort()), std::nullopt},
        ReportCase{"OtherExceptionShowsWhat", Make(std::runtime_error("boom")), "boom"},
        ReportCase{"OtherExceptionGetsNoFullStop", Make(std::runtime_error("boom!")), "boom!"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace fillfront::batch
