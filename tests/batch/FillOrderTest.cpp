#include <gtest/gtest.h>
#include <webp/demux.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "batch/FillOrder.h"
#include "batch/ScriptRunner.h"
#include "fill/FillCommand.h"
#include "platform/Exceptions.h"
#include "platform/ImageWriters.h"
#include "platform/NumText.h"
#include "support/TempDir.h"

namespace fillfront::batch {
namespace {

using fillfront::testing::ReadFile;
using fillfront::testing::TempDir;
using testing::Lines;

// A 48 x 40 picture with some texture, and a session that outlines a
// square and a diamond on it (in rows apart), removes them and fills: a
// hole small enough to be filled at one level, the picture's own.
Bitmap Picture() {
  Bitmap b(48, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 48; ++x)
      b.SetPixel(x, y, RGB(60 + (x * 7 + y * 3) % 90, 80 + (x * x + y) % 70, 120 + (y * 5) % 60));
  return b;
}

class FilledSession : public ::testing::Test {
 protected:
  void SetUp() override {
    SaveBmp24(Picture(), picture);
    for (const std::string& line :
         {"open " + picture, std::string("stroke 8,22 20,22 20,34 8,34 8,22"),
          std::string("stroke 32,6 38,12 32,18 26,12 32,6"), std::string("remove"),
          std::string("fill")})
      session.Execute(*ParseScriptLine(line));
    ASSERT_EQ(Lines(out.str()), (std::vector<std::string>{kFillDoneMessage}));
    ASSERT_GT(record().steps.size(), 3u);
    ASSERT_EQ(record().scale, 1);
  }
  const FillRecord& record() const { return session.workspace().lastFill; }
  std::int32_t FilledAt(int x, int y) const {
    return record().filledAt[static_cast<std::size_t>(y) * record().width + x];
  }

  TempDir dir;
  const std::string picture = dir / "picture.bmp";
  std::ostringstream out;
  ScriptSession session{out, RunOptions{}};
};

// ------------------------------------------------------------ frames

TEST_F(FilledSession, TheFirstFrameIsTheHoleWithItsFrontInRed) {
  const FillRecord& r = record();
  const Bitmap frame = FillFrame(r, 0);
  ASSERT_EQ(frame.Width(), r.before.Width());
  ASSERT_EQ(frame.Height(), r.before.Height());
  int red = 0;
  for (int y = 0; y < frame.Height(); ++y)
    for (int x = 0; x < frame.Width(); ++x) {
      const bool inArea = x < r.width && y < r.height;
      if (!inArea || FilledAt(x, y) == 0) {
        ASSERT_EQ(frame.Pixel(x, y), r.before.Pixel(x, y)) << x << "," << y;
        continue;
      }
      // A hole pixel: red where a neighbour of the eight is known picture.
      bool front = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if ((dx || dy) && nx >= 0 && ny >= 0 && nx < r.width && ny < r.height &&
              FilledAt(nx, ny) == 0)
            front = true;
        }
      ASSERT_EQ(frame.Pixel(x, y), front ? kRed : kWhite) << x << "," << y;
      red += front;
    }
  // The square's 48 outline pixels; the diamond's 24, and the 20 pixels
  // just inside them (|x - 32| + |y - 12| = 5), which touch the picture
  // outside only at a corner.
  EXPECT_EQ(red, 48 + 24 + 20);
}

TEST_F(FilledSession, TheLastFrameIsTheFilledPicture) {
  EXPECT_EQ(FillFrame(record(), record().steps.size()), record().after);
}

// Each frame shows what the steps so far filled, and only that.
TEST_F(FilledSession, FramesBetweenShowTheStepsSoFar) {
  const FillRecord& r = record();
  for (std::size_t step = 1; step < r.steps.size(); ++step) {
    const Bitmap frame = FillFrame(r, step);
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < r.width; ++x) {
        const std::int32_t at = FilledAt(x, y);
        if (at == 0) continue;
        if (static_cast<std::size_t>(at) <= step)
          ASSERT_EQ(frame.Pixel(x, y), r.after.Pixel(x, y)) << "step " << step;
        else
          ASSERT_TRUE(frame.Pixel(x, y) == kRed || frame.Pixel(x, y) == kWhite) << "step " << step;
      }
  }
}

// ------------------------------------------------------------ the animation

struct DecoderDeleter {
  void operator()(WebPAnimDecoder* d) const { WebPAnimDecoderDelete(d); }
};

// Every frame of an animated WebP, as RGB pictures of its canvas.
std::vector<Bitmap> DecodeFrames(const std::string& bytes) {
  WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) throw std::runtime_error("decoder options");
  options.color_mode = MODE_RGBA;
  std::unique_ptr<WebPAnimDecoder, DecoderDeleter> decoder(WebPAnimDecoderNew(&data, &options));
  if (!decoder) throw std::runtime_error("not an animated WebP");
  WebPAnimInfo info;
  if (!WebPAnimDecoderGetInfo(decoder.get(), &info)) throw std::runtime_error("no animation info");
  std::vector<Bitmap> frames;
  while (WebPAnimDecoderHasMoreFrames(decoder.get())) {
    std::uint8_t* rgba = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &rgba, &timestamp))
      throw std::runtime_error("a frame does not decode");
    Bitmap frame(static_cast<int>(info.canvas_width), static_cast<int>(info.canvas_height));
    for (int y = 0; y < frame.Height(); ++y)
      for (int x = 0; x < frame.Width(); ++x) {
        const std::uint8_t* p = rgba + 4 * (static_cast<std::size_t>(y) * frame.Width() + x);
        frame.SetPixel(x, y, RGB(p[0], p[1], p[2]));
      }
    frames.push_back(std::move(frame));
  }
  return frames;
}

