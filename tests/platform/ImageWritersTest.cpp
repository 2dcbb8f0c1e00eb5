#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/BmpReader.h"
#include "platform/Exceptions.h"
#include "platform/ImageWriters.h"
#include "support/Bytes.h"
#include "support/TempDir.h"

namespace fillfront {
namespace {

using testing::Bytes;
using testing::ReadBytes;

std::uint32_t Le32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t Le16(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t Be32(const Bytes& b, std::size_t at) {
  return (static_cast<std::uint32_t>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

// A bitmap whose every pixel differs from its neighbours in all three
// channels, with the alpha byte set (the writers must drop it).
Bitmap Pattern(int w, int h) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, RGB(x * 37 + y * 11, x * 5 + y * 71, 255 - x * 13 - y * 3) | 0xAB000000u);
  return b;
}

Bitmap WithoutAlpha(const Bitmap& b) {
  Bitmap out = b;
  for (int y = 0; y < out.Height(); ++y)
    for (int x = 0; x < out.Width(); ++x) out.SetPixel(x, y, out.Pixel(x, y) & 0x00FFFFFFu);
  return out;
}

struct Size {
  int width;
  int height;
};

std::ostream& operator<<(std::ostream& os, const Size& s) {
  return os << s.width << "x" << s.height;
}

// ------------------------------------------------------------------ BMP

class SaveBmp24Sizes : public ::testing::TestWithParam<Size> {};

TEST_P(SaveBmp24Sizes, ReadsBackIdentically) {
  testing::TempDir dir;
  const std::string path = dir / "out.bmp";
  const Bitmap original = Pattern(GetParam().width, GetParam().height);
  SaveBmp24(original, path);
  const Bytes file = ReadBytes(path);
  EXPECT_EQ(DecodeBmp(file.data(), file.size(), 1u << 24), WithoutAlpha(original));
}

TEST_P(SaveBmp24Sizes, WritesAPlainBottomUp24BitHeader) {
  testing::TempDir dir;
  const std::string path = dir / "out.bmp";
  const int w = GetParam().width, h = GetParam().height;
  SaveBmp24(Pattern(w, h), path);
  const Bytes file = ReadBytes(path);
  const std::uint32_t stride = static_cast<std::uint32_t>((w * 3 + 3) / 4 * 4);
  ASSERT_EQ(file.size(), 54u + stride * static_cast<std::uint32_t>(h));
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(Le32(file, 2), file.size());       // file size
  EXPECT_EQ(Le32(file, 10), 54u);              // pixel data offset
  EXPECT_EQ(Le32(file, 14), 40u);              // BITMAPINFOHEADER
  EXPECT_EQ(Le32(file, 18), static_cast<std::uint32_t>(w));
  EXPECT_EQ(Le32(file, 22), static_cast<std::uint32_t>(h));  // positive: bottom-up
  EXPECT_EQ(Le16(file, 26), 1u);               // planes
  EXPECT_EQ(Le16(file, 28), 24u);              // bits per pixel
  EXPECT_EQ(Le32(file, 30), 0u);               // BI_RGB
  EXPECT_EQ(Le32(file, 34), stride * static_cast<std::uint32_t>(h));  // image size
  EXPECT_EQ(Le32(file, 38), 2835u);
  EXPECT_EQ(Le32(file, 42), 2835u);
  // The first stored pixel is the bottom-left one, as B, G, R.
  const TColor bottomLeft = Pattern(w, h).Pixel(0, h - 1);
  EXPECT_EQ(file[54], BlueOf(bottomLeft));
  EXPECT_EQ(file[55], GreenOf(bottomLeft));
  EXPECT_EQ(file[56], RedOf(bottomLeft));
  // Row padding is zero.
  for (int row = 0; row < h; ++row)
    for (std::uint32_t i = static_cast<std::uint32_t>(w * 3); i < stride; ++i)
      EXPECT_EQ(file[54 + static_cast<std::size_t>(row) * stride + i], 0) << "row " << row;
}

// Widths 1..4 give every amount of row padding (3, 2, 1, 0 bytes).
INSTANTIATE_TEST_SUITE_P(Padding, SaveBmp24Sizes,
                         ::testing::Values(Size{1, 1}, Size{1, 3}, Size{2, 2}, Size{3, 5},
                                           Size{4, 2}, Size{5, 1}, Size{31, 7}));

// ------------------------------------------------------------------ PNG

class SavePngSizes : public ::testing::TestWithParam<Size> {};

// The bitmap as Qt's PNG reader sees the file, alpha channel and all.
QImage ReadPng(const Bytes& file) {
  QImage image;
  if (!image.loadFromData(file.data(), static_cast<int>(file.size()), "PNG")) return QImage();
  return image;
}

TEST_P(SavePngSizes, IsAnRgbPngThatReadsBackIdentically) {
  testing::TempDir dir;
  const std::string path = dir / "out.png";
  const int w = GetParam().width, h = GetParam().height;
  const Bitmap original = Pattern(w, h);
  SavePngRgb(original, path);
  const Bytes file = ReadBytes(path);
  ASSERT_GE(file.size(), 8u + 25u + 12u);
  const Bytes signature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 8), signature);
  EXPECT_EQ(Be32(file, 8), 13u);  // IHDR length
  EXPECT_EQ(std::string(file.begin() + 12, file.begin() + 16), "IHDR");
  EXPECT_EQ(Be32(file, 16), static_cast<std::uint32_t>(w));
  EXPECT_EQ(Be32(file, 20), static_cast<std::uint32_t>(h));
  EXPECT_EQ(file[24], 8);  // bit depth
  EXPECT_EQ(file[25], 2);  // colour type RGB
  EXPECT_EQ(file[28], 0);  // no interlace
  EXPECT_EQ(std::string(file.end() - 8, file.end() - 4), "IEND");

