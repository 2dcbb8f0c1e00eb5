/*
 * Checks how a hole read from a mask picture enters the workspace, is shown, filled and saved
 * again. The fixture writes a textured picture to a temporary folder, and a test opens it before
 * loading a mask, except where having no picture is the point. From there the commands share one
 * workspace: loading a mask sets the removed region and the result view, the fill works on that
 * hole and sets the filled picture, and its messages collect in the host. Masks that must be
 * refused run as a parameterised suite on the same fixture.
 */
#include "fill/MaskCommands.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "FillPictures.h"
#include "analysis/FillFront.h"
#include "fill/FillCommand.h"
#include "grid/OpenCommand.h"
#include "marking/HoleMask.h"
#include "marking/Outline.h"
#include "marking/RegionRemoval.h"
#include "platform/Exceptions.h"
#include "platform/ImageWriters.h"
#include "support/RecordingHost.h"
#include "support/TempDir.h"

namespace fillfront {
namespace {

using testing::Mask;
using testing::RecordingHost;
using testing::TempDir;
using testing::Textured;

constexpr int kW = 70;
constexpr int kH = 50;

// The members are public because the lambdas in the BadMask rows, which stand outside the class,
// call SaveMask and use dir.
class MaskCommandsTest : public ::testing::Test {
 public:
  void SetUp() override {
    ws.tracePath.reset();
    SaveBmp24(picture, dir / "picture.bmp");
  }
  void Open() {
    host.files.push_back(dir / "picture.bmp");
    OpenCommand(ws, host);
  }
  std::string SaveMask(const Mask& mask, const std::string& name = "mask.png") {
    std::vector<std::uint8_t> grey(mask.bits.size());
    // A nonzero bit becomes 255, so the file holds pure black and white whatever value marks the
    // hole in memory.
    for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = mask.bits[i] ? 255 : 0;
    SavePngGrey(grey, mask.width, mask.height, dir / name);
    return dir / name;
  }
  // Two holes: one touching the picture's left edge, one inside.
  static Mask TwoHoles() { return Mask(kW, kH).Add({0, 10, 8, 20}).Add({40, 25, 52, 37}); }

  TempDir dir;
  const Bitmap picture = Textured(kW, kH, 3);
  Workspace ws;
  RecordingHost host;
};

TEST_F(MaskCommandsTest, SeveralHolesOneAtTheEdgeAreWhatARemovalLeavesAndAreFilled) {
  Open();
  const Mask mask = TwoHoles();
  // The last argument is how many pixels to grow the hole by; 0 keeps the mask as drawn, which the
  // comparison with mask.bits relies on.
  LoadMask(ws, SaveMask(mask), 0);
  ASSERT_TRUE(ws.removed);
  EXPECT_EQ(ws.removed->hole, mask.bits);
  // One box spans both holes, with right and bottom exclusive: from the left hole's x = 0 and y =
  // 10 to the inner hole's 52 and 37.
  EXPECT_EQ(ws.removed->holeBox, (Rect{0, 10, 52, 37}));

  // Result view and the picture before a fill: border red, inside white,
  // everything else the picture's own.  The source view is untouched.
  const std::vector<std::uint8_t> border = HoleBorder(mask.bits, kW, kH);
  const Bitmap& view = ws.Image2.GetCanvas().GetBitmap();
  const std::optional<Bitmap> before = FilledPicture(ws);
  ASSERT_TRUE(before);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * kW + x;
      // The border flag is consulted only inside the mask, so a known pixel must keep the
      // picture's colour even beside a hole.
      const TColor expected = !mask.bits[i] ? picture.Pixel(x, y) : border[i] ? kRed : kWhite;
      ASSERT_EQ(view.Pixel(x, y), expected) << x << ", " << y;
      ASSERT_EQ(before->Pixel(x, y), expected) << x << ", " << y;
    }
  // The edge is no known picture: the left hole's border has no red at x = 0
  // except where a row above or below is known.
  EXPECT_EQ(view.Pixel(0, 15), kWhite);
  EXPECT_EQ(ws.Image1.GetCanvas().GetBitmap(), picture);

  // The analysis walks the red border, and the fill fills both holes.
  AnalyseFillFront(ws, host);
  EXPECT_FALSE(ws.lastFront.empty());
  // Emptied so that the exact comparison below sees the fill's messages alone.
  host.messages.clear();
  FillHole(ws, host);
  EXPECT_EQ(host.messages, (std::vector<std::string>{kFillDoneMessage}));
  ASSERT_TRUE(ws.filled);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * kW + x;
      if (!mask.bits[i]) {
        ASSERT_EQ(ws.filled->Pixel(x, y), picture.Pixel(x, y)) << x << ", " << y;
      } else {
        // White and red are the view's marks for a hole, so either one here would mean a pixel the
        // fill left as it was.
        ASSERT_NE(ws.filled->Pixel(x, y), kWhite) << x << ", " << y;
        ASSERT_NE(ws.filled->Pixel(x, y), kRed) << x << ", " << y;
      }
    }
  // The hole as made is still there to be saved.
  EXPECT_EQ(MadeHole(ws), mask.bits);
}

TEST_F(MaskCommandsTest, GrowsTheHoleByADisc) {
  Open();
  Mask mask(kW, kH);
  mask.Set(30, 20);
  LoadMask(ws, SaveMask(mask), 3);
  std::vector<std::uint8_t> expected = mask.bits;
  GrowHole(expected, kW, kH, 3);
  EXPECT_EQ(ws.removed->hole, expected);
  // A radius of 3 around (30, 20) reaches columns 27 to 33 and rows 17 to 23, hence the exclusive
  // edges 34 and 24. These numbers do not come from GrowHole, unlike the expected mask above.
  EXPECT_EQ(ws.removed->holeBox, (Rect{27, 17, 34, 24}));
}

