#include "BatchMain.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "ScriptRunner.h"
#include "grid/Workspace.h"

namespace fillfront::batch {

namespace {

constexpr const char* kProgram = "fillfront-batch";
constexpr const char* kUsageLine =
    "Usage: fillfront-batch [--trace PATH | --no-trace] [--keep-going] [SCRIPT]\n";

int UsageError(std::ostream& err, const std::string& problem) {
  err << kProgram << ": " << problem << '\n'
      << kUsageLine << "Try 'fillfront-batch --help' for more information.\n";
  return kExitUsage;
}

}  // namespace

std::string HelpText() {
  return std::string(kUsageLine) +
         R"(
Runs the commands of the fillfront window without a window: the commands
come from SCRIPT, or from standard input when SCRIPT is absent or "-", one
command per line.  Blank lines and lines starting with "#" are skipped.

Commands:
  open PATH                 open the picture PATH (the rest of the line after
                            one blank, so PATH may hold blanks)
  open                      the open command with its dialog cancelled
  press X Y [left|right|middle]
                            press a mouse button on the source view (left
                            when not given; every button does the same)
  move X Y                  move the mouse over the source view, no button held
  drag X Y                  move the mouse with the left button held (draws)
  stroke X,Y [X,Y ...]      press at the first point, then drag to each
                            further point in turn
  remove                    "刮除": remove the outlined region
  analyse                   "運算邊際": analyse the fill front
  clear                     "清除畫布": clear both views
  readouts                  print Label8, Edit1, Edit2, Edit3, Edit4, Edit5,
                            separated by tabs
  save-source PATH          save the source view as a 24-bit BMP
  save-result PATH          save the result view as a 24-bit BMP
  save-confidence PATH      save the confidence grid as a PNG heat map, one
                            pixel per cell, colour map viridis from 0 (dark
                            purple #440154) to 1 (yellow #fde725)
  save-front PATH           save the last analysis's walk as CSV:
                            step,x,y,cp,max_x,max_y
  fill                      "填補": fill the removed region (and its red
                            outline) anywhere in the picture from the rest
                            of it, coarse to fine: along the fill front at
                            the coarsest level, by patch search and votes
                            at the finer ones
  save-fill-order PATH      save the patches the last fill placed at its
                            coarsest level as CSV, in picture positions:
                            step,x,y,confidence,data,priority,source_x,
                            source_y,distance,filled
  save-fill-animation PATH  save the last fill as an animated WebP around
                            the hole, at most 1024 pixels wide: the coarsest
                            level filling, its front in red, then each finer
                            level, ending on the filled picture
  save-filled PATH          save the whole picture, W x H: after fill the
                            filled picture; after remove and before fill, the
                            picture with the hole white and the outline red;
                            a PNG when PATH ends in ".png", else a 24-bit BMP
X and Y are 32-bit signed integers.

Every message the window would show in a box is printed to standard output,
one per line.  A failed command is reported on standard error as
"line N: " and the window's report text.

Options:
  --trace PATH    write the open command's trace to PATH
  --no-trace      keep no trace
                  (neither: FILLFRONT_TRACE_PATH when set, else the file
                  "E:\Study\project\Code part\cp.txt")
  --keep-going    after a failed command, report it and go on
  --help          print this help and exit

Exit status:
  0  every command succeeded
  1  a command failed (with --keep-going: at least one did)
  2  a bad option, a script that cannot be opened, or a malformed script
     line: an unknown command, a missing, extra or malformed argument, or a
     number outside the 32-bit range.  A malformed line stops the script at
     once, even with --keep-going; the lines before it have run.
)";
}

int BatchMain(const std::vector<std::string>& args, std::istream& standardInput, std::ostream& out,
              std::ostream& err) {
  RunOptions options;
  std::optional<std::string> trace;
  bool noTrace = false;
  std::optional<std::string> script;
  bool optionsEnded = false;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
    if (!isOption) {
      if (script) return UsageError(err, "only one SCRIPT may be given");
      script = arg;
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      out << HelpText();
      out.flush();
      return kExitSuccess;
    } else if (arg == "--keep-going") {
      options.keepGoing = true;
    } else if (arg == "--no-trace") {
      noTrace = true;
    } else if (arg == "--trace" || arg.rfind("--trace=", 0) == 0) {
      std::string path;
      if (arg == "--trace") {
        if (i + 1 == args.size()) return UsageError(err, "--trace expects PATH");
        path = args[++i];
      } else {
        path = arg.substr(std::strlen("--trace="));
      }
      if (path.empty()) return UsageError(err, "--trace expects PATH, not an empty text");
      if (trace) return UsageError(err, "--trace given more than once");
      trace = path;
    } else {
      return UsageError(err, "unknown option \"" + arg + "\"");
    }
  }
  if (trace && noTrace) return UsageError(err, "--trace and --no-trace exclude each other");

  if (noTrace) {
    options.tracePath = std::nullopt;
  } else if (trace) {
    options.tracePath = trace;
  } else {
    options.tracePath = TracePathFromEnvironment();
  }

  if (!script || *script == "-") return RunScript(standardInput, out, err, options);

  std::error_code ec;
  if (std::filesystem::is_directory(*script, ec)) {
    err << kProgram << ": cannot open script \"" << *script << "\": " << std::strerror(EISDIR)
        << '\n';
    return kExitUsage;
  }
  std::ifstream file(*script, std::ios::binary);
  if (!file) {
    const int error = errno;
    err << kProgram << ": cannot open script \"" << *script
        << "\": " << std::strerror(error != 0 ? error : ENOENT) << '\n';
    return kExitUsage;
  }
  return RunScript(file, out, err, options);
}

}  // namespace fillfront::batch
