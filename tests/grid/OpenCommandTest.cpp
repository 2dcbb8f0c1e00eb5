/*
 * Drives the open command and the pixel conversion with files in a temporary folder and a
 * recording host in place of the user interface. The first tests queue an answer to the file
 * question, run OpenCommand, and then look at what it left behind: size, readouts, grid, messages
 * and trace file. The order of its steps shows in the failure tests, where the trace is already
 * emptied while the other state is still untouched. The last suite skips the command, calls
 * ConvertPixels on generated pictures and compares cells and trace with RgbToLab and
 * FormatTraceLine run pixel by pixel.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "grid/OpenCommand.h"
#include "grid/RgbToLab.h"
#include "grid/TraceFile.h"
#include "grid/TraceLine.h"
#include "platform/Exceptions.h"
#include "platform/ImageWriters.h"
#include "support/RecordingHost.h"
#include "support/AsciiPicture.h"
#include "support/TempDir.h"

namespace fillfront {
namespace {

using testing::ReadFile;
using testing::RecordingHost;
using testing::TempDir;


// The folder is declared first and so destroyed last, after the workspace whose trace path points
// into it.
class OpenCommandTest : public ::testing::Test {
 protected:
  // Runs before each test, so a test that wants another trace path, or none, must change it before
  // calling Open.
  void SetUp() override { ws.tracePath = dir / "cp.txt"; }

  // Returns the full path, ready to be passed to Open; two pictures in one test need different
  // names or the second overwrites the first.
  std::string SaveBitmap(const std::string& name, const Bitmap& b) {
    const std::string path = dir / name;
    SaveBmp24(b, path);
    return path;
  }
  // Queues the user's answer before running the command; nullopt stands for a cancelled dialog.
  // Exceptions from the command pass through to the test, which the refusal tests rely on.
  void Open(std::optional<std::string> file) {
    host.files.push_back(std::move(file));
    OpenCommand(ws, host);
  }
  // Reads the file afresh at each call and splits it without the line ends. The path is
  // dereferenced, so it must be set.
  std::vector<std::string> Trace() { return testing::TraceLines(ReadFile(*ws.tracePath)); }

  TempDir dir;
  Workspace ws;
  RecordingHost host;
};

TEST_F(OpenCommandTest, CancellingTheFirstOpenProcessesTheBlankView) {
  Open(std::nullopt);
  EXPECT_EQ(host.outerSizes, (std::vector<std::pair<int, int>>{{342, 512}}));
  // Edit4 shows the height and Edit5 the width, the reverse of the order in outerSizes.
  EXPECT_EQ(ws.readouts.Edit4, "512");
  EXPECT_EQ(ws.readouts.Edit5, "342");
  ASSERT_TRUE(ws.grid);
  EXPECT_EQ(ws.grid->Width(), 342);
  EXPECT_EQ(ws.grid->Height(), 512);
  const auto lines = Trace();
  // One line per pixel: 342 * 512 = 175104. With x running fastest, pixel (1, 1) stands at index 1
  // * 342 + 1 = 343.
  ASSERT_EQ(lines.size(), 175104u);
  EXPECT_EQ(lines[0], " (0 , 0)_b = 142.478876  ,  -0.003354  ,  0.006357  ");
  EXPECT_EQ(lines[343], " (1 , 1)_b = 142.478876  ,  -0.003354  ,  0.006357  ");
  EXPECT_EQ(lines.back(), " (341 , 511)_b = 142.478876  ,  -0.003354  ,  0.006357  ");
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(OpenCommandTest, ThreeByTwoBitmapGivesSixLinesRowByRow) {
  const Bitmap b = fillfront::testing::ThreeByTwo();
  Open(SaveBitmap("small.bmp", b));
  EXPECT_EQ(ws.W(), 3);
  EXPECT_EQ(ws.H(), 2);
  EXPECT_EQ(host.outerSizes.back(), std::make_pair(3, 2));
  EXPECT_EQ(ws.readouts.Edit4, "2");
  EXPECT_EQ(ws.readouts.Edit5, "3");
  // Lines go row by row although the grid is stored column first. The values are those of black,
  // red, green, then blue, grey 128 and (0, 0, 2), as listed in the table of RgbToLabTest.cpp.
  EXPECT_EQ(Trace(), (std::vector<std::string>{
                         " (0 , 0)_b = 0.000000  ,  0.000000  ,  0.000000  ",
                         " (1 , 0)_b = 78.596298  ,  109.421888  ,  91.812211  ",
                         " (2 , 0)_b = 125.722603  ,  -117.743015  ,  113.639878  ",
                         " (0 , 1)_b = 49.981413  ,  108.183133  ,  -147.354342  ",
                         " (1 , 1)_b = 109.948977  ,  -0.002665  ,  0.005053  ",
                         " (2 , 1)_b = 1.303805  ,  9.161875  ,  -22.045370  "}));
  ASSERT_EQ(ws.grid->Width(), 3);
  EXPECT_EQ((*ws.grid)(2, 1).Confidence, 0.0f);
}

TEST_F(OpenCommandTest, ASecondPictureReplacesGridAndTrace) {
  Open(SaveBitmap("a.bmp", Bitmap(4, 3)));
  (*ws.grid)(1, 1).Confidence = 1.0f;
  // The second picture has fewer pixels than the first, 10 against 12, so lines left over from the
  // longer trace would show in the count.
  Open(SaveBitmap("b.bmp", Bitmap(2, 5, RGB(1, 1, 1))));
  ASSERT_EQ(ws.grid->Width(), 2);
  ASSERT_EQ(ws.grid->Height(), 5);
  // Cell (1, 1) exists in both sizes, so a grid carried over would still hold the 1.0 written
  // above.
  EXPECT_EQ((*ws.grid)(1, 1).Confidence, 0.0f);
  const auto lines = Trace();
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[9], " (1 , 4)_b = 8.991442  ,  -0.000529  ,  0.001003  ");
  EXPECT_EQ(ws.readouts.Edit4, "5");
  EXPECT_EQ(ws.readouts.Edit5, "2");
}

TEST_F(OpenCommandTest, CancelAfterALoadConvertsTheSamePictureAgain) {
  Open(SaveBitmap("a.bmp", Bitmap(3, 3, RGB(128, 128, 128))));
  const std::string first = ReadFile(*ws.tracePath);
  (*ws.grid)(0, 0).Confidence = 1.0f;
  // Cancelling keeps the loaded picture but still runs the whole conversion: the trace comes out
  // identical and the mark set in the grid is gone.
  Open(std::nullopt);
  EXPECT_EQ(ReadFile(*ws.tracePath), first);
  EXPECT_EQ((*ws.grid)(0, 0).Confidence, 0.0f);
}

struct BadFile {
  const char* name;
  // Empty means that the file is not created at all.
  std::string bytes;
  const char* messagePart;
};

// Takes WithParamInterface rather than TestWithParam because the fixture already derives from
// Test, and a second Test base would be ambiguous.
class OpenRefusal : public OpenCommandTest, public ::testing::WithParamInterface<BadFile> {};

// A file that cannot be loaded ends the command after the trace file was
// emptied, with the picture, grid, size and readouts as they were.
TEST_P(OpenRefusal, LeavesEverythingButTheEmptiedTrace) {
  // Loads a good picture first so that there is state to preserve. Its 12 trace lines also make
  // the empty trace at the end meaningful.
  Open(SaveBitmap("good.bmp", Bitmap(4, 3)));
  // Kept for comparing addresses: the very same grid object must survive, not an equal one built
  // anew.
  const Grid* gridBefore = ws.grid.get();
  const Readouts readoutsBefore = ws.readouts;
  const auto sizesBefore = host.outerSizes.size();
  const BadFile bad = GetParam();
  std::string path = dir / bad.name;
  if (!bad.bytes.empty()) testing::WriteFile(path, bad.bytes);
  try {
    Open(path);
    FAIL() << "no error for " << bad.name;
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find(bad.messagePart), std::string::npos) << e.Message();
  }
  EXPECT_EQ(ws.grid.get(), gridBefore);
  EXPECT_EQ(ws.W(), 4);
  EXPECT_EQ(ws.H(), 3);
  EXPECT_EQ(ws.readouts.Edit4, readoutsBefore.Edit4);
  EXPECT_EQ(ws.readouts.Edit5, readoutsBefore.Edit5);
  EXPECT_EQ(host.outerSizes.size(), sizesBefore);
  EXPECT_EQ(ReadFile(*ws.tracePath), "");
}

// One file is refused for its content, one because it is absent and one for its extension. Test
// names may not contain dots, so the name is cut there: "text.bmp" becomes "text".
INSTANTIATE_TEST_SUITE_P(
    Files, OpenRefusal,
    ::testing::Values(BadFile{"text.bmp", "this is not a picture", "BM"},
                      BadFile{"missing.bmp", "", "No such file or directory"},
                      BadFile{"picture.png", "\x89PNG\r\n", "Unknown picture file extension (.png)"}),
    [](const auto& tp) { const std::string n = tp.param.name; return n.substr(0, n.find('.')); });

// The first open starts on the grid as soon as the file's header gives the
// size; when the rest of the file then fails to load, that work is dropped:
// still no grid, no size set, an empty trace, and the next open works.
TEST_F(OpenCommandTest, AFirstPictureThatFailsAfterItsHeaderLeavesNoGrid) {
  const std::string good = SaveBitmap("good.bmp", Bitmap(1200, 900, RGB(10, 20, 30)));
  std::string bytes = ReadFile(good);
  // Half the bytes keep the header at the front intact and cut into the pixel rows, so the size is
  // known before loading fails.
  bytes.resize(bytes.size() / 2);
  const std::string cut = dir / "cut.bmp";
  testing::WriteFile(cut, bytes);
  EXPECT_THROW(Open(cut), EInvalidGraphic);
  EXPECT_FALSE(ws.grid);
  EXPECT_TRUE(host.outerSizes.empty());
  EXPECT_EQ(ReadFile(*ws.tracePath), "");

  Open(good);
  ASSERT_TRUE(ws.grid);
  EXPECT_EQ(ws.grid->Width(), 1200);
  EXPECT_EQ(ws.grid->Height(), 900);
  EXPECT_EQ((*ws.grid)(1199, 899).Confidence, 0.0f);
  EXPECT_EQ(Trace().size(), 1200u * 900u);
}

TEST_F(OpenCommandTest, ATraceThatCannotBeCreatedIsReportedOnceAndConversionGoesOn) {
  // The parent folder does not exist, so the file cannot be created.
  ws.tracePath = dir / "no-such-folder/cp.txt";
  Open(SaveBitmap("a.bmp", Bitmap(2, 2, RGB(0, 0, 0))));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].find(*ws.tracePath), std::string::npos);
  EXPECT_NE(host.messages[0].find("No such file or directory"), std::string::npos);
  ASSERT_TRUE(ws.grid);
  EXPECT_EQ((*ws.grid)(1, 1).L, 0.0);
  // Black has L = 0 but Fx = 16/116, so this value tells a converted cell from one that is merely
  // zero.
  EXPECT_EQ((*ws.grid)(1, 1).Fx, 16.0 / 116.0);
}

TEST_F(OpenCommandTest, WithoutATracePathNothingIsWritten) {
  // From here on Trace() must not be called, since it dereferences the path.
  ws.tracePath.reset();
  Open(SaveBitmap("a.bmp", Bitmap(2, 2)));
  EXPECT_TRUE(host.messages.empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "cp.txt"));
  EXPECT_EQ(ws.grid->Width(), 2);
}

// An icon is shown and sized for, but its pixels cannot be read: the
// command fails at the first pixel, with no trace line written.
TEST_F(OpenCommandTest, AnIconLoadsButCannotBeConverted) {
  // A 2 x 2 icon of 32-bit pixels with its AND mask.
  std::string ico("\0\0\1\0\1\0", 6);
  // The length is given because the bytes contain zeros, at which a plain C string would end.
  const std::string entryTail("\2\2\0\0\1\0\x20\0", 8);
  // 40 bytes of header, 2 * 2 pixels of 4 bytes, and 2 mask rows padded to 4 bytes each: 64 in
  // all, matching what is appended below.
  const std::uint32_t dibSize = 40 + 16 + 8;
  ico += entryTail;
  // Integers are copied as they lie in memory, which gives the file's byte order on a
  // little-endian machine.
  ico += std::string(reinterpret_cast<const char*>(&dibSize), 4);
  // The image data starts after the 6 + 8 + 4 + 4 bytes written before it.
  const std::uint32_t offset = 22;
  ico += std::string(reinterpret_cast<const char*>(&offset), 4);
  std::string dib(40, '\0');
  // The height in an icon's header counts the colour rows and the mask rows together, hence 4 for
  // a 2 x 2 icon.
  const std::uint32_t hdr = 40, w = 2, h = 4;
  const std::uint16_t planes = 1, bits = 32;
  std::memcpy(&dib[0], &hdr, 4);
  std::memcpy(&dib[4], &w, 4);
  std::memcpy(&dib[8], &h, 4);
  std::memcpy(&dib[12], &planes, 2);
  std::memcpy(&dib[14], &bits, 2);
  ico += dib;
  ico += std::string(16, '\x7f');
  ico += std::string(8, '\0');
  const std::string path = dir / "pic.ico";
  testing::WriteFile(path, ico);
  try {
    Open(path);
    FAIL() << "an icon was converted";
  } catch (const EInvalidGraphicOperation& e) {
    EXPECT_EQ(e.Message(), "Can only modify an image if it contains a bitmap");
  }
  // Size and readouts are set before the conversion starts, so they already show the icon when it
  // fails.
  EXPECT_EQ(ws.W(), 2);
  EXPECT_EQ(ws.readouts.Edit4, "2");
  EXPECT_EQ(host.outerSizes.back(), std::make_pair(2, 2));
  EXPECT_EQ(ReadFile(*ws.tracePath), "");
}

}  // namespace
}  // namespace fillfront

namespace fillfront {
namespace {

struct ConversionCase {
  const char* name;
  int w, h;
  int repeatedShare;  // of 8: how much of the picture repeats a few colours
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. It makes failures name the picture instead of dumping its bytes.
void PrintTo(const ConversionCase& c, std::ostream* os) {
  *os << c.name << " " << c.w << " x " << c.h;
}

class ConvertPixelsTest : public ::testing::TestWithParam<ConversionCase> {};

// The conversion is cut into blocks, spread over threads, reuses the work
// of colours seen before (or, on pictures that hardly repeat a colour,
// converts directly) and counts the x of the trace lines up as text; none
// of that may show.  Pictures of many blocks give the same trace and cells
// as converting one pixel at a time.
TEST_P(ConvertPixelsTest, MatchesConvertingOnePixelAtATime) {
  const ConversionCase& picture = GetParam();
  const int w = picture.w, h = picture.h;
  Bitmap b(w, h);
  // A fixed start gives the same picture on every run. The arithmetic below wraps modulo 2^32,
  // which is well defined for unsigned numbers.
  std::uint32_t state = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      state = state * 1664525u + 1013904223u;
      // Tiles of 13 x 7 pixels are numbered diagonally modulo 8. With a share of 4, x = 60, y = 0
      // falls in tile 4 and is random, while x = 50 falls in tile 3 and repeats. A share of 0
      // repeats nothing, 8 everything.
      const bool repeat = (x / 13 + y / 7) % 8 < picture.repeatedShare;
      // The repeated part has 5 * 3 = 15 colours; the random part takes the upper 24 bits of the
      // state.
      b.SetPixel(x, y, repeat ? RGB(x % 5 * 50, y % 3 * 100, 7) : (state >> 8));
    }
  Workspace ws;
  Picture p;
  p.kind = PictureKind::Bitmap;
  p.pixels = b;
  ws.Image1.SetPicture(std::move(p));
  // The open command is not involved here, so the picture and a grid of its size are put in place
  // by hand.
  ws.grid = Grid::Build(w, h);
  testing::TempDir dir;
  const std::string path = dir / "trace.txt";
  {
    TraceFile trace;
    trace.Open(path);
    ConvertPixels(ws, &trace);
    // Closed before the file is read back below, so that no line is still waiting to be written.
    trace.Close();
  }
  std::string expected;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TColor c = b.Pixel(x, y);
      Inpaint cell;
      RgbToLab(cell, RedOf(c), GreenOf(c), BlueOf(c));
      char line[kMaxTraceLine];
      expected.append(line, FormatTraceLine(line, x, y, cell.L, cell.A, cell.B));
      const Inpaint& got = (*ws.grid)(x, y);
      // Compares bits, so even 0.0 and -0.0 differ. This relies on the nine doubles lying together
      // with L first; moving fields in Inpaint would break it.
      ASSERT_EQ(std::memcmp(&got.L, &cell.L, 9 * sizeof(double)), 0) << x << "," << y;
      ASSERT_EQ(got.Confidence, 0.0f);
    }
  // Compared inside EXPECT_TRUE so that a failure does not print two texts of many thousand lines.
  EXPECT_TRUE(testing::ReadFile(path) == expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, ConvertPixelsTest,
    // x runs past 9, 99, 999 and 9999; y past 99.
    ::testing::Values(ConversionCase{"HalfRepeated", 1234, 157, 4},
                      ConversionCase{"AllRandom", 1234, 157, 0},
                      ConversionCase{"AllRepeated", 1234, 157, 8},
                      ConversionCase{"Wide", 10011, 13, 2},
                      ConversionCase{"OneColumn", 1, 70000, 4}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace fillfront
