#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "FillLevels.h"
#include "FillPictures.h"
#include "fill/ExemplarFill.h"
#include "fill/StreakField.h"

namespace fillfront {
namespace {

using testing::FillRun;
using testing::LevelOf;
using testing::Mask;
using testing::Painted;
using testing::StartFill;
using testing::WithNoiseInHole;

TColor Grey(double v) {
  const int c = static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0)));
  return RGB(c, c, c);
}

int Noise(int x, int y, int amplitude) {
  const auto hash = static_cast<std::uint32_t>(x * 73856093u ^ y * 19349663u) * 2654435761u;
  return static_cast<int>((hash >> 24) % (2 * amplitude + 1)) - amplitude;
}

// Soft stripes that run at `degrees` (0: along x, 90: along y), 9 pixels
// apart, with a little noise.
std::function<TColor(int, int)> Stripes(double degrees) {
  const double a = degrees * std::numbers::pi / 180;
  return [a](int x, int y) {
    const double across = -x * std::sin(a) + y * std::cos(a);
    return Grey(128 + 60 * std::sin(2 * std::numbers::pi * across / 9) + Noise(x, y, 3));
  };
}

struct Sample {
  double along;  // |cos| of the angle between the field and the stripes
  double sure;   // ax^2 + ay^2
};

Sample At(const std::vector<float>& field, const FillLevel& level, int x, int y, double degrees) {
  const std::size_t i = level.Index(x, y);
  const double ax = field[2 * i], ay = field[2 * i + 1];
  const double sure = ax * ax + ay * ay;
  const double a = degrees * std::numbers::pi / 180;
  const double along = sure > 0 ? std::fabs(ax * std::cos(a) + ay * std::sin(a)) / std::sqrt(sure) : 0;
  return {along, sure};
}

// Stripes at any angle: sure and along them at the known pixels and deep in
// the hole; noise and a flat picture: unsure or no direction at all.  The
// hole's colours are never read.
TEST(StreakField, RunsAlongStripesAndIsUnsureInNoise) {
  const int w = 72, h = 64;
  Mask hole(w, h);
  hole.Add({24, 20, 50, 46});
  struct Case {
    const char* name;
    std::function<TColor(int, int)> colour;
    double degrees;  // of the stripes; below 0: none
  };
  const std::vector<Case> cases = {
      {"stripes along x", Stripes(0), 0},
      {"stripes at 30 degrees", Stripes(30), 30},
      {"stripes along y", Stripes(90), 90},
      {"stripes at 135 degrees", Stripes(135), 135},
      {"noise", [](int x, int y) { return Grey(128 + Noise(x, y, 40)); }, -1},
      {"flat", [](int, int) { return Grey(128); }, -1},
  };
  for (const Case& c : cases) {
    const Bitmap picture = Painted(w, h, c.colour);
    const FillLevel level = LevelOf(picture, hole);
    const std::vector<float> field = StreakField(level);
    ASSERT_EQ(field.size(), 2 * level.hole.size()) << c.name;
    for (const auto& [x, y] : {std::pair{10, 10}, std::pair{60, 50}, std::pair{37, 33}, std::pair{26, 40}}) {
      const Sample s = At(field, level, x, y, c.degrees);
      if (c.degrees >= 0) {
        EXPECT_GT(s.sure, 0.6) << c.name << " at " << x << "," << y;
        EXPECT_GT(s.along, 0.995) << c.name << " at " << x << "," << y;
      } else {
        EXPECT_LT(s.sure, 0.1) << c.name << " at " << x << "," << y;
      }
    }
    if (std::string(c.name) == "flat") {
      for (float v : field) ASSERT_EQ(v, 0.0f);
    }
    EXPECT_EQ(StreakField(LevelOf(WithNoiseInHole(picture, hole, 5), hole)), field) << c.name;
  }
}

// A hole between stripes along x on its left and along y on its right:
// each side's direction near it, and an unsure one in the middle, where
// the two meet.
TEST(StreakField, IsUnsureWhereTheSidesDisagree) {
  const int w = 96, h = 64;
  Mask hole(w, h);
  hole.Add({28, 12, 68, 52});
  const auto along = Stripes(0), down = Stripes(90);
  const FillLevel level = LevelOf(Painted(w, h, [&](int x, int y) { return x < w / 2 ? along(x, y) : down(x, y); }), hole);
  const std::vector<float> field = StreakField(level);
  EXPECT_GT(At(field, level, 30, 32, 0).along, 0.95);
  EXPECT_GT(At(field, level, 30, 32, 0).sure, 0.4);
  EXPECT_GT(At(field, level, 65, 32, 90).along, 0.95);
  EXPECT_GT(At(field, level, 65, 32, 90).sure, 0.4);
  EXPECT_LT(At(field, level, 48, 32, 0).sure, 0.2);
}

// A flat picture, so that every source ties by colour: along a streak
// field the start copies each patch from the line through it in the
// field's direction, also where that line leaves the search's window (a
// hole wider than the window); without it, from the first source by row.
TEST(StreakField, TheStartCopiesAlongTheStreaks) {
  const int w = 220, h = 60;
  Mask hole(w, h);
  hole.Add({10, 20, 210, 40});
  const Bitmap picture = Painted(w, h, [](int, int) { return Grey(120); });
  for (const double degrees : {0.0, 20.0}) {
    const double a = degrees * std::numbers::pi / 180;
    std::vector<float> field(2 * static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < field.size(); i += 2) {
      field[i] = static_cast<float>(std::cos(a));
      field[i + 1] = static_cast<float>(std::sin(a));
    }
    ExemplarGuide guide;
    guide.streaks = field.data();
    guide.streakWeight = FillOptions{}.startStreakGain;
    const FillRun along = StartFill(picture, hole, guide);
    ASSERT_EQ(along.outcome, FillOutcome::Filled);
    int far = 0;
    for (const FillStep& s : along.record.steps) {
      const double across = std::fabs((s.sourceX - s.x) * std::sin(a) - (s.sourceY - s.y) * std::cos(a));
      EXPECT_LT(across, 1.0) << degrees << " degrees, target " << s.x << "," << s.y << " source " << s.sourceX << "," << s.sourceY;
      far += std::abs(s.sourceX - s.x) > FillOptions{}.searchRadius;
    }
    EXPECT_GT(far, 0) << degrees << " degrees";
  }
  const FillRun plain = StartFill(picture, hole, ExemplarGuide{});
  int across = 0;
  for (const FillStep& s : plain.record.steps) across += s.sourceY != s.y;
  EXPECT_GT(across, 0);
}

}  // namespace
}  // namespace fillfront
