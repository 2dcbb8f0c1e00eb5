/*
 * Checks that PNG, JPEG and WebP bytes decode to the right pixels, alpha and metadata, and that
 * saving picks the format from the file's ending. Most inputs are built in memory, by the PNG
 * fixture, libjpeg or libwebp, and go through Decode; the saving tests go through a temporary
 * folder and ReadPictureFile. Lossless formats are compared exactly and JPEG within a tolerance.
 * The last part feeds damaged, oversized and unreadable input and expects an exception whose
 * message names the file.
 */
#include "platform/PhotoFiles.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <webp/encode.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/ExifOrientation.h"
#include "platform/ImageWriters.h"
#include "support/Bytes.h"
#include "support/PngFixture.h"
#include "support/TempDir.h"

namespace fillfront {
namespace {

using testing::EncodePngFixture;
using testing::ExifWithOrientation;
using testing::PngFixture;

// The limit passed wherever size is not the subject. These small pictures stay far below 2^30; the
// too-large test passes 2^20 instead.
constexpr std::uint64_t kPlenty = std::uint64_t{1} << 30;

DecodedPicture Decode(const std::vector<std::uint8_t>& bytes, const std::string& name = "p") {
  return DecodePicture(bytes.data(), bytes.size(), name, kPlenty);
}

// Lists pixels row by row from the top, so pixel (x, y) lands at index y * width + x, the order in
// which the expected lists are written. Whole TColor values are kept, so a comparison with
// RGB(...) covers the top byte as well.
std::vector<TColor> PixelsOf(const Bitmap& b) {
  std::vector<TColor> v;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) v.push_back(b.Pixel(x, y));
  return v;
}

// ---------------------------------------------------------------- PNG

struct PngCase {
  const char* name;
  PngFixture file;
  std::vector<TColor> colours;
  std::vector<std::uint8_t> alpha;  // empty: opaque
};

std::ostream& operator<<(std::ostream& os, const PngCase& c) { return os << c.name; }

// The rows hold packed samples only, with no filter byte in front of each row: a 2 x 1 RGB picture
// is exactly six bytes. Palette, transparency, EXIF and interlacing keep the fixture's defaults
// until the caller sets them.
PngFixture Png(std::uint32_t w, std::uint32_t h, int depth, int type,
               std::vector<std::uint8_t> rows) {
  PngFixture f;
  f.width = w;
  f.height = h;
  f.bitDepth = depth;
  f.colourType = type;
  f.rows = std::move(rows);
  return f;
}

std::vector<PngCase> PngCases() {
  std::vector<PngCase> cases;
  cases.push_back({"Rgb8", Png(2, 1, 8, 2, {255, 0, 0, 10, 20, 30}), {RGB(255, 0, 0), RGB(10, 20, 30)}, {}});
  cases.push_back({"Grey8", Png(3, 1, 8, 0, {0, 128, 255}),
                   {RGB(0, 0, 0), RGB(128, 128, 128), RGB(255, 255, 255)}, {}});
  // 1-bit grey: 1 0 1 1 in the first four bits.
  cases.push_back({"Grey1", Png(4, 1, 1, 0, {0xB0}),
                   {kWhite, kBlack, kWhite, kWhite}, {}});
  // 16-bit samples are rounded to 8 bits: 0x8080 -> 128, 0xFFFF -> 255.
  cases.push_back({"Rgb16", Png(1, 1, 16, 2, {0x80, 0x80, 0xFF, 0xFF, 0x00, 0x00}),
                   {RGB(128, 255, 0)}, {}});
  {
    // For colour type 3 the row bytes are palette indices, so 2, 0, 1 must give the third, first
    // and second entries: blue, red, green.
    PngFixture f = Png(3, 1, 8, 3, {2, 0, 1});
    f.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    cases.push_back({"Palette", f, {RGB(0, 0, 255), RGB(255, 0, 0), RGB(0, 255, 0)}, {}});
    // The previous case holds its own copy of the fixture, so adding transparency here does not
    // change it. In pixel order 2, 0, 1 the alpha becomes 255, 0, 255.
    f.trns = {0, 255};  // entry 0 transparent, 1 opaque, 2 opaque by default
    cases.push_back({"PaletteWithTransparency", f,
                     {RGB(0, 0, 255), RGB(255, 0, 0), RGB(0, 255, 0)}, {255, 0, 255}});
  }
  cases.push_back({"GreyAlpha", Png(2, 1, 8, 4, {50, 0, 200, 255}),
                   {RGB(50, 50, 50), RGB(200, 200, 200)}, {0, 255}});
  // Colours must come back without being multiplied by alpha: 1, 2, 3 at alpha 4 stays 1, 2, 3,
  // where multiplying by 4/255 would leave almost nothing.
  cases.push_back({"Rgba8", Png(2, 1, 8, 6, {1, 2, 3, 4, 5, 6, 7, 255}),
                   {RGB(1, 2, 3), RGB(5, 6, 7)}, {4, 255}});
  {
    PngFixture f = Png(2, 1, 8, 2, {9, 9, 9, 7, 7, 7});
    // For RGB the chunk holds one 16-bit big-endian sample per channel, so each pair 0, 7 is one
    // channel's value. The matching pixel keeps its colour and only its alpha drops to 0.
    f.trns = {0, 7, 0, 7, 0, 7};  // the colour 7, 7, 7 is transparent
    cases.push_back({"RgbWithTransparentColour", f, {RGB(9, 9, 9), RGB(7, 7, 7)}, {255, 0}});
  }
  {
    // 3 x 3 interlaced: pass 1 holds (0,0), pass 4 (2,0), pass 5 (0,2) and
    // (2,2), pass 6 (1,0), (1,2), pass 7 the middle row.
    PngFixture f = Png(3, 3, 8, 0, {1, 3, 5, 7, 2, 6, 4, 8, 9});
    // The nine bytes lie in pass order, so 1 3 5 7 2 6 4 8 9 must come back as the rows 1 2 3, 4 8
    // 9 and 5 6 7. A decoder that ignored the passes would return them as stored.
    f.interlaced = true;
    cases.push_back({"Interlaced", f,
                     {RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3), RGB(4, 4, 4), RGB(8, 8, 8),
                      RGB(9, 9, 9), RGB(5, 5, 5), RGB(6, 6, 6), RGB(7, 7, 7)},
                     {}});
  }
  return cases;
}

