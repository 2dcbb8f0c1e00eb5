/*
 * Turns the tool's arguments into one of two runs: a script read from a file or standard input, or
 * a direct fill of a picture or folder. The arguments are all read before either run starts, and
 * combinations that exclude each other are refused after the loop, so the order of the options
 * does not matter for them. Help is the exception: it is answered as soon as it is reached, and
 * what follows it is not looked at. Each path ends in an exit status, with problems written to the
 * error stream passed in.
 */
#include "BatchMain.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include <unistd.h>

#include <iostream>

#include "InpaintRun.h"
#include "ScriptRunner.h"
#include "grid/Workspace.h"

namespace fillfront::batch {

namespace {

constexpr const char* kProgram = "fillfront-batch";
constexpr const char* kUsageLine =
    "Usage: fillfront-batch [--trace PATH | --no-trace] [--keep-going] [SCRIPT]\n"
    "       fillfront-batch --inpaint PICTURE MASK OUT [--grow N] [--quality N] [--jobs N]\n";

// A whole number from..to given to an option.
std::optional<int> OptionNumber(const std::string& text, int from, int to) {
  // Text that is no 32-bit number makes the parser throw. The exception ends here, so the caller
  // can name the option and its range instead of a script error.
  try {
    const std::int32_t n = ParseInt32(text);
    // Both ends belong to the range: for 0 to 1000, the text "1000" is taken, while "1001" falls
    // through to the empty result like malformed text.
    if (n >= from && n <= to) return n;
  } catch (const ScriptUsageError&) {
  }
  return std::nullopt;
}

// Returns the status as well as printing, so that a caller can report and leave in a single return
// statement.
int UsageError(std::ostream& err, const std::string& problem) {
  err << kProgram << ": " << problem << '\n'
      << kUsageLine << "Try 'fillfront-batch --help' for more information.\n";
  return kExitUsage;
}

}  // namespace

// The usage lines are shared with the error report, so both stay the same. The raw text starts
// with a line break, which after the usage's own last one leaves a blank line. Ranges, defaults
// and formats stated in it are plain words: when the code's limits change, they must be changed
// here by hand.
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
                            filled picture; after remove (or mask) and before
                            fill, the picture with the hole white and the
                            outline red.  PATH's ending, in any case, says the
                            format: ".png", ".jpg" or ".jpeg" (JPEG of the
                            quality jpeg-quality set, else 95), ".bmp" (24
                            bits); any other is refused.  A picture opened
                            with open-photo keeps its ICC profile and EXIF
                            data (orientation upright) in PNG and JPEG
  open-photo PATH           open a photograph: PNG, JPEG, WebP or BMP, told by
                            its content, turned upright by its EXIF
                            orientation (16-bit, grey, palette and CMYK
                            pictures become 8-bit RGB, alpha is ignored);
                            then all that open does after loading
  mask PATH [grow N]        the hole from a mask picture of the picture's
                            size, in place of an outline and remove: white
                            (any grey of 128 or more) is hole, black is
                            picture; in a picture whose alpha is used, the
                            transparent pixels (alpha below 128) are the hole.
                            grow N (0 to 1000) grows the hole by N pixels.
                            Several holes, touching the edge or not
  save-mask PATH            save the hole of the last remove or mask, white
                            on black, as PNG (".png") or BMP (".bmp")
  jpeg-quality N            the quality of JPEG files saved from now on, 1 to
                            100 (95 until set)
X and Y are 32-bit signed integers.  Pictures are written to a temporary name
beside PATH and then renamed, so a failed write leaves PATH as it was.

Every message the window would show in a box is printed to standard output,
one per line.  A failed command is reported on standard error as
"line N: " and the window's report text.

Filling without a script:
  --inpaint PICTURE MASK OUT
                  fill the hole that MASK marks in PICTURE (the same kinds of
                  file as open-photo and mask read) and save the picture as
                  OUT (its ending says the format, as for save-filled).  No
                  trace and no per-pixel grid: straight to the fill.
  --inpaint DIR MASKDIR OUTDIR
                  fill every picture in DIR (.png, .jpg, .jpeg, .webp, .bmp)
                  with the mask of the same name in MASKDIR (or of the same
                  name with another picture ending, ".png" first) into
                  OUTDIR, under the same name (".webp" pictures as ".png").
                  Pictures are filled side by side, one per core.  Each
                  picture that fails is reported in a line and the rest are
                  filled.  On a terminal a line shows the pictures done and
                  the time left.
  --grow N        grow each hole by N pixels first (0 to 1000; default 0)
  --quality N     JPEG quality of the filled pictures, 1 to 100 (default 95)
  --jobs N        pictures filled at once from a folder (default: one per
                  core)

Options:
  --trace PATH    write the open command's trace to PATH
  --no-trace      keep no trace
                  (neither: FILLFRONT_TRACE_PATH when set, else the file
                  "E:\Study\project\Code part\cp.txt")
  --keep-going    after a failed command, report it and go on
  --help          print this help and exit

Exit status:
  0  every command succeeded (--inpaint: every picture was filled)
  1  a command failed (with --keep-going: at least one did; --inpaint: at
     least one picture could not be filled)
  2  a bad option, a script that cannot be opened, or a malformed script
     line: an unknown command, a missing, extra or malformed argument, or a
     number outside the 32-bit range.  A malformed line stops the script at
     once, even with --keep-going; the lines before it have run.
)";
}

