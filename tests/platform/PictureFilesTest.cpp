/*
 * Writes small picture files into a temporary folder, loads them through LoadPictureFromFile or
 * PeekBitmapSize, and compares the pixels, kind, size or exact error text with a table row.
 * Builder functions assemble BMP, icon and metafile bytes in memory, so a case can break one field
 * and leave the rest valid. The case tables pair those bytes with the expected result, and a
 * parameterised test body does the writing and loading. The full BMP files come from the folder
 * named by FILLFRONT_TEST_DATA, so those tests need that data to be present.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/BmpReader.h"
#include "platform/Exceptions.h"
#include "support/Bytes.h"
#include "platform/PictureFiles.h"
#include "support/TempDir.h"

namespace fillfront {
namespace {

using testing::Bytes;
using testing::FromRows;
using testing::Put16;
using testing::Put32;
using testing::ReadBytes;
using testing::Rows;
using testing::WriteBytes;

// 16,777,216 pixels: ample for the small pictures here, yet below the 60000 x 60000 and 70000 x
// 70000 claims that must be refused.
constexpr std::uint64_t kManyPixels = 1u << 24;


// The test name of a table row.
template <typename T>
std::string NameOf(const ::testing::TestParamInfo<T>& row) {
  // googletest accepts letters, digits and underscores in this name and needs it unique within the
  // suite, so a row's name field has to obey both.
  return row.param.name;
}

// Expects LoadPictureFromFile to throw E with exactly this message.
template <typename E>
void ExpectLoadError(const std::string& path, const std::string& message,
                     std::uint64_t maxPixels = kManyPixels) {
  // An exception of another type is not caught here; it escapes to googletest, which fails the
  // test. That is how the error class is checked along with the text.
  try {
    (void)LoadPictureFromFile(path, maxPixels);
    ADD_FAILURE() << path << " loaded without complaint";
  } catch (const E& e) {
    EXPECT_EQ(e.Message(), message);
  }
}

// ------------------------------------------------------------ size hint

// A file header and the start of an information header: enough for the
// size to be read ahead of the load.
Bytes BmpStart(std::uint32_t headerSize, std::int32_t width, std::int32_t height) {
  // The file header takes 14 bytes, which puts the header size at offset 14 and the width at 18.
  // Both branches below end at 26 bytes in total.
  Bytes b = {'B', 'M'};
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 54);
  Put32(b, headerSize);
  // The 12-byte core header stores width and height as 16-bit values, where the longer headers use
  // 32 bits.
  if (headerSize == 12) {
    Put16(b, static_cast<std::uint32_t>(width));
    Put16(b, static_cast<std::uint32_t>(height));
    Put16(b, 1);
    Put16(b, 24);
  } else {
    // The cast keeps the two's complement bits, so a height of -5 is stored as 0xFFFFFFFB, the
    // mark of rows stored top first.
    Put32(b, static_cast<std::uint32_t>(width));
    Put32(b, static_cast<std::uint32_t>(height));
  }
  return b;
}

// One file and the size expected from it. The name doubles as the test name, and the value
// "Folder" also changes what the test body creates.
struct PeekCase {
  const char* name;
  const char* file;  // inside the temporary folder
  Bytes bytes;       // empty: the file is not written
  int width;         // 0: no size expected
  int height;
};

class SizeHint : public ::testing::TestWithParam<PeekCase> {};

TEST_P(SizeHint, ComesFromABitmapHeaderOnly) {
  const PeekCase& c = GetParam();
  testing::TempDir dir;
  const std::string path = dir / c.file;
  if (!c.bytes.empty()) WriteBytes(path, c.bytes);
  // This depends on the row's name: renamed, the row would silently become a second missing-file
  // case.
  if (std::string(c.name) == "Folder") std::filesystem::create_directory(path);
  // The limit of 1000 pixels is what the table is built around: 40 x 25 is exactly 1000 and
  // passes, 40 x 26 is 1040 and gives no size.
  const auto size = PeekBitmapSize(path, 1000);
  if (c.width == 0) {
    // The streamed text is evaluated only when the expectation fails, which is when size holds a
    // value, so the dereference is valid.
    EXPECT_FALSE(size) << size->width << " x " << size->height;
  } else {
    // Must be an ASSERT: it leaves the test before the lines below dereference an empty result.
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, c.width);
    EXPECT_EQ(size->height, c.height);
  }
}

// Works on its own copy. An n beyond the size would pad with zeros instead of cutting.
Bytes Cut(Bytes b, std::size_t n) {
  b.resize(n);
  return b;
}

// Truncated is one byte short of the 26 that BmpStart writes. Icon carries the same bytes as
// InfoHeader, so the extension alone makes the difference. HugeClaim uses the lowest 32-bit
// height, which has no positive counterpart in 32 bits; it is written as a subtraction because
// 2147483648 does not fit an int literal.
INSTANTIATE_TEST_SUITE_P(
    Files, SizeHint,
    ::testing::Values(PeekCase{"InfoHeader", "a.bmp", BmpStart(40, 7, 5), 7, 5},
                      PeekCase{"TopDownRows", "a.bmp", BmpStart(124, 7, -5), 7, 5},
                      PeekCase{"Os2CoreHeader", "a.bmp", BmpStart(12, 3, 2), 3, 2},
                      PeekCase{"UpperCaseExtension", "a.BMP", BmpStart(40, 7, 5), 7, 5},
                      PeekCase{"AtTheLimit", "a.bmp", BmpStart(40, 40, 25), 40, 25},
                      PeekCase{"AboveTheLimit", "a.bmp", BmpStart(40, 40, 26), 0, 0},
                      PeekCase{"HugeClaim", "a.bmp", BmpStart(40, 2147483647, -2147483647 - 1), 0, 0},
                      PeekCase{"ZeroWidth", "a.bmp", BmpStart(40, 0, 5), 0, 0},
                      PeekCase{"NegativeWidth", "a.bmp", BmpStart(40, -7, 5), 0, 0},
                      PeekCase{"NoSignature", "a.bmp", Bytes(30, 'x'), 0, 0},
                      PeekCase{"Truncated", "a.bmp", Cut(BmpStart(40, 7, 5), 25), 0, 0},
                      PeekCase{"Icon", "a.ico", BmpStart(40, 7, 5), 0, 0},
                      PeekCase{"Missing", "a.bmp", {}, 0, 0},
                      PeekCase{"Folder", "d.bmp", {}, 0, 0}),
    [](const auto& row) { return std::string(row.param.name); });

// ------------------------------------------------------------ extensions

struct ExtensionCase {
  const char* name;  // file name inside the temporary folder (need not exist)
  const char* message;
};

class UnknownExtension : public ::testing::TestWithParam<ExtensionCase> {};

// The files are never created, so the extension has to be judged before the file is opened;
// otherwise a file error would surface instead of EInvalidGraphic.
TEST_P(UnknownExtension, IsRefusedNamingTheExtensionAsWritten) {
  testing::TempDir dir;
  ExpectLoadError<EInvalidGraphic>(dir / GetParam().name, GetParam().message);
}

// No name generator is passed, so the tests are numbered; file names with dots would not be valid
// test names. Only the last extension counts: picture.bmp.gz is reported as .gz.
INSTANTIATE_TEST_SUITE_P(
    Names, UnknownExtension,
    ::testing::Values(ExtensionCase{"picture.png", "Unknown picture file extension (.png)"},
                      ExtensionCase{"picture.JPG", "Unknown picture file extension (.JPG)"},
                      ExtensionCase{"picture.bmpx", "Unknown picture file extension (.bmpx)"},
                      ExtensionCase{"picture.bmp.gz", "Unknown picture file extension (.gz)"},
                      ExtensionCase{"picture", "Unknown picture file extension ()"},
                      ExtensionCase{"picture.", "Unknown picture file extension ()"},
                      // The dot of a folder name does not count.
                      ExtensionCase{"folder.bmp/picture", "Unknown picture file extension ()"}));

// ----------------------------------------------------------- file errors

class UnreadableFile : public ::testing::TestWithParam<const char*> {};

TEST_P(UnreadableFile, MissingFileGivesTheSystemsReason) {
  testing::TempDir dir;
  const std::string path = dir / (std::string("missing.") + GetParam());
  // The ending is the system's own wording for a missing file, so the match depends on the
  // platform's error texts.
  ExpectLoadError<EFileError>(path, "Cannot open file \"" + path + "\". No such file or directory");
}

// On Linux a folder can be opened for reading and fails only at the first read, so a successful
// open is not enough to tell it from a file.
TEST_P(UnreadableFile, FolderIsRefusedAsAFolder) {
  testing::TempDir dir;
  const std::string path = dir / (std::string("folder.") + GetParam());
  std::filesystem::create_directory(path);
  ExpectLoadError<EFileError>(path,
                              "Cannot open file \"" + path + "\". It is a directory, not a file");
}

// Both tests run for these four extensions, which holds the loaders of the different formats to
// the same wording.
INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableFile, ::testing::Values("bmp", "ico", "wmf", "emf"));

// ----------------------------------------------------------------- BMP

const std::string kSuite = std::string(FILLFRONT_TEST_DATA) + "/bmpsuite/";

class BmpFile : public ::testing::TestWithParam<const char*> {};

// Comparing with DecodeBmp on the same bytes checks that the extension leads to the BMP decoder
// and that its result arrives unchanged. The literal 127 x 64 is a check that does not rest on the
// decoder.
TEST_P(BmpFile, LoadsAsABitmapWhateverTheExtensionsCase) {
  testing::TempDir dir;
  const Bytes bytes = ReadBytes(kSuite + "g/pal8.bmp");
  // ReadBytes returns an empty vector for a missing file, so absent test data stops the test here
  // with a clear cause.
  ASSERT_FALSE(bytes.empty());
  const std::string path = dir / (std::string("picture.") + GetParam());
  WriteBytes(path, bytes);
  const Picture p = LoadPictureFromFile(path, kManyPixels);
  EXPECT_EQ(p.kind, PictureKind::Bitmap);
  EXPECT_EQ(p.pixels, DecodeBmp(bytes.data(), bytes.size(), kManyPixels));
  EXPECT_EQ(p.Width(), 127);
  EXPECT_EQ(p.Height(), 64);
}

INSTANTIATE_TEST_SUITE_P(Extensions, BmpFile, ::testing::Values("bmp", "BMP", "Bmp"));

TEST(BmpFileRefusal, HugeClaimedSizeInASmallFileIsTooLarge) {
  testing::TempDir dir;
  Bytes file = ReadBytes(kSuite + "g/rgb24.bmp");
  // Makes sure the resize below really cuts the file; on a shorter one it would append zeros.
  ASSERT_GT(file.size(), 300u);
  file.resize(300);
  // Width and height 60000 x 60000 in the information header.
  for (std::size_t at : {18u, 22u}) {
    // Little-endian 0xEA60 is 234 * 256 + 96 = 60000. The upper two bytes are cleared so nothing
    // of the old value remains.
    file[at] = 0x60;
    file[at + 1] = 0xEA;
    file[at + 2] = file[at + 3] = 0;
  }
  const std::string path = dir / "big.bmp";
  WriteBytes(path, file);
  // With 300 bytes the pixel data is missing too, so this message also shows that the claimed size
  // is checked before the data length.
  ExpectLoadError<EInvalidGraphic>(
      path, "BMP picture of 60000 x 60000 pixels is too large for this machine's memory");
}

// Five bytes are too few for any header, yet the expected complaint is about the signature, so
// that test has to come before a length error.
TEST(BmpFileRefusal, DamagedFileSaysWhatIsWrong) {
  testing::TempDir dir;
  const std::string path = dir / "text.bmp";
  WriteBytes(path, Bytes{'h', 'e', 'l', 'l', 'o'});
  ExpectLoadError<EInvalidGraphic>(path, "Not a BMP file: missing the BM signature");
}

// ----------------------------------------------------------------- icons

// One image of an icon file: a DIB with its AND mask, or PNG bytes.
struct IconImage {
  // The defaults matter for PNG entries: PngImage sets just the flag, so BuildIcon writes these 24
  // bits into its directory entry.
  int width = 1;
  int height = 1;
  int bits = 24;
  std::vector<TColor> palette;
  Bytes xorRows;  // as stored, bottom row first, padded
  Bytes andRows;  // as stored; empty leaves the mask out
  bool png = false;
};

// DIB rows are stored in multiples of four bytes. A 9-byte row gets 3 zeros and a 1-byte mask row
// gets 3; the outer % 4 turns the 4 computed for an 8-byte row into 0.
Bytes PaddedRows(const std::vector<Bytes>& rows) {
  Bytes out;
  for (const Bytes& r : rows) {
    out.insert(out.end(), r.begin(), r.end());
    out.resize(out.size() + (4 - r.size() % 4) % 4, 0);
  }
  return out;
}

IconImage PngImage() {
  IconImage im;
  im.png = true;
  return im;
}

Bytes ImageBytes(const IconImage& im) {
  Bytes b;
  if (im.png) {
    // The PNG signature and the start of an IHDR chunk, zero-filled to 64 bytes. It can be
    // recognised as PNG but not decoded, so a case passes only if the image is skipped.
    b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    b.resize(64, 0);
    return b;
  }
  Put32(b, 40);
  Put32(b, static_cast<std::uint32_t>(im.width));
  // An icon's DIB header counts the colour rows and the mask rows together, so a picture 2 high is
  // stored as 4. The height stays doubled when andRows is empty, which is what makes the mask
  // missing rather than undeclared.
  Put32(b, static_cast<std::uint32_t>(2 * im.height));
  Put16(b, 1);
  Put16(b, static_cast<std::uint32_t>(im.bits));
  Put32(b, 0);  // BI_RGB
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  // The real number of entries is written because Image4 has 4 colours where 4 bits would allow
  // 16; a reader that ignored it would look for the pixels too far on.
  Put32(b, static_cast<std::uint32_t>(im.palette.size()));
  Put32(b, 0);
  // Palette entries are stored blue, green, red and a zero byte, the reverse of the order RGB
  // takes.
  for (TColor c : im.palette) {
    b.push_back(static_cast<std::uint8_t>(BlueOf(c)));
    b.push_back(static_cast<std::uint8_t>(GreenOf(c)));
    b.push_back(static_cast<std::uint8_t>(RedOf(c)));
    b.push_back(0);
  }
  b.insert(b.end(), im.xorRows.begin(), im.xorRows.end());
  b.insert(b.end(), im.andRows.begin(), im.andRows.end());
  return b;
}

// Lays out the 6-byte directory header, one 16-byte entry per image, then the image bodies in the
// same order. Type 1 is an icon and 2 a cursor.
Bytes BuildIcon(const std::vector<IconImage>& images, std::uint16_t type = 1) {
  Bytes file;
  Put16(file, 0);
  Put16(file, type);
  Put16(file, static_cast<std::uint32_t>(images.size()));
  std::vector<Bytes> bodies;
  // The bodies are built first because the entries need their sizes and offsets.
  for (const IconImage& im : images) bodies.push_back(ImageBytes(im));
  // With two images the first body starts at 6 + 32 = 38; the loop then moves the offset on by
  // each body's size.
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    // The field is one byte, in which 0 stands for 256. A width of 70000 wraps to 112 here, so the
    // true size of the huge image is found only in its DIB header.
    file.push_back(static_cast<std::uint8_t>(images[i].png ? 0 : images[i].width));
    file.push_back(static_cast<std::uint8_t>(images[i].png ? 0 : images[i].height));
    file.push_back(0);
    file.push_back(0);
    Put16(file, 1);
    Put16(file, static_cast<std::uint32_t>(images[i].bits));
    Put32(file, static_cast<std::uint32_t>(bodies[i].size()));
    Put32(file, offset);
    offset += static_cast<std::uint32_t>(bodies[i].size());
  }
  for (const Bytes& b : bodies) file.insert(file.end(), b.begin(), b.end());
  return file;
}

// The twelve components of A to D all differ, so swapped channels or misplaced pixels cannot
// cancel out in a comparison.
constexpr TColor W = kWhite;
constexpr TColor A = RGB(0x10, 0x20, 0x30);
constexpr TColor B = RGB(0x40, 0x50, 0x60);
constexpr TColor C = RGB(0x70, 0x80, 0x90);
constexpr TColor D = RGB(0xA0, 0xB0, 0xC0);

// A 3 x 2 24-bit image: top row A B C, bottom row D A B.
IconImage Image24(Bytes andRows) {
  IconImage im;
  im.width = 3;
  im.height = 2;
  im.bits = 24;
  // The first row listed is the bottom one, and its bytes run blue, green, red: C0 B0 A0 is D.
  // Nine bytes per row are padded to 12.
  im.xorRows = PaddedRows({{0xC0, 0xB0, 0xA0, 0x30, 0x20, 0x10, 0x60, 0x50, 0x40},
                           {0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0x90, 0x80, 0x70}});
  im.andRows = std::move(andRows);
  return im;
}

// A 2 x 2 24-bit image: top row C D, bottom row A B.
IconImage Image24Square() {
  IconImage im;
  im.width = 2;
  im.height = 2;
  im.bits = 24;
  im.xorRows = PaddedRows({{0x30, 0x20, 0x10, 0x60, 0x50, 0x40}, {0x90, 0x80, 0x70, 0xC0, 0xB0, 0xA0}});
  im.andRows = PaddedRows({{0x00}, {0x00}});
  return im;
}

// A 2 x 2 image through a 4-entry palette, every pixel the palette's D.
IconImage Image4() {
  IconImage im;
  im.width = 2;
  im.height = 2;
  im.bits = 4;
  im.palette = {A, B, C, D};
  // Two 4-bit pixels share a byte, so 0x33 is palette index 3 twice.
  im.xorRows = PaddedRows({{0x33}, {0x33}});
  im.andRows = PaddedRows({{0x00}, {0x00}});
  return im;
}

// A 2 x 1 32-bit image: B G R alpha for each pixel.
IconImage Image32(std::uint8_t alpha0, std::uint8_t alpha1, std::uint8_t mask) {
  IconImage im;
  im.width = 2;
  im.height = 1;
  im.bits = 32;
  // Two pixels of four bytes fill 8 bytes, so this row needs no padding. In the mask the highest
  // bit belongs to the left pixel: 0x40 hides the right one.
  im.xorRows = {0x30, 0x20, 0x10, alpha0, 0x60, 0x50, 0x40, alpha1};
  im.andRows = PaddedRows({{mask}});
  return im;
}

struct IconCase {
  std::string name;
  Bytes file;
  Rows expected;
};

// Lets googletest print a failing case by name rather than as a dump of its bytes.
std::ostream& operator<<(std::ostream& os, const IconCase& c) { return os << c.name; }

std::vector<IconCase> IconCases() {
  const Bytes noMask = PaddedRows({{0x00}, {0x00}});
  // Bottom row's first pixel and top row's last pixel transparent.
  const Bytes twoHoles = PaddedRows({{0x80}, {0x20}});
  IconImage mono;
  mono.width = 3;
  mono.height = 1;
  mono.bits = 1;
  mono.palette = {C, D};
  // 0xA0 is 1010 0000 in binary; the first three bits 1, 0, 1 pick D, C, D.
  mono.xorRows = PaddedRows({{0xA0}});
  mono.andRows = PaddedRows({{0x00}});
  IconImage withoutMask = Image24({});
  // The choice between images is listed in both orders, so neither "first" nor "last" can pass for
  // "largest": 3 x 2 beats 2 x 2, and at equal size 24 bits beat 4. Alpha counts only if some
  // pixel has a nonzero value: with 0 and 255 the first pixel turns white, with 0 and 0 it keeps
  // its colour and the mask alone decides.
  return {
      {"Opaque24", BuildIcon({Image24(noMask)}), {{A, B, C}, {D, A, B}}},
      {"AndMaskShowsWhite", BuildIcon({Image24(twoHoles)}), {{A, B, W}, {W, A, B}}},
      {"MissingAndMaskIsOpaque", BuildIcon({withoutMask}), {{A, B, C}, {D, A, B}}},
      {"LargestImageWins", BuildIcon({Image4(), Image24(noMask)}), {{A, B, C}, {D, A, B}}},
      {"LargestImageWinsWhenListedFirst", BuildIcon({Image24(noMask), Image4()}),
       {{A, B, C}, {D, A, B}}},
      {"EqualSizeMoreBitsWins", BuildIcon({Image4(), Image24Square()}), {{C, D}, {A, B}}},
      {"EqualSizeMoreBitsWinsWhenListedFirst", BuildIcon({Image24Square(), Image4()}),
       {{C, D}, {A, B}}},
      {"Paletted", BuildIcon({Image4()}), {{D, D}, {D, D}}},
      {"OneBit", BuildIcon({mono}), {{D, C, D}}},
      {"Alpha0IsWhite", BuildIcon({Image32(0, 255, 0x00)}), {{W, RGB(0x40, 0x50, 0x60)}}},
      {"AlphaAndMaskBothApply", BuildIcon({Image32(0, 255, 0x40)}), {{W, W}}},
      {"AllAlphaZeroMeansNoAlpha", BuildIcon({Image32(0, 0, 0x40)}), {{RGB(0x10, 0x20, 0x30), W}}},
      {"PngImageSkipped", BuildIcon({PngImage(), Image4()}), {{D, D}, {D, D}}},
  };
}

class IconFile : public ::testing::TestWithParam<IconCase> {};

TEST_P(IconFile, ShowsTheLargestDibImage) {
  testing::TempDir dir;
  const std::string path = dir / "icon.ico";
  WriteBytes(path, GetParam().file);
  const Picture p = LoadPictureFromFile(path, kManyPixels);
  EXPECT_EQ(p.kind, PictureKind::Icon);
  EXPECT_EQ(p.pixels, FromRows(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Images, IconFile, ::testing::ValuesIn(IconCases()),
                         NameOf<IconCase>);

TEST(IconFileExtension, IsCaseInsensitive) {
  testing::TempDir dir;
  const std::string path = dir / "icon.ICO";
  WriteBytes(path, BuildIcon({Image4()}));
  EXPECT_EQ(LoadPictureFromFile(path, kManyPixels).kind, PictureKind::Icon);
}

struct IconRefusal {
  std::string name;
  Bytes file;
  std::string message;  // after the path, or the whole message without one
};

std::ostream& operator<<(std::ostream& os, const IconRefusal& c) { return os << c.name; }

// Each row is damaged in a different place, from the directory header down to the pixel data.
std::vector<IconRefusal> IconRefusals() {
  // Only the claimed size grows, the pixel data stays tiny, so the size has to be refused before
  // the data is found too short.
  IconImage huge = Image4();
  huge.width = 70000;
  huge.height = 70000;
  Bytes cutDirectory = BuildIcon({Image4(), Image4()});
  // Two entries need 6 + 32 = 38 bytes. At 20 the count of 2 is still readable but even the first
  // entry, ending at 22, is incomplete.
  cutDirectory.resize(20);
  IconImage truncated = Image24(PaddedRows({{0x00}, {0x00}}));
  // Clearing the mask leaves these 10 bytes as the last of the file. The message asks for 21: a
  // padded row of 12 plus 9, since the last row may lack its padding.
  truncated.xorRows.resize(10);
  truncated.andRows.clear();
  return {
      {"OnlyPngImages", BuildIcon({PngImage(), PngImage()}),
       "Icon file \"PATH\" holds only PNG-compressed images, which are not supported"},
      {"CursorType", BuildIcon({Image4()}, 2), "Not an icon file: \"PATH\" has no icon directory"},
      {"NoImages", BuildIcon({}), "Icon file \"PATH\" holds no images"},
      {"DirectoryCut", cutDirectory,
       "Icon file \"PATH\" is truncated: its directory lists 2 images"},
      {"HugeImage", BuildIcon({huge}),
       "Icon picture of 70000 x 70000 pixels is too large for this machine's memory"},
      {"PixelsCut", BuildIcon({truncated}),
       "Icon file is truncated: pixel data needs 21 bytes but only 10 are present"},
  };
}

class IconFileRefusal : public ::testing::TestWithParam<IconRefusal> {};

TEST_P(IconFileRefusal, SaysWhatIsWrong) {
  testing::TempDir dir;
  const std::string path = dir / "icon.ico";
  WriteBytes(path, GetParam().file);
  std::string message = GetParam().message;
  // Replaces the first PATH by the real path, known only at run time. Messages without the word
  // are compared as they stand.
  if (const auto at = message.find("PATH"); at != std::string::npos) message.replace(at, 4, path);
  ExpectLoadError<EInvalidGraphic>(path, message);
}

INSTANTIATE_TEST_SUITE_P(Files, IconFileRefusal, ::testing::ValuesIn(IconRefusals()),
                         NameOf<IconRefusal>);

// ------------------------------------------------------------- metafiles

// An Aldus placeable metafile: the placeable header, then a standard
// metafile header and the end-of-file record.
Bytes PlaceableWmf(int left, int top, int right, int bottom, int inch) {
  Bytes b;
  Put32(b, 0x9AC6CDD7u);
  Put16(b, 0);
  // Coordinates are signed 16-bit values; the mask keeps their two's complement, so -100 is stored
  // as 0xFF9C.
  for (int v : {left, top, right, bottom}) Put16(b, static_cast<std::uint32_t>(v) & 0xFFFFu);
  Put16(b, static_cast<std::uint32_t>(inch));
  Put32(b, 0);
  Put16(b, 0);  // checksum (not checked)
  // The placeable header ends at byte 22. Here follow the 18-byte standard header and a 6-byte end
  // record; MetafileRefusals cuts and patches at that boundary.
  const Bytes rest = {1, 0, 9, 0, 0, 3, 21, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0,
                      3, 0, 0, 0, 0, 0};
  b.insert(b.end(), rest.begin(), rest.end());
  return b;
}

// Builds an 88-byte header and a 20-byte end record, 108 bytes in total as the header states. Both
// boxes are given as left, top, right, bottom.
Bytes Emf(std::array<int, 4> bounds, std::array<int, 4> frame, std::uint32_t signature = 0x464D4520u) {
  Bytes b;
  Put32(b, 1);
  Put32(b, 88);
  for (int v : bounds) Put32(b, static_cast<std::uint32_t>(v));
  for (int v : frame) Put32(b, static_cast<std::uint32_t>(v));
  Put32(b, signature);
  Put32(b, 0x10000);
  Put32(b, 108);  // bytes
  Put32(b, 2);    // records
  Put16(b, 1);
  Put16(b, 0);
  for (int i = 0; i < 3; ++i) Put32(b, 0);
  // The reference device, 1024 x 768 pixels on 320 x 240 mm, is about 81 pixels per inch. The
  // cases expect 96 for an inch of frame, so a size worked out from these values would fail.
  for (std::uint32_t v : {1024u, 768u, 320u, 240u}) Put32(b, v);
  // EMR_EOF
  for (std::uint32_t v : {14u, 20u, 0u, 16u, 20u}) Put32(b, v);
  return b;
}

struct MetafileCase {
  std::string name;
  std::string fileName;
  Bytes file;
  int width;
  int height;
};

std::ostream& operator<<(std::ostream& os, const MetafileCase& c) { return os << c.name; }

// 1000 units at 2540 per inch give 37.8, so 38; 1 at 192 gives exactly 0.5 and rounds up to 1; 7
// at 1440 gives 0.47 and is raised to 1. In the frame cases the bounds would yield 11 x 11, which
// shows that the frame takes precedence. One inverted side is enough to drop the frame: 50 to 10
// falls back to bounds 10 to 19, ten pixels wide.
std::vector<MetafileCase> MetafileCases() {
  return {
      // Placeable: (right - left) * 96 / units per inch, rounded.
      {"WmfOneInchByHalf", "m.wmf", PlaceableWmf(0, 0, 1440, 720, 1440), 96, 48},
      {"WmfNegativeOrigin", "m.wmf", PlaceableWmf(-100, -50, 100, 50, 96), 200, 100},
      {"WmfRounded", "m.wmf", PlaceableWmf(0, 0, 1000, 500, 2540), 38, 19},
      {"WmfHalfRoundsUp", "m.wmf", PlaceableWmf(0, 0, 1, 3, 192), 1, 2},
      {"WmfTinyIsOnePixel", "m.wmf", PlaceableWmf(0, 0, 7, 1, 1440), 1, 1},
      {"WmfReversedBox", "m.wmf", PlaceableWmf(100, 50, 0, 0, 96), 100, 50},
      {"WmfUpperCaseExtension", "m.WMF", PlaceableWmf(0, 0, 96, 48, 96), 96, 48},
      // The frame in 0.01 mm: 2540 is an inch.
      {"EmfFrame", "m.emf", Emf({0, 0, 10, 10}, {0, 0, 2540, 1270}), 96, 48},
      {"EmfFrameOffset", "m.emf", Emf({0, 0, 10, 10}, {100, 200, 2640, 1470}), 96, 48},
      {"EmfFrameRounded", "m.emf", Emf({0, 0, 10, 10}, {0, 0, 1000, 500}), 38, 19},
      // An empty frame: the bounds, inclusive, in pixels.
      {"EmfEmptyFrameUsesBounds", "m.emf", Emf({0, 0, 99, 49}, {0, 0, 0, 0}), 100, 50},
      {"EmfInvertedFrameUsesBounds", "m.emf", Emf({10, 20, 19, 20}, {50, 0, 10, 100}), 10, 1},
      {"EmfUpperCaseExtension", "m.Emf", Emf({0, 0, 10, 10}, {0, 0, 2540, 2540}), 96, 96},
  };
}

class MetafileSize : public ::testing::TestWithParam<MetafileCase> {};

// The whole bitmap is compared with a plain white one, so drawing anything from the metafile's
// records would fail here.
TEST_P(MetafileSize, IsAWhiteAreaOfTheSizeAt96Dpi) {
  testing::TempDir dir;
  const std::string path = dir / GetParam().fileName;
  WriteBytes(path, GetParam().file);
  const Picture p = LoadPictureFromFile(path, kManyPixels);
  EXPECT_EQ(p.kind, PictureKind::Metafile);
  EXPECT_EQ(p.pixels, Bitmap(GetParam().width, GetParam().height, kWhite));
}

INSTANTIATE_TEST_SUITE_P(Files, MetafileSize, ::testing::ValuesIn(MetafileCases()),
                         NameOf<MetafileCase>);

struct MetafileRefusal {
  std::string name;
  std::string fileName;
  Bytes file;
  std::string reason;  // after "Cannot read the size of metafile "PATH""
  std::uint64_t maxPixels = kManyPixels;
};

std::ostream& operator<<(std::ostream& os, const MetafileRefusal& c) { return os << c.name; }

std::vector<MetafileRefusal> MetafileRefusals() {
  Bytes plain = PlaceableWmf(0, 0, 96, 96, 96);
  // Dropping the 22-byte placeable header leaves a valid standard metafile, which does not state
  // its size.
  plain.erase(plain.begin(), plain.begin() + 22);
  Bytes placeableOnly = PlaceableWmf(0, 0, 96, 96, 96);
  placeableOnly.resize(22);
  Bytes noMetaHeader = PlaceableWmf(0, 0, 96, 96, 96);
  // Byte 22 is the first of the standard header, its type field; 7 is not a valid type.
  noMetaHeader[22] = 7;
  // The signature is there but the header record is cut short.
  Bytes shortEmf = Emf({0, 0, 9, 9}, {0, 0, 100, 100});
  // The signature lies at bytes 40 to 43 and survives, but the 88-byte header does not.
  shortEmf.resize(60);
  // A box with left equal to right is refused, whereas the reversed box in MetafileCases loads. In
  // the last row the bounds 5 to 4 are 4 - 5 + 1 = 0 wide, though 5 high.
  return {
      {"WmfWithoutPlaceableHeader", "m.wmf", plain, ": it has no placeable header giving its size"},
      {"WmfNotAMetafile", "m.wmf", Bytes{'G', 'I', 'F', '8', '9', 'a'}, ": it is not a Windows metafile"},
      {"WmfEmpty", "m.wmf", {}, ": it is not a Windows metafile"},
      {"WmfPlaceableHeaderOnly", "m.wmf", placeableOnly, ": the file is truncated"},
      {"WmfNoMetafileHeader", "m.wmf", noMetaHeader,
       ": no metafile header follows the placeable header"},
      {"WmfZeroUnitsPerInch", "m.wmf", PlaceableWmf(0, 0, 96, 96, 0), ": it gives 0 units per inch"},
      {"WmfEmptyBox", "m.wmf", PlaceableWmf(10, 0, 10, 96, 96), ": its bounding box is empty"},
      {"EmfBadSignature", "m.emf", Emf({0, 0, 9, 9}, {0, 0, 100, 100}, 0x12345678u),
       ": it is not an enhanced metafile"},
      {"EmfTooShort", "m.emf", shortEmf, ": it is not an enhanced metafile"},
      {"EmfEmptyFrameAndBounds", "m.emf", Emf({5, 5, 4, 9}, {0, 0, 0, 0}),
       ": its frame and bounds are empty"},
  };
}

class MetafileSizeRefusal : public ::testing::TestWithParam<MetafileRefusal> {};

TEST_P(MetafileSizeRefusal, SaysTheSizeCannotBeRead) {
  testing::TempDir dir;
  const std::string path = dir / GetParam().fileName;
  WriteBytes(path, GetParam().file);
  ExpectLoadError<EInvalidGraphic>(
      path, "Cannot read the size of metafile \"" + path + "\"" + GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(Files, MetafileSizeRefusal, ::testing::ValuesIn(MetafileRefusals()),
                         NameOf<MetafileRefusal>);

class MetafileTooLarge : public ::testing::TestWithParam<MetafileCase> {};

// Tries both sides of the limit: one pixel too few must be refused and exactly the area must load,
// so an off-by-one in the comparison fails one of the two.
TEST_P(MetafileTooLarge, IsRefusedBeforeAllocating) {
  testing::TempDir dir;
  const std::string path = dir / GetParam().fileName;
  WriteBytes(path, GetParam().file);
  const std::uint64_t area =
      static_cast<std::uint64_t>(GetParam().width) * static_cast<std::uint64_t>(GetParam().height);
  ExpectLoadError<EInvalidGraphic>(path,
                                   "Metafile picture of " + std::to_string(GetParam().width) +
                                       " x " + std::to_string(GetParam().height) +
                                       " pixels is too large for this machine's memory",
                                   area - 1);
  // One pixel more allowance and it loads.
  EXPECT_EQ(LoadPictureFromFile(path, area).Width(), GetParam().width);
}

// The sizes arise in three ways: 3000 units at 96 per inch, a frame of 254000 * 96 / 2540 = 9600,
// and inclusive bounds of 999999 + 1000000 + 1 = 2000000.
INSTANTIATE_TEST_SUITE_P(
    Files, MetafileTooLarge,
    ::testing::Values(MetafileCase{"Wmf", "m.wmf", PlaceableWmf(0, 0, 3000, 2000, 96), 3000,
                                   2000},
                      MetafileCase{"EmfFrame", "m.emf", Emf({0, 0, 1, 1}, {0, 0, 254000, 2540}),
                                   9600, 96},
                      MetafileCase{"EmfBounds", "m.emf",
                                   Emf({-1000000, 0, 999999, 0}, {0, 0, 0, 0}), 2000000, 1}),
    NameOf<MetafileCase>);

// The sides are 4000000001, beyond 32 bits, so the subtraction needs a wider type. Their product,
// about 1.6e19, is still under the largest 64-bit allowance passed here, so the refusal has to
// come from the side length and not from the pixel limit.
TEST(MetafileTooLargeBounds, SidesBeyondABitmapAreTooLarge) {
  testing::TempDir dir;
  const std::string path = dir / "m.emf";
  WriteBytes(path, Emf({-2000000000, -2000000000, 2000000000, 2000000000}, {0, 0, 0, 0}));
  ExpectLoadError<EInvalidGraphic>(
      path, "Metafile picture of 4000000001 x 4000000001 pixels is too large for this machine's memory",
      ~std::uint64_t{0});
}

}  // namespace
}  // namespace fillfront