class PngKinds : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngKinds, DecodeToTheExpectedColoursAndAlpha) {
  const PngCase& c = GetParam();
  const DecodedPicture p = Decode(EncodePngFixture(c.file));
  EXPECT_EQ(p.pixels.Width(), static_cast<int>(c.file.width));
  EXPECT_EQ(p.pixels.Height(), static_cast<int>(c.file.height));
  EXPECT_EQ(PixelsOf(p.pixels), c.colours);
  // An opaque picture must give an empty vector, not one filled with 255; otherwise alpha has one
  // entry per pixel.
  EXPECT_EQ(p.alpha, c.alpha);
  EXPECT_TRUE(p.metadata.Empty());
}

// The returned name becomes part of the test's name, so each case needs a unique one made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Photo, PngKinds, ::testing::ValuesIn(PngCases()),
                         [](const auto& row) { return std::string(row.param.name); });

// ------------------------------------------------------------ orientation

// A 3 x 2 picture, pixel values 1..6 in reading order, as each orientation
// shows it upright (rows top to bottom).
struct OrientationCase {
  int orientation;
  // The width after turning: 3 for orientations 1 to 4, and 2 for 5 to 8, which swap the sides.
  int width;
  std::vector<int> upright;
};

class Orientations : public ::testing::TestWithParam<OrientationCase> {};

// Each orientation runs in both EXIF byte orders, since the tag must be read and rewritten in the
// order the block declares. For orientation 6 the stored rows 1 2 3 and 4 5 6 turn a quarter
// clockwise: each stored column, read from the bottom up, becomes a row, giving 4 1, 5 2, 6 3.
TEST_P(Orientations, TurnThePictureUprightAndResetTheTag) {
  const OrientationCase& c = GetParam();
  PngFixture f = Png(3, 2, 8, 0, {1, 2, 3, 4, 5, 6});
  for (const bool big : {false, true}) {
    f.exif = ExifWithOrientation(c.orientation, big);
    const DecodedPicture p = Decode(EncodePngFixture(f));
    ASSERT_EQ(p.pixels.Width(), c.width);
    std::vector<int> shown;
    // The picture is grey, so the red channel alone gives back the stored value.
    for (const TColor colour : PixelsOf(p.pixels)) shown.push_back(RedOf(colour));
    EXPECT_EQ(shown, c.upright) << (big ? "big-endian" : "little-endian");
    // The pixels are already turned, so a tag left at its old value would make the next reader
    // turn them again.
    EXPECT_EQ(ExifOrientation(p.metadata.exif), 1);
    // Everything but the orientation's value is kept.
    std::vector<std::uint8_t> expected = ExifWithOrientation(1, big);
    EXPECT_EQ(p.metadata.exif, expected);
  }
}

