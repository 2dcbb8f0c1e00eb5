#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Grid.h"
#include "platform/ImageView.h"
#include "platform/PhotoFiles.h"

namespace fillfront {

// The texts of the readout controls, as the commands leave them.
struct Readouts {
  std::string Label8 = "Label8";
  std::string Edit1 = "Edit1";
  std::string Edit2 = "Edit2";
  std::string Edit3 = "Edit3";
  std::string Edit4 = "Edit4";
  std::string Edit5 = "Edit5";
};

// One step of the last fill-front walk: the front pixel, its stored patch
// confidence and the maximum's position after it.
struct FrontStep {
  int x = 0;
  int y = 0;
  float cp = 0.0f;
  int maxX = 0;
  int maxY = 0;
};

// The pixels that the last region removal painted white, row after row over
// `width` x `height` (the part of the working area that the result view's
// bitmap holds); 1 = painted.  Beside them, the hole over the whole working
// area (`holeWidth` x `holeHeight`, row after row; 1 = hole): the pixels
// that the removal's passes would paint white in a result view as large as
// the picture, plus the red pixels of the source view.  Within the result
// view the two agree: there the hole is the painted pixels and the red
// ones.  The fill fills the hole and clears it.
struct RemovedRegion {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> painted;
  int holeWidth = 0;
  int holeHeight = 0;
  std::vector<std::uint8_t> hole;
  // A box that holds every pixel of `hole` (empty when it has none), so
  // that the fill need not search the whole picture for it.
  Rect holeBox;
  // The hole's red pixels, over the whole working area like `hole`, when
  // the hole came from a mask; empty when they are the source view's red
  // pixels (an outline drawn by hand).
  std::vector<std::uint8_t> outline;
  // The hole as the removal or the mask made it, kept when a fill clears
  // `hole`, so that it can still be saved as a mask.
  std::vector<std::uint8_t> madeHole;
};

// One patch that the last fill placed: the front pixel it was centred on,
// that pixel's confidence, data term and priority, the centre of the source
// patch copied, the patch distance and how many pixels it filled.
struct FillStep {
  int x = 0;
  int y = 0;
  float confidence = 0.0f;
  double data = 0.0;
  double priority = 0.0;
  int sourceX = 0;
  int sourceY = 0;
  double distance = 0.0;
  int filled = 0;
  friend bool operator==(const FillStep&, const FillStep&) = default;
};

// The last fill, enough to show it again step by step: the result view as
// the fill found it and as it left it, the placed patches in order, and for each pixel of
// the filled area (width x height, row after row) the step that filled it
// (from 1; 0 = known before the fill).
//
// A fill of the whole picture records so its coarsest level, whose pixel
// (x, y) covers the picture's `scale` x `scale` pixels from
// (originX + x * scale, originY + y * scale); `levels` holds the area it
// worked on as each level left it, coarsest first, each at its own
// resolution (the last at the picture's).
struct FillRecord {
  Bitmap before;
  Bitmap after;
  std::vector<FillStep> steps;
  int width = 0;
  int height = 0;
  std::vector<std::int32_t> filledAt;
  int originX = 0;
  int originY = 0;
  int scale = 1;
  std::vector<Bitmap> levels;
  friend bool operator==(const FillRecord&, const FillRecord&) = default;
};

inline constexpr int kViewLayoutWidth = 342;
inline constexpr int kViewLayoutHeight = 512;
inline constexpr const char* kDefaultTracePath = "E:\\Study\\project\\Code part\\cp.txt";

// Everything the commands share: the two views, the current grid, the
// readouts and the settings.  The window owns one, and so does the batch
// tool.
struct Workspace {
  ImageView Image1{kViewLayoutWidth, kViewLayoutHeight};  // the source view
  ImageView Image2{kViewLayoutWidth, kViewLayoutHeight};  // the result view
  std::unique_ptr<Grid> grid;  // none before the first open command
  Readouts readouts;

  // Where the open command writes its trace; nothing when no trace is kept.
  std::optional<std::string> tracePath = std::string(kDefaultTracePath);
  // Decimal separator of the numbers in the analysis messages.
  char decimalSeparator = '.';

  std::vector<FrontStep> lastFront;  // the last analysis's walk

  // What the last removal painted; nothing since an open or a clear.
  std::optional<RemovedRegion> removed;
  FillRecord lastFill;  // the last fill that filled anything
  // The whole picture (W x H) with the hole filled, as the last fill left
  // it; nothing until a fill since the last open, clear or removal.
  std::optional<Bitmap> filled;

  // The ICC profile and EXIF block of the photograph shown, which pictures
  // saved from it keep; empty for a BMP.
  PhotoMetadata metadata;

  // The working size: the source view's size.
  int W() const { return Image1.Width(); }
  int H() const { return Image1.Height(); }
};

// The trace path setting: FILLFRONT_TRACE_PATH when set and not empty,
// otherwise the default path.
std::string TracePathFromEnvironment();

}  // namespace fillfront