TEST_F(FilledSession, TheAnimationRunsFromTheHoleToTheFilledPicture) {
  const std::string path = dir / "fill.webp";
  SaveFillAnimation(record(), path);
  const std::string bytes = ReadFile(path);
  ASSERT_GT(bytes.size(), 12u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 4), "WEBP");
  const std::vector<Bitmap> frames = DecodeFrames(bytes);
  ASSERT_GE(frames.size(), 2u);
  // The frames are stored without loss.
  EXPECT_EQ(frames.front(), FillFrame(record(), 0));
  EXPECT_EQ(frames.back(), record().after);
}

// A hole too long for one level: the order is the coarsest level's, in
// the picture's pixels, and the animation, no wider than 1024 pixels, ends
// on the finest level.  (In a picture only 40 pixels high the half-size
// level keeps too few whole patches beside the band, and the band starts
// at the picture's own resolution.)
TEST(FillAcrossLevels, OrderAndAnimationShowThePicture) {
  TempDir dir;
  Bitmap wide(1100, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 1100; ++x)
      wide.SetPixel(x, y, RGB(40 + (x * 5 + y * 3) % 150, 90 + (x + 2 * y) % 60, 100 + (y * 7) % 80));
  const std::string picture = dir / "wide.bmp";
  SaveBmp24(wide, picture);
  std::ostringstream out;
  ScriptSession session{out, RunOptions{}};
  for (const std::string& line : {"open " + picture, std::string("stroke 30,28 1070,28 1070,34 30,34 30,28"),
                                  std::string("remove"), std::string("fill")})
    session.Execute(*ParseScriptLine(line));
  ASSERT_EQ(Lines(out.str()), (std::vector<std::string>{kFillDoneMessage}));
  const FillRecord& r = session.workspace().lastFill;
  ASSERT_GT(r.scale, 1);
  ASSERT_GE(r.levels.size(), 2u);
  // Each level halves the one finer, rounding up.
  EXPECT_EQ(r.levels.front().Width(), (r.levels.back().Width() + r.scale - 1) / r.scale);
  EXPECT_EQ(r.levels.front().Height(), (r.levels.back().Height() + r.scale - 1) / r.scale);

  // Every placed patch's centre is a picture pixel of the outlined band or
  // beside it, a multiple of the scale away from the area's corner.
  const std::vector<std::string> rows = Lines(FillOrderCsv(r));
  ASSERT_EQ(rows.size(), r.steps.size() + 1);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    std::stringstream row(rows[i]);
    std::string step, x, y;
    std::getline(row, step, ',');
    std::getline(row, x, ',');
    std::getline(row, y, ',');
    const int px = std::stoi(x), py = std::stoi(y);
    EXPECT_EQ((px - r.originX) % r.scale, 0) << rows[i];
    EXPECT_EQ((py - r.originY) % r.scale, 0) << rows[i];
    EXPECT_TRUE(px >= 30 - r.scale && px <= 1070 && py >= 28 - r.scale && py <= 34) << rows[i];
  }

  const std::string path = dir / "fill.webp";
  SaveFillAnimation(r, path);
  const std::vector<Bitmap> frames = DecodeFrames(ReadFile(path));
  ASSERT_GE(frames.size(), r.levels.size());
  EXPECT_EQ(frames.front().Width(), kAnimationMaxWidth);
  EXPECT_EQ(frames.front(), ShownAtAnimationSize(r, FillFrame(r, 0)));
  EXPECT_EQ(frames.back(), ShownAtAnimationSize(r, r.levels.back()));
}

TEST(FillAnimation, WithoutAFillThereIsNothingToShow) {
  TempDir dir;
  try {
    SaveFillAnimation(FillRecord{}, dir / "fill.webp");
    FAIL() << "an animation of no fill was written";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), kNoFillMessage);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "fill.webp"));
}

// ------------------------------------------------------------ the order as CSV

struct CsvRowCase {
  FillStep step;
  const char* row;  // after "N,"
  friend std::ostream& operator<<(std::ostream& os, const CsvRowCase& c) { return os << c.row; }
};

class FillOrderCsvRow : public ::testing::TestWithParam<CsvRowCase> {};

TEST_P(FillOrderCsvRow, WritesEachFieldAsTheMessagesWriteNumbers) {
  FillRecord record;
  record.steps = {GetParam().step, GetParam().step};
  EXPECT_EQ(Lines(FillOrderCsv(record)),
            (std::vector<std::string>{
                "step,x,y,confidence,data,priority,source_x,source_y,distance,filled",
                std::string("1,") + GetParam().row, std::string("2,") + GetParam().row}));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FillOrderCsvRow,
    ::testing::Values(
        // The float nearest 56/81, to 15 significant digits.
        CsvRowCase{{5, 5, 56.0f / 81.0f, 0.0, 0.75, 14, 4, 0.0, 25},
                   "5,5,0.691358029842377,0,0.75,14,4,0,25"},
        CsvRowCase{{0, 341, 1.0f, 0.5, 1.5, 4, 507, 1234.5, 1}, "0,341,1,0.5,1.5,4,507,1234.5,1"},
        // 2^-15: below 0.0001, so in scientific notation.
        CsvRowCase{{7, 8, 3.0517578125e-5f, 1.0, 6.103515625e-5, 9, 10, 3.0517578125e-5, 81},
                   "7,8,3.0517578125E-5,1,6.103515625E-5,9,10,3.0517578125E-5,81"}));

TEST(FillOrderCsvText, WithoutAFillHoldsTheHeaderOnly) {
  EXPECT_EQ(FillOrderCsv(FillRecord{}),
            "step,x,y,confidence,data,priority,source_x,source_y,distance,filled\n");
}

}  // namespace
}  // namespace fillfront::batch