// Stored:  1 2 3
//          4 5 6
INSTANTIATE_TEST_SUITE_P(Photo, Orientations,
                         ::testing::Values(OrientationCase{1, 3, {1, 2, 3, 4, 5, 6}},
                                           OrientationCase{2, 3, {3, 2, 1, 6, 5, 4}},
                                           OrientationCase{3, 3, {6, 5, 4, 3, 2, 1}},
                                           OrientationCase{4, 3, {4, 5, 6, 1, 2, 3}},
                                           OrientationCase{5, 2, {1, 4, 2, 5, 3, 6}},
                                           OrientationCase{6, 2, {4, 1, 5, 2, 6, 3}},
                                           OrientationCase{7, 2, {6, 3, 5, 2, 4, 1}},
                                           OrientationCase{8, 2, {3, 6, 2, 5, 1, 4}}),
                         [](const auto& row) { return std::to_string(row.param.orientation); });

// Whatever cannot be read, or is out of range, must count as 1, the upright orientation.
TEST(ExifOrientation, ReadsOnlyWithinTheBlock) {
  std::vector<std::uint8_t> exif = ExifWithOrientation(6);
  EXPECT_EQ(ExifOrientation(exif), 6);
  // Cut anywhere, the tag is either whole or not read at all.
  for (std::size_t size = 0; size < exif.size(); ++size) {
    // Each cut is a vector of its own, from empty up to one byte short of the full block, so a
    // memory checker can notice a read past the shortened end.
    const std::vector<std::uint8_t> cut(exif.begin(), exif.begin() + static_cast<long>(size));
    const int o = ExifOrientation(cut);
    EXPECT_TRUE(o == 1 || o == 6) << size;
  }
  // Bytes 4 to 7 of the TIFF header hold the offset of the first directory, so this one byte sends
  // the reader outside the block.
  exif[4] = 0xF0;  // IFD0 far beyond the block
  EXPECT_EQ(ExifOrientation(exif), 1);
  // The byte-order mark and the number 42 are valid here, but the block ends before the directory
  // offset.
  EXPECT_EQ(ExifOrientation({'I', 'I', 42, 0}), 1);
  // Orientations run from 1 to 8, so 9 falls back to 1 even though the block itself is well
  // formed.
  EXPECT_EQ(ExifOrientation(ExifWithOrientation(9)), 1);
}

// ---------------------------------------------------------------- JPEG

// A JPEG written with libjpeg directly: grey (1 component) or CMYK (4,
// stored inverted with an Adobe marker, as Photoshop writes them).
std::vector<std::uint8_t> RawJpeg(int width, int height, int components,
                                  const std::vector<std::uint8_t>& samples) {
  // The samples are interleaved rows from the top without padding, and must hold width * height *
  // components bytes, as the loop below reads that many without checking.
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  // The error handler has to be in place before jpeg_create_compress, which already reports
  // through it. The standard handler ends the process on a fatal error.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  // libjpeg allocates and grows this buffer itself. Pointer and size are final only after
  // jpeg_finish_compress, so the copy is made after that, and the caller must release the buffer
  // with free.
  jpeg_mem_dest(&info, &bytes, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_CMYK;
  // The defaults are chosen from in_color_space, so that field has to be set first. For CMYK input
  // they include the Adobe marker.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // jpeg_write_scanlines advances next_scanline, which both ends the loop and selects the next
    // row here.
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() +
                                        info.next_scanline * static_cast<std::size_t>(width) * components);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<std::uint8_t> out(bytes, bytes + size);
  std::free(bytes);
  return out;
}

// JPEG is lossy, so the channels may differ by up to the tolerance, but the top byte must be
// exactly zero.
void ExpectNear(TColor got, TColor want, int tolerance) {
  EXPECT_NEAR(RedOf(got), RedOf(want), tolerance);
  EXPECT_NEAR(GreenOf(got), GreenOf(want), tolerance);
  EXPECT_NEAR(BlueOf(got), BlueOf(want), tolerance);
  EXPECT_EQ(got >> 24, 0u);
}