int BatchMain(const std::vector<std::string>& args, std::istream& standardInput, std::ostream& out,
              std::ostream& err) {
  RunOptions options;
  // Held apart from the run options until the loop ends, because the choice between a given path,
  // no trace and the environment needs all the arguments.
  std::optional<std::string> trace;
  bool noTrace = false;
  std::optional<std::string> script;
  // Set by "--", after which every argument is a script name, so a script called "-x" can still be
  // run.
  bool optionsEnded = false;
  std::optional<std::vector<std::string>> inpaint;
  InpaintOptions inpaintOptions;
  // Records that a fill option was seen at all. The values cannot tell, since a user may give one
  // that equals its default.
  bool inpaintTuned = false;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The length test leaves a lone "-" to be a script name, which later selects standard input.
    // An empty argument is a script name too.
    const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
    if (!isOption) {
      if (script) return UsageError(err, "only one SCRIPT may be given");
      script = arg;
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      // Options before this one have already been checked, so "--bogus --help" is a usage error
      // while "--help --bogus" prints the help and succeeds.
      out << HelpText();
      out.flush();
      return kExitSuccess;
    } else if (arg == "--inpaint") {
      if (inpaint) return UsageError(err, "--inpaint given more than once");
      // Counts the arguments after this one. As i is below the size, the unsigned subtraction
      // cannot wrap: with four arguments and i at 0, three are left and the test passes.
      if (args.size() - i - 1 < 3) return UsageError(err, "--inpaint expects PICTURE MASK OUT");
      // The three are taken as they stand, even when one starts with a dash.
      inpaint = std::vector<std::string>(args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                         args.begin() + static_cast<std::ptrdiff_t>(i) + 4);
      // Steps to the last of the three, and the loop's own increment then moves past it. With i at
      // 0 the copies are arguments 1 to 3 and reading goes on at 4.
      i += 3;
    } else if (arg == "--grow" || arg == "--quality" || arg == "--jobs") {
      // The value must be an argument of its own; a form such as "--grow=5" matches none of the
      // branches and ends as an unknown option.
      if (i + 1 == args.size()) return UsageError(err, arg + " expects N");
      const std::string& value = args[++i];
      // Only growing may be 0. Jobs start at 1, so the conversion to unsigned below never meets a
      // negative number.
      const int from = arg == "--grow" ? 0 : 1;
      const int to = arg == "--grow" ? 1000 : arg == "--quality" ? 100 : 256;
      const std::optional<int> n = OptionNumber(value, from, to);
      if (!n) {
        return UsageError(err, arg + " expects a whole number from " + std::to_string(from) +
                                   " to " + std::to_string(to) + ", not \"" + value + "\"");
      }
      // An option given again replaces the earlier value, unlike a second trace path or a second
      // inpaint, which are refused.
      if (arg == "--grow") inpaintOptions.grow = *n;
      if (arg == "--quality") inpaintOptions.jpegQuality = *n;
      if (arg == "--jobs") inpaintOptions.workers = static_cast<unsigned>(*n);
      inpaintTuned = true;
    } else if (arg == "--keep-going") {
      options.keepGoing = true;
    } else if (arg == "--no-trace") {
      // Asking for this twice does no harm, so it is not checked.
      noTrace = true;
    } else if (arg == "--trace" || arg.rfind("--trace=", 0) == 0) {
      // Both spellings, "--trace PATH" and "--trace=PATH", meet in this one text, so the checks
      // for an empty or second path are written once. The search from position 0 only matches at
      // the start of the argument.
      std::string path;
      if (arg == "--trace") {
        if (i + 1 == args.size()) return UsageError(err, "--trace expects PATH");
        path = args[++i];
      } else {
        // Cuts after the first equals sign only: "--trace=a=b" names the file "a=b".
        path = arg.substr(std::strlen("--trace="));
      }
      if (path.empty()) return UsageError(err, "--trace expects PATH, not an empty text");
      if (trace) return UsageError(err, "--trace given more than once");
      trace = path;
    } else {
      return UsageError(err, "unknown option \"" + arg + "\"");
    }
  }
  // Tested after the loop, so that either order of the two options is caught.
  if (trace && noTrace) return UsageError(err, "--trace and --no-trace exclude each other");
  if (inpaint) {
    if (script) return UsageError(err, "--inpaint takes no SCRIPT");
    // An explicit request for no trace is let through, since it asks for what this run does
    // anyway.
    if (trace || options.keepGoing)
      return UsageError(err, "--inpaint keeps no trace and always goes on past a failed picture");
    // The progress line needs both: the stream must be the process's own standard error, compared
    // by address, and that must be a terminal. A caller that passes a string stream gets no
    // progress text mixed into its captured errors, even when run from a terminal.
    inpaintOptions.showProgress = &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
    return RunInpaint((*inpaint)[0], (*inpaint)[1], (*inpaint)[2], inpaintOptions, err);
  }
  // Reached only without an inpaint run, which has returned above. The options would otherwise be
  // ignored without a word.
  if (inpaintTuned) return UsageError(err, "--grow, --quality and --jobs go with --inpaint");

  // The order of precedence: no trace, then the path given, then the environment's choice.
  if (noTrace) {
    options.tracePath = std::nullopt;
  } else if (trace) {
    options.tracePath = trace;
  } else {
    options.tracePath = TracePathFromEnvironment();
  }

  if (!script || *script == "-") return RunScript(standardInput, out, err, options);

  std::error_code ec;
  // On Linux a directory can be opened as a stream and fails only when read, which would look like
  // an empty script, so it is refused beforehand. The form with an error code does not throw; a
  // path that cannot be examined counts as no directory and is left for the open below to report.
  if (std::filesystem::is_directory(*script, ec)) {
    err << kProgram << ": cannot open script \"" << *script << "\": " << std::strerror(EISDIR)
        << '\n';
    return kExitUsage;
  }
  std::ifstream file(*script, std::ios::binary);
  if (!file) {
    // Copied before anything is written, because output may change errno. The C++ standard does
    // not require a stream to set it, so 0 is reported as a missing file rather than as success.
    const int error = errno;
    err << kProgram << ": cannot open script \"" << *script
        << "\": " << std::strerror(error != 0 ? error : ENOENT) << '\n';
    return kExitUsage;
  }
  return RunScript(file, out, err, options);
}

}  // namespace fillfront::batch
