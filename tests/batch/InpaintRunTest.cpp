/*
 * Runs RunInpaint on real files in a temporary folder and checks its exit status, its error text
 * and the pictures it writes. The helpers build pictures and holes of one fixed size from small
 * numbers, so a test can make the same input twice: as a file for the run, and in memory for
 * FillMaskedPicture, whose result is the expected output. Single pictures, runs that must fail and
 * whole folders are covered, along with the naming rules for masks and outputs.
 */
#include "batch/InpaintRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "batch/ScriptRunner.h"
#include "fill/MaskFill.h"
#include "marking/HoleMask.h"
#include "platform/ImageWriters.h"
#include "platform/PhotoFiles.h"
#include "support/TempDir.h"

namespace fillfront::batch {
namespace {

using fillfront::testing::TempDir;

constexpr int kW = 60;
constexpr int kH = 44;

// The seed shifts only the red channel, which is enough to tell the pictures apart: with seed 1,
// pixel (0, 0) is (41, 60, 90). The remainders keep each channel below 256.
Bitmap Picture(unsigned seed) {
  Bitmap b(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      b.SetPixel(x, y, RGB(40 + (x * 7 + static_cast<int>(seed)) % 150, 60 + (y * 5) % 120,
                           90 + ((x + y) * 3) % 100));
  return b;
}

// A hole of 12 x 10 at (x, 15), white on black.
std::vector<std::uint8_t> HoleAt(int x) {
  std::vector<std::uint8_t> hole(static_cast<std::size_t>(kW) * kH, 0);
  // x may be at most 48; beyond that the run of 12 would pass column 59 and spill into the next
  // row. HoleAt(20) starts at index 15 * 60 + 20 = 920.
  for (int y = 15; y < 25; ++y)
    for (int i = x; i < x + 12; ++i) hole[static_cast<std::size_t>(y) * kW + i] = 1;
  return hole;
}

// Turns the 0 and 1 of the hole into black and white, so one vector can serve both the mask file
// and the direct call to FillMaskedPicture.
void SaveMask(const std::vector<std::uint8_t>& hole, const std::string& path) {
  std::vector<std::uint8_t> grey(hole.size());
  for (std::size_t i = 0; i < hole.size(); ++i) grey[i] = hole[i] ? 255 : 0;
  SavePngGrey(grey, kW, kH, path);
}

struct InpaintResult {
  int status;
  std::string err;
};

InpaintResult Inpaint(const std::string& picture, const std::string& mask, const std::string& out,
            InpaintOptions options = {}) {
  std::ostringstream err;
  const int status = RunInpaint(picture, mask, out, options, err);
  return {status, err.str()};
}

TEST(Inpaint, OnePictureIsTheLibrarysFill) {
  TempDir dir;
  const Bitmap picture = Picture(1);
  // PNG is lossless, so the run reads exactly these pixels and its output can be compared for
  // equality.
  SavePngRgb(picture, dir / "p.png");
  const std::vector<std::uint8_t> hole = HoleAt(20);
  SaveMask(hole, dir / "m.png");
  InpaintOptions options;
  // The same 2 appears in the FillSettings of the expected picture; change both together.
  options.grow = 2;
  const InpaintResult r = Inpaint(dir / "p.png", dir / "m.png", dir / "out.png", options);
  EXPECT_EQ(r.status, kExitSuccess) << r.err;
  EXPECT_EQ(r.err, "");
  const DecodedPicture out = ReadPictureFile(dir / "out.png", 1u << 30);
  EXPECT_EQ(out.pixels, FillMaskedPicture(picture, hole, FillSettings{2, 0}));
}

TEST(Inpaint, APhotographKeepsItsMetadataInJpeg) {
  TempDir dir;
  PhotoMetadata metadata;
  metadata.icc = {7, 7, 7};
  metadata.exif = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  SaveJpeg(Picture(2), dir / "p.jpg", 95, metadata);
  SaveMask(HoleAt(30), dir / "m.png");
  InpaintOptions options;
  options.jpegQuality = 80;
  // The upper-case, four-letter ending also checks that such a name is accepted as a JPEG output.
  const InpaintResult r = Inpaint(dir / "p.jpg", dir / "m.png", dir / "out.JPEG", options);
  ASSERT_EQ(r.status, kExitSuccess) << r.err;
  const DecodedPicture out = ReadPictureFile(dir / "out.JPEG", 1u << 30);
  // JPEG is lossy, so the test compares the width and the metadata but not the pixels.
  EXPECT_EQ(out.pixels.Width(), kW);
  EXPECT_EQ(out.metadata, metadata);
}

struct BadRun {
  const char* name;
  std::string mask;  // in the folder
  std::string out;
  std::string says;
};

std::ostream& operator<<(std::ostream& os, const BadRun& b) { return os << b.name; }

class BadRuns : public ::testing::TestWithParam<BadRun> {};

TEST_P(BadRuns, ReportThePictureAndWriteNothing) {
  TempDir dir;
  SavePngRgb(Picture(3), dir / "p.png");
  SaveMask(HoleAt(10), dir / "good.png");
  // This mask has the picture's size, so the run fails for having nothing to fill and not for a
  // mismatch.
  SaveMask(std::vector<std::uint8_t>(static_cast<std::size_t>(kW) * kH, 0), dir / "empty.png");
  SavePngGrey(std::vector<std::uint8_t>(10 * 10, 255), 10, 10, dir / "small.png");
  const BadRun& b = GetParam();
  const InpaintResult r = Inpaint(dir / "p.png", dir / b.mask, dir / b.out);
  EXPECT_EQ(r.status, kExitCommandFailed);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // message must open with the picture's path even when the mask or the output name is at fault.
  EXPECT_EQ(r.err.rfind("fillfront-batch: " + (dir / "p.png") + ": ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(b.says), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir / b.out));
}

// The lambda makes the row's name part of the test's name, so each name must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Inpaint, BadRuns,
    ::testing::Values(BadRun{"MissingMask", "none.png", "o.png", "none.png"},
                      BadRun{"MaskOfAnotherSize", "small.png", "o.png",
                             "is 10 x 10 pixels, the picture 60 x 44"},
                      BadRun{"EmptyMask", "empty.png", "o.png", "沒有需要填補的區域"},
                      BadRun{"OutputEndingUnknown", "good.png", "o.tif", "must end in .png"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Inpaint, AFolderIsFilledPictureByPictureAndAFailureSkipsOnlyItsPicture) {
  TempDir dir;
  const std::filesystem::path in = dir.path() / "in";
  const std::filesystem::path masks = dir.path() / "masks";
  // Neither "out" nor "deeper" is created here, so the run has to make both levels itself.
  const std::filesystem::path out = dir.path() / "out" / "deeper";
  std::filesystem::create_directories(in);
  std::filesystem::create_directories(masks);
  // a.png: a mask of the same name; b.jpg: its mask as b.png; c.bmp: none;
  // notes.txt: not a picture, left alone.
  SavePngRgb(Picture(4), (in / "a.png").string());
  SaveJpeg(Picture(5), (in / "b.jpg").string());
  SaveBmp24(Picture(6), (in / "c.bmp").string());
  SaveBytes("notes", 5, (in / "notes.txt").string());
  SaveMask(HoleAt(5), (masks / "a.png").string());
  SaveMask(HoleAt(40), (masks / "b.png").string());
  for (const unsigned jobs : {1u, 2u}) {
    // Clears the previous pass's pictures; otherwise the checks with two workers could succeed on
    // files left by one worker.
    std::filesystem::remove_all(dir.path() / "out");
    InpaintOptions options;
    options.workers = jobs;
    const InpaintResult r = Inpaint(in.string(), masks.string(), out.string(), options);
    EXPECT_EQ(r.status, kExitCommandFailed);
    // The whole error text is compared, so a.png, b.jpg and notes.txt must add no message of their
    // own, while the one failure still decides the exit status.
    EXPECT_EQ(r.err, "fillfront-batch: " + (in / "c.bmp").string() + ": no mask of that name in \"" +
                         masks.string() + "\"\n");
    EXPECT_TRUE(std::filesystem::exists(out / "a.png"));
    EXPECT_TRUE(std::filesystem::exists(out / "b.jpg"));
    EXPECT_FALSE(std::filesystem::exists(out / "c.bmp"));
    EXPECT_FALSE(std::filesystem::exists(out / "notes.txt"));
    EXPECT_EQ(ReadPictureFile((out / "a.png").string(), 1u << 30).pixels,
              FillMaskedPicture(Picture(4), HoleAt(5)))
        << jobs << " at once";
  }
}

TEST(Inpaint, MaskNamesAndOutputNames) {
  TempDir dir;
  // One byte is no valid picture, but the lookup is expected to succeed, so only the names matter.
  // photo.jpg has no mask of its own full name and gets photo.png, which shares its stem.
  SaveBytes("x", 1, dir / "photo.png");
  SaveBytes("x", 1, dir / "other.jpg");
  EXPECT_EQ(MaskFor(dir.path().string(), "photo.jpg"), dir / "photo.png");
  EXPECT_EQ(MaskFor(dir.path().string(), "photo.png"), dir / "photo.png");
  EXPECT_EQ(MaskFor(dir.path().string(), "nothing.png"), std::nullopt);
  EXPECT_EQ(OutputNameFor("a.JPG"), "a.JPG");
  EXPECT_EQ(OutputNameFor("b.webp"), "b.png");
}

TEST(Inpaint, AFolderBesideAFileIsAUsageError) {
  TempDir dir;
  SavePngRgb(Picture(1), dir / "p.png");
  // Both ways of mixing a file and a folder are tried, and each must give the usage status, not
  // the one for a failed picture.
  EXPECT_EQ(Inpaint(dir / "p.png", dir.path().string(), dir / "o.png").status, kExitUsage);
  EXPECT_EQ(Inpaint(dir.path().string(), dir / "p.png", dir / "o").status, kExitUsage);
}

}  // namespace
}  // namespace fillfront::batch