TEST(Jpeg, GreyBecomesRgb) {
  const DecodedPicture p = Decode(RawJpeg(8, 8, 1, std::vector<std::uint8_t>(64, 90)));
  ASSERT_EQ(p.pixels.Width(), 8);
  for (const TColor c : PixelsOf(p.pixels)) ExpectNear(c, RGB(90, 90, 90), 1);
  EXPECT_TRUE(p.alpha.empty());
}

TEST(Jpeg, InvertedCmykBecomesRgb) {
  // Adobe's inverted inks: 255 is no ink.  Red = no cyan, full magenta and
  // yellow, no black; then a grey from black ink alone.
  std::vector<std::uint8_t> samples;
  // Thirty-two pixels are four rows of eight, so the upper half is red and the lower half grey.
  // Rows 1 and 6 are probed below, both clear of the border between them.
  for (int i = 0; i < 32; ++i) samples.insert(samples.end(), {255, 0, 0, 255});
  for (int i = 0; i < 32; ++i) samples.insert(samples.end(), {255, 255, 255, 128});
  const DecodedPicture p = Decode(RawJpeg(8, 8, 4, samples));
  ExpectNear(p.pixels.Pixel(3, 1), RGB(255, 0, 0), 3);
  // The colour inks are all at 255, so black alone sets the level: 255 * 128 / 255 = 128.
  ExpectNear(p.pixels.Pixel(3, 6), RGB(128, 128, 128), 3);
}

TEST(Jpeg, KeepsProfileAndExifAndTurnsUpright) {
  testing::TempDir dir;
  Bitmap stored(16, 8, RGB(20, 40, 60));
  // The edge at x = 8 falls on the border of two 8 x 8 brightness blocks, which keeps compression
  // from blurring it much.
  for (int y = 0; y < 8; ++y)
    for (int x = 8; x < 16; ++x) stored.SetPixel(x, y, RGB(230, 230, 230));  // right half light
  PhotoMetadata metadata;
  // The bytes need not form a real profile; they only have to come back unchanged.
  metadata.icc.assign(3000, 0x5A);  // more than fits one marker would be 65519
  metadata.exif = ExifWithOrientation(6, true);
  const std::string path = dir / "a.jpg";
  SaveJpeg(stored, path, 100, metadata);
  const DecodedPicture p = ReadPictureFile(path, kPlenty);
  // A quarter clockwise: 8 wide, 16 high, the light half at the bottom.
  ASSERT_EQ(p.pixels.Width(), 8);
  ASSERT_EQ(p.pixels.Height(), 16);
  // After the turn, pixel (x, y) comes from stored pixel (y, 7 - x). So (4, 2) is stored (2, 3) in
  // the dark half, and (4, 13) is stored (13, 3) in the light half.
  ExpectNear(p.pixels.Pixel(4, 2), RGB(20, 40, 60), 4);
  ExpectNear(p.pixels.Pixel(4, 13), RGB(230, 230, 230), 4);
  EXPECT_EQ(p.metadata.icc, metadata.icc);
  EXPECT_EQ(p.metadata.exif, ExifWithOrientation(1, true));
}

// ---------------------------------------------------------------- WebP

TEST(Webp, LosslessWithAlphaDecodesExactly) {
  // The lowest alpha is 1 and not 0, because libwebp's simple lossless encoder may alter the
  // colour beneath fully transparent pixels, which would break the exact comparison.
  const std::vector<std::uint8_t> rgba = {10, 20, 30, 255, 40, 50, 60, 1,
                                          70, 80, 90, 128, 1, 2, 3, 255};
  std::uint8_t* out = nullptr;
  // The stride of 8 is two pixels of four bytes. The library allocates the output, so it is copied
  // and then released with WebPFree.
  const std::size_t size = WebPEncodeLosslessRGBA(rgba.data(), 2, 2, 8, &out);
  ASSERT_GT(size, 0u);
  const std::vector<std::uint8_t> bytes(out, out + size);
  WebPFree(out);
  const DecodedPicture p = Decode(bytes);
  EXPECT_EQ(PixelsOf(p.pixels),
            (std::vector<TColor>{RGB(10, 20, 30), RGB(40, 50, 60), RGB(70, 80, 90), RGB(1, 2, 3)}));
  EXPECT_EQ(p.alpha, (std::vector<std::uint8_t>{255, 1, 128, 255}));
}

// ---------------------------------------------------------------- writers

