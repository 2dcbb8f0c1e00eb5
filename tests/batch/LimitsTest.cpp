// Limits and bad input: pictures that claim a huge size, files that cannot
// be read, script lines of a megabyte, and a trace that cannot be written to
// the end.  Every one must give one clear report and leave the picture, the
// grid and the readouts as they were.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "BatchTestSupport.h"
#include "batch/ScriptCommand.h"
#include "batch/ScriptRunner.h"
#include "grid/OpenCommand.h"
#include "grid/TraceLine.h"
#include "platform/Exceptions.h"
#include "platform/ImageWriters.h"
#include "support/TempDir.h"

namespace fillfront::batch {
namespace {

using fillfront::testing::ReadFile;
using fillfront::testing::TempDir;
using fillfront::testing::WriteFile;
using testing::KeepGoing;
using testing::Lines;
using testing::RunResult;
using testing::RunText;

constexpr std::size_t kMegabyte = std::size_t{1} << 20;

// A small picture whose pixels all differ, so a changed picture shows.
Bitmap Gradient(int w, int h) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, RGB(20 + 9 * x, 30 + 11 * y, (x * y) % 200));
  return b;
}

// What the system says when it is asked to open the path for reading; ""
// when it can.
std::string SystemReason(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return "";
  }
  return std::strerror(errno);
}