TEST_F(MaskCommandsTest, AnOutlineSavedAsAMaskGivesTheSameHoleAgain) {
  Open();
  // The press sets the first corner and the moves visit the other three and return to it, so the
  // outline is closed before RemoveRegion turns it into a hole.
  PressOnSource(ws, 20, 10);
  for (const Point p : {Point{40, 10}, Point{40, 30}, Point{20, 30}, Point{20, 10}})
    MoveOnSource(ws, true, p.x, p.y);
  RemoveRegion(ws);
  const std::vector<std::uint8_t> drawn = ws.removed->hole;
  FillHole(ws, host);  // the fill clears the hole; the made hole stays
  const std::optional<std::vector<std::uint8_t>> made = MadeHole(ws);
  ASSERT_TRUE(made);
  EXPECT_EQ(*made, drawn);
  // The suffix picks the format, and the upper-case one shows that its case does not matter.
  for (const char* name : {"again.png", "again.BMP"}) {
    SaveMaskPicture(*made, kW, kH, dir / name);
    // A fresh workspace for each format, so the hole found in it can only have come from the saved
    // file.
    Workspace other;
    other.tracePath.reset();
    RecordingHost otherHost;
    otherHost.files.push_back(dir / "picture.bmp");
    OpenCommand(other, otherHost);
    LoadMask(other, dir / name, 0);
    EXPECT_EQ(other.removed->hole, drawn) << name;
  }
  EXPECT_THROW(SaveMaskPicture(*made, kW, kH, dir / "mask.gif"), EFileError);
  // A refused format must not leave an empty or partial file behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "mask.gif"));
}

TEST_F(MaskCommandsTest, AMaskOverEverythingLeavesNoSourceForTheFill) {
  Open();
  // With the whole picture as hole, every patch holds a hole pixel and there is nothing to copy
  // from.
  LoadMask(ws, SaveMask(Mask(kW, kH).Add({0, 0, kW, kH})), 0);
  host.messages.clear();
  FillHole(ws, host);
  EXPECT_EQ(host.messages, (std::vector<std::string>{kNoSourcePatchMessage}));
  EXPECT_FALSE(ws.filled);
}

TEST_F(MaskCommandsTest, WithoutAPictureItSaysSo) {
  try {
    LoadMask(ws, SaveMask(TwoHoles()), 0);
    // Reached only when nothing was thrown; without it a mask wrongly accepted would slip past the
    // message check.
    ADD_FAILURE() << "a mask without a picture";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), kNoGridMessage);
  }
  EXPECT_FALSE(ws.removed);
}

// One mask that must be refused. The rows are built before any fixture exists, so make writes or
// names the file later, in the running test's own folder; says is a part of the expected message,
// with PATH standing for that file's path.
struct BadMask {
  const char* name;
  std::string (*make)(MaskCommandsTest&);
  std::string says;
};

class BadMasks : public MaskCommandsTest, public ::testing::WithParamInterface<BadMask> {};

TEST_P(BadMasks, AreRefusedAndChangeNothing) {
  Open();
  // Has its own name because the bad masks are saved under the default mask.png and would
  // overwrite it.
  const std::string first = SaveMask(TwoHoles(), "first.png");
  LoadMask(ws, first, 0);
  const RemovedRegion before = *ws.removed;
  // A copy, not a reference, or it would follow the very change the test looks for.
  const Bitmap view = ws.Image2.GetCanvas().GetBitmap();
  const std::string path = GetParam().make(*this);
  try {
    LoadMask(ws, path, 0);
    ADD_FAILURE() << "loaded " << path;
  } catch (const Exception& e) {
    std::string says = GetParam().says;
    // Not every expected text names the file, and replace would throw if given npos as its
    // position.
    const std::size_t at = says.find("PATH");
    if (at != std::string::npos) says.replace(at, 4, path);
    EXPECT_EQ(e.Message().find(says) != std::string::npos, true) << e.Message();
  }
  EXPECT_EQ(ws.removed->hole, before.hole);
  EXPECT_EQ(ws.removed->outline, before.outline);
  EXPECT_EQ(ws.Image2.GetCanvas().GetBitmap(), view);
}

INSTANTIATE_TEST_SUITE_P(
    MaskCommands, BadMasks,
    ::testing::Values(
        BadMask{"OtherSize",
                [](MaskCommandsTest& test) { return test.SaveMask(Mask(kW + 1, kH).Add({1, 1, 5, 5})); },
                "Mask \"PATH\" is 71 x 50 pixels, the picture 70 x 50"},
        BadMask{"Empty", [](MaskCommandsTest& test) { return test.SaveMask(Mask(kW, kH)); },
                kNothingToFillMessage},
        BadMask{"NotAPicture",
                [](MaskCommandsTest& test) {
                  const std::string p = test.dir / "notes.png";
                  // Nine bytes, the text without its terminating zero. The name ends in .png, so
                  // the refusal has to come from the contents.
                  SaveBytes("just text", 9, p);
                  return p;
                },
                "\"PATH\" is not a PNG, JPEG, WebP or BMP picture"},
        BadMask{"Missing", [](MaskCommandsTest& test) { return test.dir / "missing.png"; },
                "\"PATH\""}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace fillfront
