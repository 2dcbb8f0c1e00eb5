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
// - the fuzz pictures are a few hundred pixels: small.bmp (20 x 15) fits in
//   the views, wide.bmp (40 x 12) reaches past the result view's right
//   edge, square.bmp (40 x 40) past its right and bottom edges and is large
//   enough to be filled over two levels;
// - `fill` runs the fill command with the fill's sizes scaled down (the
//   coarsest level's hole side, the margin, the search window), so that a
//   hole of a few dozen pixels is filled over more than one level and
//   within a margin, as a hole of a few hundred is in the window;
// - `save-fill-animation` writes the animation of the last fill with the
//   coarsest level's first moment only, and only the first animation of a
//   script is written: every frame costs encodings whose megabytes of
//   buffers the sanitizer maps afresh, some ten milliseconds, and any fill
//   that a later animation would show can be the first of another script.
// No trace file is written.  Up to 512 pixels, a picture converts in
// buffers that the sanitizer's allocator recycles; only square.bmp, which a
// fill over two levels needs, is larger.
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>

#include "batch/FillOrder.h"
#include "batch/PrintingHost.h"
#include "batch/ScriptRunner.h"
#include "fill/FillCommand.h"
#include "platform/Exceptions.h"

namespace {

using namespace fillfront;
using namespace fillfront::batch;

const std::filesystem::path& Scratch() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("fillfront-script-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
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

std::string MapOpenPath(const std::string& path) {
  static const char* kPictures[] = {"small.bmp",  "wide.bmp",    "icon.ico",
                                    "text.bmp",   "missing.bmp", "square.bmp"};
  constexpr std::size_t kCount = sizeof kPictures / sizeof kPictures[0];
  std::size_t h = 0;
  for (char c : path) h = h * 31 + static_cast<unsigned char>(c);
  return std::string(FILLFRONT_FUZZ_PICTURES) + "/" + kPictures[h % kCount];
}

// save-filled chooses PNG or BMP by the path's ending, so that much of the
// path is kept: its last four characters when they start with a '.' and
// name no folder.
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
      case CommandKind::SaveSource:
      case CommandKind::SaveResult:
      case CommandKind::SaveConfidence:
      case CommandKind::SaveFront:
      case CommandKind::SaveFillOrder:
      case CommandKind::SaveFillAnimation:
        command->path = (Scratch() / "out").string();
        break;
      case CommandKind::SaveFilled:
        command->path = (Scratch() / ("out" + KeptEnding(*command->path))).string();
        break;
      case CommandKind::Fill:
        // A fill's cost grows with the hole times the search window: kept
        // to small working areas (all the fuzz pictures and the blank view
        // are below the bound), so that no input outlasts the time limit.
        if (static_cast<long long>(ws.W()) * ws.H() > kMaxFillArea) continue;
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
      FillRecord shown = ws.lastFill;
      if (shown.steps.size() > kAnimationSteps) shown.steps.resize(kAnimationSteps);
      try {
        SaveFillAnimation(shown, *command->path);
        animationSaved = true;
      } catch (const Exception&) {
      }
      continue;
    }
    try {
      session.Execute(*command);
    } catch (const Exception&) {
    }
  }
  return 0;
}