void Put16(std::string& s, std::uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
void Put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A BMP file whose header claims width x height, with only a few hundred
// bytes of pixel data after the headers (and the palette, for 8 bits or
// fewer).  headerSize 12 writes an OS/2 core header with 16-bit sides.
std::string ClaimingBmp(std::int32_t width, std::int32_t height, std::uint16_t bits,
                        std::uint32_t headerSize = 40, std::uint32_t compression = 0) {
  const std::uint32_t paletteEntry = headerSize == 12 ? 3 : 4;
  const std::uint32_t palette = bits <= 8 ? (1u << bits) * paletteEntry : 0;
  const std::uint32_t offset = 14 + headerSize + palette;
  const std::uint32_t size = offset + 300;
  std::string s = "BM";
  Put32(s, size);
  Put32(s, 0);
  Put32(s, offset);
  Put32(s, headerSize);
  if (headerSize == 12) {
    Put16(s, static_cast<std::uint16_t>(width));
    Put16(s, static_cast<std::uint16_t>(height));
    Put16(s, 1);
    Put16(s, bits);
  } else {
    Put32(s, static_cast<std::uint32_t>(width));
    Put32(s, static_cast<std::uint32_t>(height));
    Put16(s, 1);
    Put16(s, bits);
    Put32(s, compression);
    s.append(headerSize - 20, '\0');  // image size, resolution, colours, the rest zero
  }
  s.append(palette, '\x40');
  s.append(300, '\x7f');
  return s;
}

// The state of a session that a failed command must leave alone.
struct Snapshot {
  int w = 0;
  int h = 0;
  const Grid* grid = nullptr;
  const Picture* picture = nullptr;
  int gridW = 0;
  int gridH = 0;
  Bitmap source;
  std::vector<std::string> readouts;

  explicit Snapshot(const Workspace& ws)
      : w(ws.W()), h(ws.H()), grid(ws.grid.get()), picture(ws.Image1.GetPicture()) {
    if (picture != nullptr) source = picture->pixels;
    if (grid != nullptr) gridW = grid->Width(), gridH = grid->Height();
    const Readouts& r = ws.readouts;
    readouts = {r.Label8, r.Edit1, r.Edit2, r.Edit3, r.Edit4, r.Edit5};
  }
};

void ExpectUnchanged(const Snapshot& before, const Workspace& ws) {
  const Snapshot after(ws);
  EXPECT_EQ(after.w, before.w);
  EXPECT_EQ(after.h, before.h);
  EXPECT_EQ(after.grid, before.grid) << "the grid was rebuilt";
  EXPECT_EQ(after.picture, before.picture) << "the source view's picture was replaced";
  EXPECT_EQ(after.gridW, before.gridW);
  EXPECT_EQ(after.gridH, before.gridH);
  EXPECT_TRUE(after.source == before.source) << "the source view's picture changed";
  EXPECT_EQ(after.readouts, before.readouts);
}

class LimitsTest : public ::testing::Test {
 protected:
  void SetUp() override { SaveBmp24(Gradient(9, 7), small); }

  // Opens the small picture, outlines a region and moves the mouse, so
  // that every readout has a text of its own.
  std::vector<std::string> Setting() const {
    return {"open " + small, "stroke 1,1 6,1 6,5 1,5 1,1", "move 3 2"};
  }
  // The readouts line that Setting leaves: the position, the colour of the
  // picture there, and the picture's height and width.
  static std::string SettingReadouts() {
    const TColor c = Gradient(9, 7).Pixel(3, 2);
    return "3,2\t" + std::to_string(RedOf(c)) + "\t" + std::to_string(GreenOf(c)) + "\t" +
           std::to_string(BlueOf(c)) + "\t7\t9";
  }

  static std::string Join(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
  }

  TempDir dir;
  const std::string small = dir / "small.bmp";
};

// ------------------------------------------------------------ bad pictures

struct BadPicture {
  const char* name;
  // Makes the file (or not) and gives the path the open command is given.
  std::function<std::string(const TempDir&)> make;
  // What the report must say, given that path.
  std::function<std::vector<std::string>(const std::string&)> says;
  bool onlyWithoutRoot = false;
  // For a claimed size: its pixels, which must be more than fit in memory.
  std::uint64_t claimedPixels = 0;
};

std::string Made(const TempDir& dir, const std::string& name, const std::string& bytes) {
  const std::string path = dir / name;
  WriteFile(path, bytes);
  return path;
}

std::vector<std::string> PathAndSystemReason(const std::string& path) {
  return {"\"" + path + "\"", SystemReason(path)};
}

std::function<std::vector<std::string>(const std::string&)> TooLarge(const std::string& size) {
  return [size](const std::string&) {
    return std::vector<std::string>{"picture of " + size + " pixels is too large"};
  };
}

const BadPicture kBadPictures[] = {
    {"MissingFile", [](const TempDir& d) { return d / "no such picture.bmp"; },
     PathAndSystemReason},
    {"MissingFolder", [](const TempDir& d) { return d / "no such folder/picture.bmp"; },
     PathAndSystemReason},
    {"Directory",
     [](const TempDir& d) {
       std::filesystem::create_directory(d / "folder.bmp");
       return d / "folder.bmp";
     },
     [](const std::string& path) {
       return std::vector<std::string>{"\"" + path + "\"", "directory"};
     }},
    {"Unreadable",
     [](const TempDir& d) {
       const std::string path = Made(d, "locked.bmp", ReadFile(d / "small.bmp"));
       std::filesystem::permissions(path, std::filesystem::perms::none);
       return path;
     },
     PathAndSystemReason, true},
    {"MegabyteName",
     [](const TempDir& d) { return d / (std::string(kMegabyte, 'a') + ".bmp"); },
     PathAndSystemReason},
    // Without an extension the kind of picture is unknown before any file
    // is looked at.
    {"MegabyteNameWithoutExtension", [](const TempDir&) { return std::string(kMegabyte, 'a'); },
     [](const std::string&) { return std::vector<std::string>{"Unknown picture file extension"}; }},
    {"Huge24Bit",
     [](const TempDir& d) { return Made(d, "huge.bmp", ClaimingBmp(100000, 100000, 24)); },
     TooLarge("100000 x 100000"), false, 10'000'000'000ull},
    {"HugeTopDown",
     [](const TempDir& d) { return Made(d, "huge.bmp", ClaimingBmp(100000, -100000, 24)); },
     TooLarge("100000 x 100000"), false, 10'000'000'000ull},
    {"Huge8BitWithPalette",
     [](const TempDir& d) { return Made(d, "huge.bmp", ClaimingBmp(100000, 100000, 8)); },
     TooLarge("100000 x 100000"), false, 10'000'000'000ull},
    {"HugeRle8",
     [](const TempDir& d) { return Made(d, "huge.bmp", ClaimingBmp(100000, 100000, 8, 40, 1)); },
     TooLarge("100000 x 100000"), false, 10'000'000'000ull},
    {"HugeV5Header32Bit",
     [](const TempDir& d) {
       return Made(d, "huge.bmp", ClaimingBmp(2147483647, 2147483647, 32, 124));
     },
     TooLarge("2147483647 x 2147483647"), false, 4'611'686'014'132'420'609ull},
    {"HugeOs2Core",
     [](const TempDir& d) { return Made(d, "huge.bmp", ClaimingBmp(65535, 65535, 24, 12)); },
     TooLarge("65535 x 65535"), false, 4'294'836'225ull},
};

void PrintTo(const BadPicture& row, std::ostream* os) { *os << row.name; }

class BadPictureTest : public LimitsTest, public ::testing::WithParamInterface<BadPicture> {};

// The tool's report: one line, for the open command's line, saying what is
// wrong; the run goes on with the same picture, grid and readouts, so the
// second analysis and readouts repeat the first and the saved source views
// are the same file.
TEST_P(BadPictureTest, OneReportAndEverythingAsBefore) {
  const BadPicture& bad = GetParam();
  if (bad.onlyWithoutRoot && ::geteuid() == 0)
    GTEST_SKIP() << "running as root, which can read any file";
  if (bad.claimedPixels != 0 && bad.claimedPixels <= MaxPicturePixels())
    GTEST_SKIP() << "this machine has the memory for the claimed picture";
  const std::string path = bad.make(dir);

  const std::vector<std::string> setting = Setting();
  const std::string before = dir / "before.bmp";
  const std::string after = dir / "after.bmp";
  const std::string again = "remove\nanalyse\nreadouts\n";
  const RunResult r = RunText(Join(setting) + again + "save-source " + before + "\nopen " + path +
                                  "\n" + again + "save-source " + after + "\n",
                              KeepGoing());
  EXPECT_EQ(r.status, kExitCommandFailed);
  const std::vector<std::string> err = Lines(r.err);
  ASSERT_EQ(err.size(), 1u) << r.err.substr(0, 2000);
  const std::string openLine = "line " + std::to_string(setting.size() + 5) + ": ";
  EXPECT_EQ(err[0].rfind(openLine, 0), 0u) << err[0].substr(0, 200);
  for (const std::string& part : bad.says(path)) {
    ASSERT_FALSE(part.empty());
    EXPECT_NE(err[0].find(part), std::string::npos)
        << "the report does not say \"" << part.substr(0, 200) << "\": " << err[0].substr(0, 400);
  }
  const std::vector<std::string> out = Lines(r.out);
  ASSERT_EQ(out.size() % 2, 0u) << r.out;
  const std::size_t half = out.size() / 2;
  EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + half),
            std::vector<std::string>(out.begin() + half, out.end()));
  EXPECT_EQ(out.back(), SettingReadouts()) << "the readouts after the failed open";
  EXPECT_EQ(ReadFile(before), ReadFile(after));
  EXPECT_FALSE(ReadFile(before).empty());

  // The same through a session, where the workspace can be looked at.
  std::ostringstream messages;
  ScriptSession session(messages, RunOptions{});
  for (const std::string& line : setting) session.Execute(*ParseScriptLine(line));
  const Snapshot snapshot(session.workspace());
  try {
    session.Execute(*ParseScriptLine("open " + path));
    ADD_FAILURE() << "the open command did not fail";
  } catch (const Exception& e) {
    const std::optional<std::string> report = FailureReportText(e);
    ASSERT_TRUE(report);
    EXPECT_EQ(openLine + *report, err[0]);
  }
  ExpectUnchanged(snapshot, session.workspace());
}

INSTANTIATE_TEST_SUITE_P(Limits, BadPictureTest, ::testing::ValuesIn(kBadPictures),
                         [](const ::testing::TestParamInfo<BadPicture>& row) {
                           return std::string(row.param.name);
                         });

// ------------------------------------------------------------ long lines

struct LongLine {
  const char* name;
  std::string line;
};

// A malformed line of a megabyte stops the run at once with status 2 and a
// report of one short line; the lines before it have run and none after.
TEST_F(LimitsTest, MalformedLinesOfAMegabyteGiveOneShortUsageReport) {
  const LongLine lines[] = {
      {"unknown command", std::string(kMegabyte, 'a')},
      {"number of a megabyte", "press 1 " + std::string(kMegabyte, '7')},
      {"point without a comma", "stroke 1,1 " + std::string(kMegabyte, '1')},
      {"too many arguments", "move 1 2" + std::string(kMegabyte / 2, ' ') + "3"},
      {"megabyte after a word without arguments", "remove " + std::string(kMegabyte, 'x')},
  };
  for (const LongLine& l : lines) {
    SCOPED_TRACE(l.name);
    const std::vector<std::string> setting = Setting();
    const RunResult r =
        RunText(Join(setting) + "readouts\n" + l.line + "\nreadouts\n", KeepGoing());
    EXPECT_EQ(r.status, kExitUsage);
    const std::vector<std::string> err = Lines(r.err);
    ASSERT_EQ(err.size(), 1u);
    EXPECT_EQ(err[0].rfind("line " + std::to_string(setting.size() + 2) + ": ", 0), 0u) << err[0];
    EXPECT_LT(err[0].size(), 200u) << "the report quotes the whole line";
    EXPECT_EQ(Lines(r.out), std::vector<std::string>{SettingReadouts()})
        << "the lines before the bad one ran, and none after";
    EXPECT_THROW(ParseScriptLine(l.line), ScriptUsageError);
  }
}

// A well-formed line of a megabyte runs like a short one.
TEST_F(LimitsTest, AStrokeOfAMegabyteRuns) {
  std::string stroke = "stroke 1,1";
  while (stroke.size() < kMegabyte) stroke += " 6,1 6,5 1,5 1,1";
  const RunResult r = RunText("open " + small + "\n" + stroke + "\nremove\nanalyse\n");
  EXPECT_EQ(r.status, kExitSuccess) << r.err;
  EXPECT_EQ(r.err, "");
  const RunResult once = RunText("open " + small + "\nstroke 1,1 6,1 6,5 1,5 1,1\nremove\nanalyse\n");
  EXPECT_EQ(r.out, once.out);
}

// ------------------------------------------------------------ trace limit

struct ToolRun {
  int status = -1;  // the exit status; -1 when the tool did not exit
  std::string out;
  std::string err;
};

// Runs the real tool with the arguments, with files limited to `limit` bytes.
ToolRun RunToolWithFileSizeLimit(const std::vector<std::string>& args, rlim_t limit,
                                 const TempDir& dir) {
  const std::string outPath = dir / "tool.out";
  const std::string errPath = dir / "tool.err";
  std::vector<std::string> all{FILLFRONT_BATCH_EXE};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only calls that are safe between fork and exec.
    const struct rlimit rl {limit, limit};
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
        ::setrlimit(RLIMIT_FSIZE, &rl) != 0)
      ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ToolRun run;
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return run;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) ADD_FAILURE() << "the tool was killed by signal " << WTERMSIG(status);
  run.out = ReadFile(outPath);
  run.err = ReadFile(errPath);
  return run;
}

struct TraceLimit {
  const char* name;
  int width;
  int height;
  rlim_t limit;
};

void PrintTo(const TraceLimit& row, std::ostream* os) {
  *os << row.name << ": " << row.width << " x " << row.height << ", files up to " << row.limit
      << " bytes";
}

class TraceLimitTest : public LimitsTest, public ::testing::WithParamInterface<TraceLimit> {};

// The trace of a picture that does not fit under the file-size limit: the
// tool reports the trace file and ends with status 1, and the file holds
// the trace's first lines, whole, up to the last whole line that fitted.
// Under a limit the trace fits, the same run succeeds.
TEST_P(TraceLimitTest, TheTraceEndsInAWholeLine) {
  const TraceLimit& t = GetParam();
  const std::string picture = dir / "picture.bmp";
  SaveBmp24(Gradient(t.width, t.height), picture);
  const std::string script = dir / "script.txt";
  WriteFile(script, "open " + picture + "\n");

  // The whole trace, written without a limit.
  RunOptions full;
  full.tracePath = dir / "full.txt";
  ASSERT_EQ(RunText("open " + picture + "\n", full).status, kExitSuccess);
  const std::string whole = ReadFile(*full.tracePath);
  ASSERT_EQ(Lines(whole).size(), static_cast<std::size_t>(t.width) * t.height);

  const std::string tracePath = dir / "trace.txt";
  const ToolRun run = RunToolWithFileSizeLimit({"--trace", tracePath, script}, t.limit, dir);
  const std::string trace = ReadFile(tracePath);
  EXPECT_EQ(run.out, "");
  if (whole.size() <= t.limit) {
    EXPECT_EQ(run.status, kExitSuccess) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(trace, whole);
    return;
  }

  EXPECT_EQ(run.status, kExitCommandFailed);
  const std::vector<std::string> err = Lines(run.err);
  ASSERT_EQ(err.size(), 1u) << run.err;
  EXPECT_EQ(err[0].rfind("line 1: ", 0), 0u) << err[0];
  EXPECT_NE(err[0].find("\"" + tracePath + "\""), std::string::npos) << err[0];
  EXPECT_NE(err[0].find(std::strerror(EFBIG)), std::string::npos) << err[0];

  EXPECT_LE(trace.size(), t.limit);
  ASSERT_FALSE(trace.empty()) << "every whole line was dropped";
  EXPECT_EQ(trace.substr(trace.size() - 2), "\r\n") << "the trace ends in a partial line";
  EXPECT_EQ(whole.compare(0, trace.size(), trace), 0) << "the trace is not the start of the whole";
  // Cut back to the last whole line: less than one more line would have fitted.
  EXPECT_GT(trace.size() + kMaxTraceLine, t.limit);
  static const std::regex line(
      R"(^ \(([0-9]+) , ([0-9]+)\)_b = -?[0-9]+\.[0-9]{6}  ,  -?[0-9]+\.[0-9]{6}  ,  -?[0-9]+\.[0-9]{6}  \r$)");
  const std::vector<std::string> lines = Lines(trace);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[i], m, line)) << i << ": " << lines[i];
    EXPECT_EQ(std::stoul(m[1]), i % static_cast<std::size_t>(t.width)) << lines[i];
    EXPECT_EQ(std::stoul(m[2]), i / static_cast<std::size_t>(t.width)) << lines[i];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, TraceLimitTest,
    ::testing::Values(TraceLimit{"TraceFits", 20, 10, 100000},
                      TraceLimit{"LimitWithinTheFirstBlock", 200, 100, 100000},
                      TraceLimit{"LimitAfterSeveralBlocks", 200, 500, 3000000}),
    [](const ::testing::TestParamInfo<TraceLimit>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace fillfront::batch