TEST(SavePictureAs, TheEndingSaysTheFormatAndPhotosKeepTheirMetadata) {
  testing::TempDir dir;
  Bitmap picture(5, 4, RGB(200, 100, 50));
  picture.SetPixel(1, 1, RGB(0, 0, 255));
  PhotoMetadata metadata;
  metadata.icc = {1, 2, 3, 4, 5};
  // Orientation 1 lets the EXIF block be compared whole: reading resets the tag to 1, so another
  // value would come back changed.
  metadata.exif = ExifWithOrientation(1);
  // The mixed-case names check that the ending is matched without regard to case.
  for (const char* name : {"a.png", "b.PNG", "c.jpg", "d.JpEg", "e.bmp"}) {
    const std::string path = dir / name;
    SavePictureAs(picture, path, metadata);
    const testing::Bytes bytes = testing::ReadBytes(path);
    // The format is judged from the written bytes, so a JPEG saved under a PNG name would be
    // caught.
    const PictureFormat format = SniffPictureFormat(bytes.data(), bytes.size());
    const DecodedPicture back = ReadPictureFile(path, kPlenty);
    ASSERT_EQ(back.pixels.Width(), 5) << name;
    const std::string lower = [&] {
      std::string s = name;
      for (char& ch : s) ch = static_cast<char>(std::tolower(ch));
      return s;
    }();
    if (lower.ends_with(".png")) {
      EXPECT_EQ(format, PictureFormat::Png);
      EXPECT_EQ(back.pixels, picture) << name;
      EXPECT_EQ(back.metadata.exif, metadata.exif);
    } else if (lower.ends_with(".bmp")) {
      EXPECT_EQ(format, PictureFormat::Bmp);
      EXPECT_EQ(back.pixels, picture) << name;
      EXPECT_TRUE(back.metadata.Empty());
    } else {
      EXPECT_EQ(format, PictureFormat::Jpeg) << name;
      // The whole 5 x 4 picture fits in one 8 x 8 block, so the compression error of the blue dot
      // at (1, 1) can reach this far corner. The tolerance is therefore wider than in the tests
      // above.
      ExpectNear(back.pixels.Pixel(4, 3), RGB(200, 100, 50), 6);
      EXPECT_EQ(back.metadata.exif, metadata.exif);
    }
  }
}

TEST(SavePictureAs, AnEndingItCannotWriteIsRefusedAndWritesNothing) {
  testing::TempDir dir;
  // These are an unknown ending, no ending, a known ending that is not the last, a format that can
  // be read but not written, and an ending spoilt by a trailing space.
  for (const char* name : {"a.gif", "b", "c.png.txt", "d.webp", "e.jpg "}) {
    const std::string path = dir / name;
    try {
      SavePictureAs(Bitmap(2, 2), path);
      ADD_FAILURE() << "wrote " << name;
    } catch (const EFileError& e) {
      EXPECT_EQ(e.Message(), UnknownSaveFormatMessage(path));
      // The check above would also hold if both messages lacked the path, so its presence is
      // tested separately.
      EXPECT_NE(e.Message().find(path), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(path)) << name;
  }
}

// ---------------------------------------------------------------- bad files

std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t keep) {
  // The number kept must not exceed the size, or resize would pad with zeros instead of cutting.
  bytes.resize(keep);
  return bytes;
}

std::vector<std::uint8_t> SomeJpeg() {
  std::vector<std::uint8_t> grey(64 * 64);
  // The values step by 7 and wrap at 256, so the picture is not flat and its compressed data does
  // not shrink to almost nothing.
  for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<std::uint8_t>(i * 7);
  return RawJpeg(64, 64, 1, grey);
}

std::vector<std::uint8_t> SomePng() {
  std::vector<std::uint8_t> rows(64 * 64 * 3);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<std::uint8_t>(i * 13);
  return EncodePngFixture(Png(64, 64, 8, 2, rows));
}

struct BadFile {
  const char* name;
  std::vector<std::uint8_t> bytes;
  const char* says;  // a part of the message
};

std::ostream& operator<<(std::ostream& os, const BadFile& b) { return os << b.name; }