  const QImage image = ReadPng(file);
  ASSERT_FALSE(image.isNull()) << "Qt cannot read the file";
  ASSERT_EQ(image.width(), w);
  ASSERT_EQ(image.height(), h);
  EXPECT_FALSE(image.hasAlphaChannel());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const QRgb p = image.pixel(x, y);
      ASSERT_EQ(RGB(qRed(p), qGreen(p), qBlue(p)), original.Pixel(x, y) & 0x00FFFFFFu)
          << "pixel " << x << "," << y;
    }
}

// One pixel, a few, larger pictures, and rows of 36,000 bytes, longer than
// the compressor's 32 KB window.
INSTANTIATE_TEST_SUITE_P(Sizes, SavePngSizes,
                         ::testing::Values(Size{1, 1}, Size{3, 2}, Size{200, 120}, Size{28, 771},
                                           Size{1000, 50}, Size{12000, 3}));

// Pixels in no pattern a compressor can use: every byte value in every
// channel, so a swapped or dropped channel cannot go unseen.
Bitmap Noise(int w, int h, std::uint32_t seed) {
  Bitmap b(w, h);
  std::uint32_t state = seed;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      state = state * 1664525u + 1013904223u;
      b.SetPixel(x, y, static_cast<TColor>(state));  // the top byte lands in alpha
    }
  return b;
}

TEST(SavePng, NoiseReadsBackIdentically) {
  testing::TempDir dir;
  const std::string path = dir / "noise.png";
  const Bitmap original = Noise(97, 61, 7);
  SavePngRgb(original, path);
  const QImage image = ReadPng(ReadBytes(path));
  ASSERT_EQ(image.size(), QSize(97, 61));
  EXPECT_FALSE(image.hasAlphaChannel());
  for (int y = 0; y < 61; ++y)
    for (int x = 0; x < 97; ++x) {
      const QRgb p = image.pixel(x, y);
      ASSERT_EQ(RGB(qRed(p), qGreen(p), qBlue(p)), original.Pixel(x, y) & 0x00FFFFFFu)
          << "pixel " << x << "," << y;
    }
}

// A picture of one colour but for a few dots is compressed to a small part
// of its 720,000 bytes of pixels.
TEST(SavePng, IsCompressed) {
  testing::TempDir dir;
  const std::string path = dir / "flat.png";
  Bitmap flat(600, 400);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 600; ++x) flat.SetPixel(x, y, RGB(120, 130, 140));
  for (int i = 1; i <= 40; ++i) flat.SetPixel(i * 13 % 600, i * 29 % 400, RGB(255, 0, 0));
  SavePngRgb(flat, path);
  EXPECT_LT(std::filesystem::file_size(path), 20u * 1024u);
  const QImage image = ReadPng(ReadBytes(path));
  ASSERT_EQ(image.size(), QSize(600, 400));
  EXPECT_EQ(image.pixel(0, 0), qRgb(120, 130, 140));
  EXPECT_EQ(image.pixel(13, 29), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(599, 399), qRgb(120, 130, 140));
}

