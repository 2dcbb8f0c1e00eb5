// Feeds arbitrary text to the batch tool's script reader and runs what it
// accepts on one workspace, as the tool does (fill and save-fill-animation
// through the same functions, with the sizes below).  Paths are replaced so
// that a run reads only the fuzzer's own small pictures and writes only into
// one scratch folder; `fill` runs only on small working areas.  Every line
// must parse or be refused with a usage error, and every command must
// succeed or fail with the program's own exception.
//
// Everything is kept small, so that hundreds of scripts run a second, and
// scaled alike, so that the cases of the full-size window stay:
// - the views are laid out at kBlankWidth x kBlankHeight instead of the
//   window's 342 x 512 (the blank picture that an open without a file
//   converts, and the result view that a removal copies into);
// - open-photo and mask read only the fuzz pictures too (photographs and
//   masks of each picture's size), and save-mask writes into the folder;
// - the fuzz pictures are a few hundred pixels: small.bmp (20 x 15) fits in
//   the views, wide.bmp (40 x 12) reaches past the result view's right
//   edge, square.bmp (40 x 40) past its right and bottom edges and is large
//   enough to be filled over two levels;
// - `fill` runs the fill command with the fill's sizes scaled down (the
//   coarsest level's hole side, the margin, the search window) and one
//   thread, so that a hole of a few dozen pixels is filled over more than
//   one level and within a margin, as a hole of a few hundred is in the
//   window; the second fill of a script runs as the tool runs it;
// - `save-fill-animation` writes the animation of the last fill with the
//   coarsest level's first moment only (as the tool does for a fill of one
//   step), only the first animation of a script is written, and none of a
//   fill that an earlier script animated already (the animation depends on
//   the fill's record alone): every frame costs encodings whose megabytes
//   of buffers the sanitizer maps afresh, some ten milliseconds, and any
//   fill that a later animation would show can be the first of another
//   script.
// No trace file is written.  Up to 512 pixels, a picture converts in
// buffers that the sanitizer's allocator recycles; only square.bmp, which a
// fill over two levels needs, is larger.

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_set>

#include "batch/FillOrder.h"
#include "batch/PrintingHost.h"
#include "batch/ScriptRunner.h"
#include "fill/FillCommand.h"
#include "platform/Exceptions.h"
#include "support/TempDir.h"

namespace {

using namespace fillfront;
using namespace fillfront::batch;

// The folder the scripts save into, removed with what they saved when the
// fuzzer ends (it would otherwise be left behind by every run).
const std::filesystem::path& Scratch() {
  static const testing::TempDir folder;
  return folder.path();
}

// The views' laid-out size, instead of the window's 342 x 512: as wide as
// small.bmp and somewhat taller, 500 pixels.
constexpr int kBlankWidth = 20;
constexpr int kBlankHeight = 25;

// The fill's sizes, about a tenth of the defaults (FillOptions).  A level
// keeps at least two 9 x 9 patches across, so only an area of 36 x 36 or
// more (square.bmp) is filled over two levels.
FillOptions ScaledFillOptions() {
  FillOptions options;
  options.coarsestHoleSide = 12;  // by default 128
  options.minMargin = 5;          // 48
  options.searchRadius = 5;       // 48
  // One thread: a thread costs the sanitizer more than these fills take,
  // and the fill fuzzer compares thread counts.
  options.refineThreads = 1;
  return options;
}

// Moments of the coarsest level's fill that an animation shows after the
// hole: its first patch (the finer levels follow).  Every frame that
// FillFrame makes for a step is the same whatever the record's later steps.
constexpr std::size_t kAnimationSteps = 1;

// The largest working area that `fill` runs on: the blank view and every
// fuzz picture are below it.
constexpr long long kMaxFillArea = 64 * 64;

template <std::size_t N>
std::string MapPath(const std::string& path, const char* const (&pictures)[N]) {
  std::size_t h = 0;
  for (char c : path) h = h * 31 + static_cast<unsigned char>(c);
  return std::string(FILLFRONT_FUZZ_PICTURES) + "/" + pictures[h % N];
}

std::string MapOpenPath(const std::string& path) {
  static const char* const kPictures[] = {"small.bmp",  "wide.bmp",    "icon.ico",
                                          "text.bmp",   "missing.bmp", "square.bmp"};
  return MapPath(path, kPictures);
}

// open-photo reads by content, and mask wants a picture of the open one's
// size: the photographs, the bitmaps and masks of each size.
std::string MapPhotoPath(const std::string& path) {
  static const char* const kPictures[] = {"small.png", "square.jpg", "small.bmp",
                                          "wide.bmp",  "text.bmp",   "missing.png"};
  return MapPath(path, kPictures);
}
std::string MapMaskPath(const std::string& path) {
  static const char* const kMasks[] = {"small-mask.png", "wide-mask.png", "square-mask.png",
                                       "small.png",      "icon.ico"};
  return MapPath(path, kMasks);
}

// A digest of everything an animation shows of a fill's record.
std::uint64_t Digest(const FillRecord& r) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  const auto add = [&](const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  };
  const auto addBitmap = [&](const Bitmap& b) {
    const int size[2] = {b.Width(), b.Height()};
    add(size, sizeof size);
    if (!b.Empty()) add(b.Data(), sizeof(TColor) * static_cast<std::size_t>(b.Width()) * b.Height());
  };
  addBitmap(r.before);
  addBitmap(r.after);
  const std::size_t steps = r.steps.size();
  add(&steps, sizeof steps);
  const int numbers[5] = {r.width, r.height, r.originX, r.originY, r.scale};
  add(numbers, sizeof numbers);
  add(r.filledAt.data(), sizeof(std::int32_t) * r.filledAt.size());
  for (const Bitmap& level : r.levels) addBitmap(level);
  return h;
}

