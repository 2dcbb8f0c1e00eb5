// Feeds arbitrary text to the batch tool's script reader and runs what it
// accepts on one workspace, as the tool does.  Paths are replaced so that a
// run reads only the fuzzer's own small pictures and writes only into one
// scratch folder; `fill` runs only on small working areas.  Every line must
// parse or be refused with a usage error, and every command must succeed or
// fail with the program's own exception.
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>

#include "batch/ScriptRunner.h"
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

// The largest working area that `fill` runs on (wide.bmp is 400 x 30).
constexpr long long kMaxFillArea = 128 * 128;

std::string MapOpenPath(const std::string& path) {
  static const char* kPictures[] = {"small.bmp", "wide.bmp", "icon.ico", "text.bmp", "missing.bmp"};
  std::size_t h = 0;
  for (char c : path) h = h * 31 + static_cast<unsigned char>(c);
  return std::string(FILLFRONT_FUZZ_PICTURES) + "/" + kPictures[h % 5];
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
      case CommandKind::Fill: {
        // A fill's cost grows with the hole times the search window: on an
        // area the size of the blank view one input could outlast the
        // fuzzer's time limit.  The fuzz pictures are all below the bound.
        const Workspace& ws = session.workspace();
        if (static_cast<long long>(ws.W()) * ws.H() > kMaxFillArea) continue;
        break;
      }
      default:
        break;
    }
    try {
      session.Execute(*command);
    } catch (const Exception&) {
    }
  }
  return 0;
}
