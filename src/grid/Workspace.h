#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Grid.h"
#include "platform/ImageView.h"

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

  // The working size: the source view's size.
  int W() const { return Image1.Width(); }
  int H() const { return Image1.Height(); }
};

// The trace path setting: FILLFRONT_TRACE_PATH when set and not empty,
// otherwise the default path.
std::string TracePathFromEnvironment();

}  // namespace fillfront