// -------------------------------------------------------------- failures

struct Writer {
  const char* name;
  std::function<void(const Bitmap&, const std::string&)> save;
};

std::ostream& operator<<(std::ostream& os, const Writer& w) { return os << w.name; }

std::string WriterName(const ::testing::TestParamInfo<Writer>& row) { return row.param.name; }

class WriterFailure : public ::testing::TestWithParam<Writer> {};

TEST_P(WriterFailure, MissingFolderGivesTheSystemsReason) {
  testing::TempDir dir;
  const std::string path = dir / "no such folder/out.img";
  try {
    GetParam().save(Pattern(3, 3), path);
    ADD_FAILURE() << "wrote " << path;
  } catch (const EFileError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file \"" + path + "\". No such file or directory");
  }
}

TEST_P(WriterFailure, FullDiskIsAnError) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
  // Large enough that the data cannot all wait in a buffer until closing.
  try {
    GetParam().save(Pattern(300, 300), "/dev/full");
    ADD_FAILURE() << "writing to a full disk succeeded";
  } catch (const EFileError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file \"/dev/full\". No space left on device");
  }
  EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

TEST_P(WriterFailure, SmallPictureOnAFullDiskIsAnError) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
  // Small enough to sit in the stdio buffer: the failure shows when flushing.
  EXPECT_THROW(GetParam().save(Pattern(2, 2), "/dev/full"), EFileError);
}

// Saves the picture in a child process whose files may not grow past 1000
// bytes; the child's exit status says how it went: 0 when the writer failed
// with `expected` (any message when that is empty), 1 when it wrote the
// file, 2 when it failed with another message, 3 when no limit could be set.
int SaveUnderAFileSizeLimit(const Writer& writer, const Bitmap& picture, const std::string& path,
                            const std::string& expected) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 1000;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
    try {
      writer.save(picture, path);
    } catch (const EFileError& e) {
      ::_exit(expected.empty() || e.Message() == expected ? 0 : 2);
    }
    ::_exit(1);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

// A write cut short by the file-size limit fails with the system's reason
// and leaves no partial file.
TEST_P(WriterFailure, ACutShortFileIsRemoved) {
  testing::TempDir dir;
  const std::string path = dir / "cut.img";
  const std::string expected =
      "Cannot create file \"" + path + "\". " + std::strerror(EFBIG);
  const Bitmap picture = Noise(100, 100, 3);  // about 30,000 bytes in any form
  EXPECT_EQ(SaveUnderAFileSizeLimit(GetParam(), picture, path, expected), 0)
      << "-2: killed, 1: wrote the file, 2: another message, 3: no limit";
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_P(WriterFailure, EmptyPictureIsRefused) {
  testing::TempDir dir;
  const std::string path = dir / "empty.img";
  try {
    GetParam().save(Bitmap(), path);
    ADD_FAILURE() << "wrote an empty picture";
  } catch (const EFileError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file \"" + path + "\". The picture is empty");
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

// A write that fails over an older file leaves that file as it was: the new
// bytes go to a temporary file beside it, which is removed.
TEST_P(WriterFailure, ACutShortWriteKeepsTheOlderFile) {
  testing::TempDir dir;
  const std::string path = dir / "old.img";
  const std::string old = "the older file";
  {
    std::ofstream out(path, std::ios::binary);
    out << old;
  }
  EXPECT_EQ(SaveUnderAFileSizeLimit(GetParam(), Noise(100, 100, 3), path, ""), 0)
      << "-2: killed, 1: wrote the file, 3: no limit";
  EXPECT_EQ(testing::ReadFile(path), old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1)
      << "a temporary file was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Writers, WriterFailure,
    ::testing::Values(Writer{"Bmp", SaveBmp24},
                      Writer{"Png", [](const Bitmap& b, const std::string& p) { SavePngRgb(b, p); }},
                      Writer{"Jpeg", [](const Bitmap& b, const std::string& p) { SaveJpeg(b, p); }}),
    WriterName);

}  // namespace
}  // namespace fillfront
