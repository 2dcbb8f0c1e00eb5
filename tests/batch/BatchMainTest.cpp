/*
 * Calls the batch tool's entry point in-process, with string streams for standard input, output
 * and error, and checks the exit status and both texts. Main builds fresh streams for each call,
 * so a test can run the tool several times and compare the results. The help and script tests pass
 * --no-trace, so they don't depend on the caller's environment. The trace tests first set the
 * environment variable through TraceEnvironment, then run a script and inspect the files left in a
 * temporary directory.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "batch/BatchMain.h"
#include "batch/ScriptCommand.h"
#include "batch/ScriptRunner.h"
#include "platform/ImageWriters.h"
#include "support/TempDir.h"

namespace fillfront::batch {
namespace {

using fillfront::testing::ReadFile;
using fillfront::testing::TempDir;
using fillfront::testing::WriteFile;

struct MainResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Scripts come in through standardInput, empty by default. BatchMain returns its status as a plain
// value, so even a usage error can be checked without starting a process.
MainResult Main(const std::vector<std::string>& args, const std::string& standardInput = "") {
  std::istringstream in(standardInput);
  std::ostringstream out;
  std::ostringstream err;
  MainResult r;
  r.status = BatchMain(args, in, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

// With no picture open and no pointer move, each readout still shows its own name as its text, so
// this line is output and not a heading. Tests compare against it to prove that a readouts command
// ran.
constexpr const char* kBlankReadouts = "Label8\tEdit1\tEdit2\tEdit3\tEdit4\tEdit5\n";

// Sets FILLFRONT_TRACE_PATH for one test and puts the old value back.
class TraceEnvironment {
 public:
  // Passing nullopt removes the variable for the test. The old value is copied into a string
  // first, because the pointer from getenv may no longer be valid after setenv or unsetenv.
  explicit TraceEnvironment(const std::optional<std::string>& value) {
    if (const char* old = std::getenv(kName)) old_ = old;
    if (value) {
      ::setenv(kName, value->c_str(), 1);
    } else {
      ::unsetenv(kName);
    }
  }
  // Runs also when a failed ASSERT leaves the test early, so the setting can't leak into later
  // tests. An empty old_ means the variable was not set, which is kept apart from a variable set
  // to an empty text.
  ~TraceEnvironment() {
    if (old_) {
      ::setenv(kName, old_->c_str(), 1);
    } else {
      ::unsetenv(kName);
    }
  }

 private:
  static constexpr const char* kName = "FILLFRONT_TRACE_PATH";
  std::optional<std::string> old_;
};

// ------------------------------------------------------------ help

TEST(BatchMainHelp, ListsEveryCommandAndOptionAndExitsZero) {
  for (const char* flag : {"--help", "-h"}) {
    // The script named here doesn't exist, so status zero shows that help wins before any script
    // is opened.
    const MainResult r = Main({"--no-trace", flag, "never-read.txt"});
    EXPECT_EQ(r.status, kExitSuccess) << flag;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("Usage: fillfront-batch ", 0), 0u);
    // The kinds are listed by hand; a new command is checked only once it is added here.
    for (CommandKind kind :
         {CommandKind::Open, CommandKind::Press, CommandKind::Move, CommandKind::Drag,
          CommandKind::Stroke, CommandKind::Remove, CommandKind::Analyse, CommandKind::Clear,
          CommandKind::Readouts, CommandKind::SaveSource, CommandKind::SaveResult,
          CommandKind::SaveConfidence, CommandKind::SaveFront, CommandKind::Fill,
          CommandKind::SaveFillOrder, CommandKind::SaveFillAnimation, CommandKind::SaveFilled,
          CommandKind::OpenPhoto, CommandKind::Mask, CommandKind::SaveMask,
          CommandKind::JpegQuality}) {
      // The line break and two spaces before the name, and the space after it, tie the match to a
      // command's own entry. Without them "mask" would be found inside "save-mask".
      EXPECT_NE(r.out.find(std::string("\n  ") + CommandName(kind) + " "), std::string::npos)
          << CommandName(kind);
    }
    for (const char* option : {"--trace PATH", "--no-trace", "--keep-going", "--help",
                               "--inpaint PICTURE MASK OUT", "--inpaint DIR MASKDIR OUTDIR",
                               "--grow N", "--quality N", "--jobs N"})
      EXPECT_NE(r.out.find(option), std::string::npos) << option;
    EXPECT_NE(r.out.find("viridis"), std::string::npos);
    EXPECT_NE(r.out.find("even with --keep-going"), std::string::npos);
  }
}

// ------------------------------------------------------------ bad options

struct BadOptions {
  const char* name;
  std::vector<std::string> args;
  // The expected first line of the error text, without the program's prefix and the line break.
  const char* problem;
  // Lets GoogleTest print a case by its name when it fails.
  friend std::ostream& operator<<(std::ostream& os, const BadOptions& c) { return os << c.name; }
};

class BatchMainBadOptions : public ::testing::TestWithParam<BadOptions> {};

TEST_P(BatchMainBadOptions, AreAUsageErrorWithStatusTwo) {
  // The script on standard input would print a line if it ran, so the empty output checked below
  // proves the options were rejected first.
  const MainResult r = Main(GetParam().args, "readouts\n");
  EXPECT_EQ(r.status, kExitUsage);
  EXPECT_EQ(r.out, "");  // nothing ran
  // Searching backwards from position 0 can match only at the start. Including the line break
  // means that the whole first line must agree, with nothing after the problem.
  EXPECT_EQ(r.err.rfind(std::string("fillfront-batch: ") + GetParam().problem + "\n", 0), 0u)
      << r.err;
  EXPECT_NE(r.err.find("Usage: fillfront-batch"), std::string::npos);
}

// Some cases also fix which problem is reported. With --no-trace and then a bare --trace, the
// missing path is named and not the clash of the two. The numeric cases sit just outside their
// ranges: 1001 for a limit of 1000, and 0 for a minimum of 1. Names must be letters and digits,
// since they become part of the test names.
INSTANTIATE_TEST_SUITE_P(
    Options, BatchMainBadOptions,
    ::testing::Values(
        BadOptions{"Unknown", {"--bogus"}, "unknown option \"--bogus\""},
        BadOptions{"UnknownShort", {"-k"}, "unknown option \"-k\""},
        BadOptions{"TraceWithoutPath", {"--no-trace", "--trace"}, "--trace expects PATH"},
        BadOptions{"TraceEmptyPath", {"--trace", ""}, "--trace expects PATH, not an empty text"},
        BadOptions{"TraceEqualsEmpty", {"--trace="}, "--trace expects PATH, not an empty text"},
        BadOptions{"TraceAndNoTrace",
                   {"--trace", "t.txt", "--no-trace"},
                   "--trace and --no-trace exclude each other"},
        BadOptions{"NoTraceAndTrace",
                   {"--no-trace", "--trace=t.txt"},
                   "--trace and --no-trace exclude each other"},
        BadOptions{"TraceTwice", {"--trace", "a", "--trace", "b"}, "--trace given more than once"},
        BadOptions{"TwoScripts", {"--no-trace", "a.txt", "b.txt"}, "only one SCRIPT may be given"},
        BadOptions{"InpaintShort", {"--inpaint", "p.png", "m.png"},
                   "--inpaint expects PICTURE MASK OUT"},
        BadOptions{"InpaintTwice", {"--inpaint", "a", "b", "c", "--inpaint", "d", "e", "f"},
                   "--inpaint given more than once"},
        BadOptions{"InpaintAndScript", {"--inpaint", "a", "b", "c", "s.txt"},
                   "--inpaint takes no SCRIPT"},
        BadOptions{"InpaintAndTrace", {"--trace", "t", "--inpaint", "a", "b", "c"},
                   "--inpaint keeps no trace and always goes on past a failed picture"},
        BadOptions{"GrowTooFar", {"--inpaint", "a", "b", "c", "--grow", "1001"},
                   "--grow expects a whole number from 0 to 1000, not \"1001\""},
        BadOptions{"QualityZero", {"--quality", "0", "--inpaint", "a", "b", "c"},
                   "--quality expects a whole number from 1 to 100, not \"0\""},
        BadOptions{"JobsWithoutN", {"--inpaint", "a", "b", "c", "--jobs"}, "--jobs expects N"},
        BadOptions{"GrowWithoutInpaint", {"--no-trace", "--grow", "3"},
                   "--grow, --quality and --jobs go with --inpaint"}),
    [](const auto& test) { return std::string(test.param.name); });

// ------------------------------------------------------------ the script

TEST(BatchMainScript, IsReadFromStandardInputWithoutAFileOrWithDash) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--no-trace"}, std::vector<std::string>{"--no-trace", "-"}}) {
    // The first script line is a comment and adds nothing to the output.
    const MainResult r = Main(args, "# from stdin\nreadouts\n");
    EXPECT_EQ(r.status, kExitSuccess);
    EXPECT_EQ(r.out, kBlankReadouts);
    EXPECT_EQ(r.err, "");
  }
}

TEST(BatchMainScript, IsReadFromTheNamedFileAndNotFromStandardInput) {
  TempDir dir;
  const std::string script = dir / "my script.txt";
  WriteFile(script, "move 4 7\nreadouts\n");
  // Standard input holds two readouts lines, so reading it by mistake would give two blank lines.
  // The script name also comes before the option here, which shows that their order is free.
  const MainResult r = Main({script, "--no-trace"}, "readouts\nreadouts\n");
  EXPECT_EQ(r.status, kExitSuccess) << r.err;
  EXPECT_EQ(r.out, "4,7\t255\t255\t255\tEdit4\tEdit5\n");
}

TEST(BatchMainScript, AfterDoubleDashADashedNameIsAFile) {
  TempDir dir;
  const std::string script = dir / "-odd";
  WriteFile(script, "readouts\n");
  const std::filesystem::path old = std::filesystem::current_path();
  // A full path would start with a slash, so the test has to enter the directory for the argument
  // itself to start with a dash. The working directory belongs to the whole process and is put
  // back before the checks.
  std::filesystem::current_path(dir.path());
  const MainResult r = Main({"--no-trace", "--", "-odd"});
  std::filesystem::current_path(old);
  EXPECT_EQ(r.status, kExitSuccess) << r.err;
  EXPECT_EQ(r.out, kBlankReadouts);
}

TEST(BatchMainScript, AMissingFileIsStatusTwo) {
  TempDir dir;
  const std::string script = dir / "absent.txt";
  // Standard input offers a valid script, so the empty output shows that the tool doesn't fall
  // back to it.
  const MainResult r = Main({"--no-trace", script}, "readouts\n");
  EXPECT_EQ(r.status, kExitUsage);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "fillfront-batch: cannot open script \"" + script +
                       "\": " + std::strerror(ENOENT) + "\n");
}

TEST(BatchMainScript, ADirectoryIsStatusTwo) {
  TempDir dir;
  const MainResult r = Main({"--no-trace", dir.path().string()});
  EXPECT_EQ(r.status, kExitUsage);
  EXPECT_NE(r.err.find(std::strerror(EISDIR)), std::string::npos) << r.err;
}

TEST(BatchMainScript, KeepGoingIsPassedOn) {
  const std::string script = "save-confidence /nonexistent/c.png\nreadouts\n";
  const MainResult stop = Main({"--no-trace"}, script);
  const MainResult go = Main({"--no-trace", "--keep-going"}, script);
  // Both runs end with the failure status; going on adds the readouts line but doesn't hide the
  // failed command, and the error text stays the same.
  EXPECT_EQ(stop.status, kExitCommandFailed);
  EXPECT_EQ(stop.out, "");
  EXPECT_EQ(go.status, kExitCommandFailed);
  EXPECT_EQ(go.out, kBlankReadouts);
  EXPECT_EQ(go.err, stop.err);
}

// ------------------------------------------------------------ the trace

class BatchMainTrace : public ::testing::Test {
 protected:
  void SetUp() override { SaveBmp24(Bitmap(3, 2), picture); }
  std::size_t LineCount(const std::string& path) const {
    std::size_t n = 0;
    for (char c : ReadFile(path)) n += c == '\n';
    return n;
  }
  TempDir dir;
  // The members below are initialised in the order they are declared: dir must come before the
  // paths made from it, and picture before script.
  const std::string picture = dir / "p.bmp";
  const std::string script = "open " + picture + "\n";
  const std::string fromEnvironment = dir / "env-trace.txt";
  const std::string fromOption = dir / "option-trace.txt";
};

TEST_F(BatchMainTrace, GoesToTheEnvironmentsPathByDefault) {
  TraceEnvironment env(fromEnvironment);
  ASSERT_EQ(Main({}, script).status, kExitSuccess);
  // The 3 x 2 picture gives 3 * 2 = 6 trace lines, counted by their line breaks.
  EXPECT_EQ(LineCount(fromEnvironment), 6u);
}

TEST_F(BatchMainTrace, TraceOptionOverridesTheEnvironment) {
  TraceEnvironment env(fromEnvironment);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--trace", fromOption},
                                               std::vector<std::string>{"--trace=" + fromOption}}) {
    // Without this, the second spelling of the option could pass on the file left by the first.
    // Removing a file that isn't there, as in the first round, is no error.
    std::filesystem::remove(fromOption);
    ASSERT_EQ(Main(args, script).status, kExitSuccess);
    EXPECT_EQ(LineCount(fromOption), 6u);
  }
  EXPECT_FALSE(std::filesystem::exists(fromEnvironment));
}

TEST_F(BatchMainTrace, NoTraceWritesNone) {
  TraceEnvironment env(fromEnvironment);
  const MainResult r = Main({"--no-trace"}, script + "readouts\n");
  ASSERT_EQ(r.status, kExitSuccess) << r.err;
  // Edit4 shows the height, 2, and Edit5 the width, 3. The other readouts keep their names because
  // the pointer never moved.
  EXPECT_EQ(r.out, "Label8\tEdit1\tEdit2\tEdit3\t2\t3\n");
  EXPECT_FALSE(std::filesystem::exists(fromEnvironment));
  // Counting the directory's entries also catches a trace written there under some other name.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
    ++files;
  EXPECT_EQ(files, 1u);  // the picture only
}

}  // namespace
}  // namespace fillfront::batch