// Input without a known signature must be called no picture at all, while input that starts with
// one must be reported as a damaged file of that format. The 20 bytes of JpegHeaderOnly are the
// start marker (2) and the JFIF segment (18).
std::vector<BadFile> BadFiles() {
  const std::vector<std::uint8_t> jpeg = SomeJpeg();
  const std::vector<std::uint8_t> png = SomePng();
  std::vector<std::uint8_t> corruptPng = png;
  // IEND takes the last 12 bytes and the IDAT checksum the 4 before it, so this byte lies 14 bytes
  // ahead of that checksum.
  corruptPng[png.size() - 30] ^= 0xFF;  // inside IDAT: its CRC no longer holds
  return {
      {"Empty", {}, "is not a PNG, JPEG, WebP or BMP picture"},
      {"Text", {'h', 'e', 'l', 'l', 'o'}, "is not a PNG, JPEG, WebP or BMP picture"},
      {"TruncatedJpeg", Cut(jpeg, jpeg.size() / 2), "JPEG file \"bad\" is corrupt or truncated"},
      {"JpegHeaderOnly", Cut(jpeg, 20), "JPEG file \"bad\" is corrupt or truncated"},
      {"TruncatedPng", Cut(png, png.size() / 2), "PNG file \"bad\" is corrupt or truncated"},
      {"PngSignatureOnly", Cut(png, 8), "PNG file \"bad\" is corrupt or truncated"},
      {"CorruptPng", corruptPng, "PNG file \"bad\" is corrupt or truncated"},
      {"TruncatedWebp", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'},
       "WebP file \"bad\" is corrupt or truncated"},
  };
}

class BadPhotoFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadPhotoFiles, AreRefusedWithAMessageNamingTheFile) {
  const BadFile& b = GetParam();
  try {
    DecodePicture(b.bytes.data(), b.bytes.size(), "bad", kPlenty);
    ADD_FAILURE() << "decoded";
  } catch (const EInvalidGraphic& e) {
    EXPECT_NE(e.Message().find(b.says), std::string::npos) << e.Message();
    // The name is checked on its own because the first two cases' expected text does not contain
    // it.
    EXPECT_NE(e.Message().find("\"bad\""), std::string::npos) << e.Message();
  }
}

INSTANTIATE_TEST_SUITE_P(Photo, BadPhotoFiles, ::testing::ValuesIn(BadFiles()),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(BadPhotoFiles, ASizeTooLargeIsRefusedBeforeItsPixels) {
  // Headers that claim 100000 x 100000 pixels, with no pixels behind them.
  PngFixture f = Png(100000, 100000, 8, 0, {});
  // With no rows behind the header, a decoder that went for the pixels first would complain of
  // truncation instead of size.
  std::vector<std::uint8_t> png = EncodePngFixture(f);
  try {
    DecodePicture(png.data(), png.size(), "huge.png", 1u << 20);
    ADD_FAILURE() << "decoded";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(),
              "PNG picture \"huge.png\" of 100000 x 100000 pixels is too large for this "
              "machine's memory");
  }
  std::vector<std::uint8_t> jpeg = SomeJpeg();
  // The frame header's height and width (SOF0: FF C0, length, precision).
  for (std::size_t i = 0; i + 8 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      // From the marker at i, the length takes i + 2 and i + 3 and the precision i + 4, so height
      // starts at i + 5 and width at i + 7, high byte first: 0xEA60 is 60000. That stays below
      // libjpeg's own limit of 65500, so the refusal comes from the memory limit.
      jpeg[i + 5] = 0xEA, jpeg[i + 6] = 0x60;  // 60000
      jpeg[i + 7] = 0xEA, jpeg[i + 8] = 0x60;
      break;
    }
  try {
    DecodePicture(jpeg.data(), jpeg.size(), "huge.jpg", 1u << 20);
    ADD_FAILURE() << "decoded";
  } catch (const EInvalidGraphic& e) {
    EXPECT_NE(e.Message().find("60000 x 60000 pixels is too large"), std::string::npos)
        << e.Message();
  }
}

TEST(BadPhotoFiles, UnreadablePathsNameTheFile) {
  testing::TempDir dir;
  // The two paths fail at different steps on Linux: the missing file cannot be opened, while a
  // folder can be opened for reading and fails only when read.
  for (const std::string& path : {dir / "missing.png", dir.path().string()}) {
    try {
      ReadPictureFile(path, kPlenty);
      ADD_FAILURE() << "read " << path;
    } catch (const EFileError& e) {
      EXPECT_NE(e.Message().find("\"" + path + "\""), std::string::npos) << e.Message();
    }
  }
}

}  // namespace
}  // namespace fillfront