// save-filled and save-mask choose the format by the path's ending, so
// that much of the path is kept: its last four characters when they start
// with a '.' and name no folder (".jpeg" keeps "jpeg", which is refused).
std::string KeptEnding(const std::string& path) {
  if (path.size() < 4) return "";
  const std::string ending = path.substr(path.size() - 4);
  if (ending[0] != '.' || ending.find('/') != std::string::npos) return "";
  return ending;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::ostringstream out;
  RunOptions options;  // no trace
  ScriptSession session(out, options);
  // The session's workspace is an ordinary member: the views' laid-out size
  // is set before any command runs, and fill and save-fill-animation run on
  // it here, with the fuzzer's sizes.
  Workspace& ws = const_cast<Workspace&>(session.workspace());
  ws.Image1 = ImageView(kBlankWidth, kBlankHeight);
  ws.Image2 = ImageView(kBlankWidth, kBlankHeight);
  PrintingHost host(out);
  const FillOptions fillOptions = ScaledFillOptions();
  int fills = 0;
  bool animationSaved = false;
  std::size_t start = 0;
  int commands = 0;
  while (start <= text.size() && commands < 64) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    std::optional<ScriptCommand> command;
    try {
      command = ParseScriptLine(line);
    } catch (const ScriptUsageError&) {
      continue;
    }
    if (!command) continue;
    ++commands;
    switch (command->kind) {
      case CommandKind::Open:
        if (command->path) command->path = MapOpenPath(*command->path);
        break;
      case CommandKind::OpenPhoto:
        command->path = MapPhotoPath(*command->path);
        break;
      case CommandKind::Mask:
        command->path = MapMaskPath(*command->path);
        break;
      case CommandKind::SaveSource:
      case CommandKind::SaveResult:
      case CommandKind::SaveConfidence:
      case CommandKind::SaveFront:
      case CommandKind::SaveFillOrder:
      case CommandKind::SaveFillAnimation:
        command->path = (Scratch() / "out").string();
        break;
      case CommandKind::SaveMask:
      case CommandKind::SaveFilled:
        command->path = (Scratch() / ("out" + KeptEnding(*command->path))).string();
        break;
      case CommandKind::Fill:
        // A fill's cost grows with the hole times the search window: kept
        // to small working areas (all the fuzz pictures and the blank view
        // are below the bound), so that no input outlasts the time limit.
        if (static_cast<long long>(ws.W()) * ws.H() > kMaxFillArea) continue;
        if (++fills == 2) break;
        try {
          FillHole(ws, host, fillOptions);
        } catch (const Exception&) {
        }
        continue;
      default:
        break;
    }
    if (command->kind == CommandKind::SaveFillAnimation) {
      if (animationSaved) continue;
      if (ws.lastFill.steps.size() > kAnimationSteps) {
        FillRecord shown = ws.lastFill;
        shown.steps.resize(kAnimationSteps);
        static std::unordered_set<std::uint64_t> animated;
        if (animated.size() > 1'000'000) animated.clear();
        if (!animated.insert(Digest(shown)).second) continue;
        try {
          SaveFillAnimation(shown, *command->path);
          animationSaved = true;
        } catch (const Exception&) {
        }
        continue;
      }
      // As the tool does: no fill to show, or one of a single step.
      animationSaved = !ws.lastFill.steps.empty();
    }
    try {
      session.Execute(*command);
    } catch (const Exception&) {
    }
  }
  return 0;
}
