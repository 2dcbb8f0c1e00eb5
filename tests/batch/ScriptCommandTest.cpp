/*
 * Feeds single script lines to ParseScriptLine and checks its three outcomes: a command, an empty
 * optional for a line to skip, or a ScriptUsageError with an exact message. Most checks are tables
 * of input and expected result, run one row at a time by a parameterised test; small builders make
 * the expected commands. The later tests take the integer parser on its own, lines of a megabyte,
 * and the agreement between CommandName and the words the parser accepts. No row depends on
 * another, so rows can be added or reordered freely.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "batch/ScriptCommand.h"

namespace fillfront::batch {
namespace {

// Sets the kind and leaves the other fields at their defaults. As the good-line test compares
// whole commands, a parser that put a stray value in a field the command does not use would fail
// there.
ScriptCommand Cmd(CommandKind kind) {
  ScriptCommand c;
  c.kind = kind;
  return c;
}
// For the commands whose argument is a path; the points, button and number stay at their defaults.
ScriptCommand WithPath(CommandKind kind, std::string path) {
  ScriptCommand c = Cmd(kind);
  c.path = std::move(path);
  return c;
}
// The button defaults to Left because a press line without a button word means the left one:
// "press 3 4" and "press 3 4 left" must give equal commands.
ScriptCommand WithPoints(CommandKind kind, std::vector<Point> points,
                         MouseButton button = MouseButton::Left) {
  ScriptCommand c = Cmd(kind);
  c.points = std::move(points);
  c.button = button;
  return c;
}

// Takes a finished command rather than a kind, so it can wrap either builder: a mask line with
// grow carries a path and a number, a jpeg-quality line a number alone.
ScriptCommand WithNumber(ScriptCommand c, std::int32_t number) {
  c.number = number;
  return c;
}

// ------------------------------------------------------------ good lines

struct GoodLine {
  const char* line;
  ScriptCommand expected;
  // Lets the test framework print a failing row as its script line instead of as raw bytes.
  friend std::ostream& operator<<(std::ostream& os, const GoodLine& c) { return os << c.line; }
};

class ParseGoodLine : public ::testing::TestWithParam<GoodLine> {};

TEST_P(ParseGoodLine, GivesTheCommand) {
  const auto parsed = ParseScriptLine(GetParam().line);
  // Must stop the test here, since reading an empty optional on the next line would be undefined
  // behaviour.
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(*parsed, GetParam().expected);
}

// A path keeps its blanks except the single one after the command word, while numbers may have
// runs of blanks and tabs around them. A carriage return at the end is dropped in both cases. For
// mask, "grow N" counts as an option only when a path stands before it and a number after it:
// "mask grow 3" is the path "grow 3", and "mask m.png grow" is the path "m.png grow". With the
// option present, the blanks between path and grow belong to neither, so "mask m.png  grow\t0 "
// gives the path "m.png" and the number 0.
INSTANTIATE_TEST_SUITE_P(
    Commands, ParseGoodLine,
    ::testing::Values(
        GoodLine{"open pic.bmp", WithPath(CommandKind::Open, "pic.bmp")},
        // The path is the rest of the line after one blank, blanks and all.
        GoodLine{"open /tmp/my pictures/a b.bmp",
                 WithPath(CommandKind::Open, "/tmp/my pictures/a b.bmp")},
        GoodLine{"open  lead.bmp", WithPath(CommandKind::Open, " lead.bmp")},
        GoodLine{"open trail.bmp ", WithPath(CommandKind::Open, "trail.bmp ")},
        GoodLine{"  open x.bmp", WithPath(CommandKind::Open, "x.bmp")},
        GoodLine{"open\tx.bmp", WithPath(CommandKind::Open, "x.bmp")},
        GoodLine{"open x.bmp\r", WithPath(CommandKind::Open, "x.bmp")},
        GoodLine{"open", Cmd(CommandKind::Open)}, GoodLine{"open\r", Cmd(CommandKind::Open)},
        GoodLine{"press 3 4", WithPoints(CommandKind::Press, {{3, 4}})},
        GoodLine{"press 3 4 left", WithPoints(CommandKind::Press, {{3, 4}})},
        GoodLine{"press -1 7 right", WithPoints(CommandKind::Press, {{-1, 7}}, MouseButton::Right)},
        GoodLine{"press 0 0 middle", WithPoints(CommandKind::Press, {{0, 0}}, MouseButton::Middle)},
        GoodLine{"move 2147483647 -2147483648",
                 WithPoints(CommandKind::Move, {{2147483647, INT32_MIN}})},
        GoodLine{"drag\t1 \t 2  ", WithPoints(CommandKind::Drag, {{1, 2}})},
        GoodLine{"stroke 5,5", WithPoints(CommandKind::Stroke, {{5, 5}})},
        GoodLine{"stroke 1,2  3,4 -5,+6\r",
                 WithPoints(CommandKind::Stroke, {{1, 2}, {3, 4}, {-5, 6}})},
        GoodLine{"remove", Cmd(CommandKind::Remove)},
        GoodLine{"analyse  ", Cmd(CommandKind::Analyse)},
        GoodLine{"\tclear", Cmd(CommandKind::Clear)},
        GoodLine{"readouts\r", Cmd(CommandKind::Readouts)},
        GoodLine{"save-source out/s.bmp", WithPath(CommandKind::SaveSource, "out/s.bmp")},
        GoodLine{"save-result r r.bmp", WithPath(CommandKind::SaveResult, "r r.bmp")},
        GoodLine{"save-confidence c.png", WithPath(CommandKind::SaveConfidence, "c.png")},
        GoodLine{"save-front f.csv", WithPath(CommandKind::SaveFront, "f.csv")},
        GoodLine{"fill", Cmd(CommandKind::Fill)},
        GoodLine{" fill \t\r", Cmd(CommandKind::Fill)},
        GoodLine{"save-fill-order order.csv", WithPath(CommandKind::SaveFillOrder, "order.csv")},
        GoodLine{"save-fill-order  my order.csv ",
                 WithPath(CommandKind::SaveFillOrder, " my order.csv ")},
        GoodLine{"save-fill-animation fill.webp\r",
                 WithPath(CommandKind::SaveFillAnimation, "fill.webp")},
        GoodLine{"save-fill-animation\tout/a b.webp",
                 WithPath(CommandKind::SaveFillAnimation, "out/a b.webp")},
        GoodLine{"save-filled whole.bmp", WithPath(CommandKind::SaveFilled, "whole.bmp")},
        GoodLine{"save-filled my pictures/a b.PNG\r",
                 WithPath(CommandKind::SaveFilled, "my pictures/a b.PNG")},
        GoodLine{"save-filled\t lead and trail.png ",
                 WithPath(CommandKind::SaveFilled, " lead and trail.png ")},
        GoodLine{"open-photo my photos/IMG 1.JPG\r",
                 WithPath(CommandKind::OpenPhoto, "my photos/IMG 1.JPG")},
        GoodLine{"mask m.png", WithPath(CommandKind::Mask, "m.png")},
        GoodLine{"mask my masks/m 2.png grow 12\r",
                 WithNumber(WithPath(CommandKind::Mask, "my masks/m 2.png"), 12)},
        GoodLine{"mask m.png  grow\t0 ", WithNumber(WithPath(CommandKind::Mask, "m.png"), 0)},
        GoodLine{"mask grow 3", WithPath(CommandKind::Mask, "grow 3")},
        GoodLine{"mask m.png grow", WithPath(CommandKind::Mask, "m.png grow")},
        GoodLine{"save-mask out/m.png", WithPath(CommandKind::SaveMask, "out/m.png")},
        GoodLine{"jpeg-quality 80", WithNumber(Cmd(CommandKind::JpegQuality), 80)},
        GoodLine{"jpeg-quality 1\r", WithNumber(Cmd(CommandKind::JpegQuality), 1)}));

// ------------------------------------------------------------ skipped lines

class ParseSkippedLine : public ::testing::TestWithParam<const char*> {};

// Skipping is told apart from failure: these lines return an empty optional and must not throw.
TEST_P(ParseSkippedLine, GivesNothing) { EXPECT_FALSE(ParseScriptLine(GetParam()).has_value()); }

// A lone carriage return counts as blank, as an empty line of a script with Windows line ends
// looks like that. A # that comes first after any blanks hides the rest, so "\t#open x.bmp" opens
// nothing and the unknown words after # raise no error.
INSTANTIATE_TEST_SUITE_P(BlankAndComment, ParseSkippedLine,
                         ::testing::Values("", "   ", "\t \t", "\r", "# a comment", "#",
                                           "   # indented", "\t#open x.bmp", "#unknown words\r"));

// ------------------------------------------------------------ bad lines

struct BadLine {
  const char* line;
  // The complete text of the exception, compared in full, so a change of wording in the parser has
  // to be made here as well.
  const char* message;
  friend std::ostream& operator<<(std::ostream& os, const BadLine& c) { return os << c.line; }
};

class ParseBadLine : public ::testing::TestWithParam<BadLine> {};

// Passes only for a ScriptUsageError. An exception of an unrelated type is not caught here, and
// the framework reports it as a failure of the row.
TEST_P(ParseBadLine, SaysWhatWasExpected) {
  try {
    ParseScriptLine(GetParam().line);
    FAIL() << "accepted: " << GetParam().line;
  } catch (const ScriptUsageError& e) {
    // The std::string makes this a comparison of characters; two plain char pointers would be
    // compared by address.
    EXPECT_EQ(std::string(e.what()), GetParam().message);
  }
}

// Command words match whole and by case. "save-fill" is the beginning of a real command and
// "save-fill-orders" a real one with a letter too many, so matching by prefix in either direction
// would be caught. The message quotes the word alone, without leading blanks or arguments.
INSTANTIATE_TEST_SUITE_P(UnknownCommand, ParseBadLine,
                         ::testing::Values(BadLine{"foo", "unknown command \"foo\""},
                                           BadLine{"Open x.bmp", "unknown command \"Open\""},
                                           BadLine{"analyze", "unknown command \"analyze\""},
                                           BadLine{" save_front f.csv",
                                                   "unknown command \"save_front\""},
                                           BadLine{"Fill", "unknown command \"Fill\""},
                                           BadLine{"save-fill f.csv",
                                                   "unknown command \"save-fill\""},
                                           BadLine{"save-fill-orders f.csv",
                                                   "unknown command \"save-fill-orders\""},
                                           BadLine{"save_filled f.bmp",
                                                   "unknown command \"save_filled\""},
                                           BadLine{"Save-filled f.bmp",
                                                   "unknown command \"Save-filled\""}));

// A wrong number of arguments gives the bare usage text; a right number with an unfit word adds
// what was found. So "press 1 2 left 4" has one word too many and quotes nothing, while "press 1 2
// up" quotes "up". "open " with its blank is an error although a bare "open" is a valid command.
// Integers are read before their range is checked: "grow x" gets the integer message, "grow 1001"
// the range message.
INSTANTIATE_TEST_SUITE_P(
    MissingOrExtraArguments, ParseBadLine,
    ::testing::Values(
        BadLine{"open ", "open expects [PATH]"},
        BadLine{"press", "press expects X Y [left|right|middle]"},
        BadLine{"press 1", "press expects X Y [left|right|middle]"},
        BadLine{"press 1 2 left 4", "press expects X Y [left|right|middle]"},
        BadLine{"press 1 2 up", "press expects X Y [left|right|middle], not \"up\""},
        BadLine{"press 1 2 Left", "press expects X Y [left|right|middle], not \"Left\""},
        BadLine{"move 1", "move expects X Y"}, BadLine{"move 1 2 3", "move expects X Y"},
        BadLine{"drag", "drag expects X Y"}, BadLine{"stroke", "stroke expects X,Y [X,Y ...]"},
        BadLine{"stroke   \r", "stroke expects X,Y [X,Y ...]"},
        BadLine{"stroke 1,2 3", "stroke expects X,Y [X,Y ...], not \"3\""},
        BadLine{"stroke 1,2,3", "stroke expects X,Y [X,Y ...], not \"1,2,3\""},
        BadLine{"remove now", "remove expects no arguments"},
        BadLine{"analyse 1", "analyse expects no arguments"},
        BadLine{"clear all", "clear expects no arguments"},
        BadLine{"readouts x", "readouts expects no arguments"},
        BadLine{"save-source", "save-source expects PATH"},
        BadLine{"save-result ", "save-result expects PATH"},
        BadLine{"save-confidence\r", "save-confidence expects PATH"},
        BadLine{"save-front", "save-front expects PATH"},
        BadLine{"fill now", "fill expects no arguments"},
        BadLine{"fill\t1 2", "fill expects no arguments"},
        BadLine{"save-fill-order", "save-fill-order expects PATH"},
        BadLine{"save-fill-order \r", "save-fill-order expects PATH"},
        BadLine{"save-fill-animation", "save-fill-animation expects PATH"},
        BadLine{"save-fill-animation ", "save-fill-animation expects PATH"},
        BadLine{"save-filled", "save-filled expects PATH"},
        BadLine{"save-filled ", "save-filled expects PATH"},
        BadLine{"save-filled\r", "save-filled expects PATH"},
        BadLine{"open-photo", "open-photo expects PATH"},
        BadLine{"mask", "mask expects PATH [grow N]"},
        BadLine{"mask m.png grow 1001", "mask expects PATH [grow N]: N is 0 to 1000, not \"1001\""},
        BadLine{"mask m.png grow -1", "mask expects PATH [grow N]: N is 0 to 1000, not \"-1\""},
        BadLine{"mask m.png grow x", "\"x\" is not a 32-bit integer"},
        BadLine{"save-mask ", "save-mask expects PATH"},
        BadLine{"jpeg-quality", "jpeg-quality expects N, 1 to 100"},
        BadLine{"jpeg-quality 0", "jpeg-quality expects N, 1 to 100, not \"0\""},
        BadLine{"jpeg-quality 101", "jpeg-quality expects N, 1 to 100, not \"101\""},
        BadLine{"jpeg-quality 90 95", "jpeg-quality expects N, 1 to 100"}));

// The values lie just outside the 32-bit range, or far outside it: 18446744073709551616 is 2 to
// the power 64, which would wrap to 0 in a 64-bit accumulator and look valid. At most one sign is
// allowed and a digit must follow, so "+-1" and "-" fail. In a stroke just the bad half of a pair
// is quoted: "1,x" reports "x", and ",5" reports an empty string.
INSTANTIATE_TEST_SUITE_P(
    BadNumbers, ParseBadLine,
    ::testing::Values(
        BadLine{"move 99999999999 0", "\"99999999999\" is not a 32-bit integer"},
        BadLine{"move 2147483648 0", "\"2147483648\" is not a 32-bit integer"},
        BadLine{"drag 0 -2147483649", "\"-2147483649\" is not a 32-bit integer"},
        BadLine{"press 18446744073709551616 0", "\"18446744073709551616\" is not a 32-bit integer"},
        BadLine{"move 1.5 2", "\"1.5\" is not a 32-bit integer"},
        BadLine{"move 0x10 2", "\"0x10\" is not a 32-bit integer"},
        BadLine{"move - 2", "\"-\" is not a 32-bit integer"},
        BadLine{"move +-1 2", "\"+-1\" is not a 32-bit integer"},
        BadLine{"move 1e3 2", "\"1e3\" is not a 32-bit integer"},
        BadLine{"stroke 1,x", "\"x\" is not a 32-bit integer"},
        BadLine{"stroke ,5", "\"\" is not a 32-bit integer"},
        BadLine{"stroke 0,0 3000000000,1", "\"3000000000\" is not a 32-bit integer"}));

TEST(ParseBadPath, ANulCharacterIsRefused) {
  using namespace std::string_literals;
  // The s suffix keeps each literal's full length. As plain char pointers they would end at the
  // NUL, and the parser would see "open a", a valid line.
  for (const std::string& line : {"open a\0b.bmp"s, "save-front f\0.csv"s, "save-fill-order \0"s,
                                   "save-fill-animation a.webp\0"s, "save-filled a\0.png"s}) {
    try {
      ParseScriptLine(line);
      // Cuts at the first blank to name the command alone, which keeps the NUL out of the failure
      // text.
      FAIL() << "accepted a NUL in " << line.substr(0, line.find(' '));
    } catch (const ScriptUsageError& e) {
      EXPECT_EQ(std::string(e.what()),
                line.substr(0, line.find(' ')) + " expects a PATH without NUL characters");
    }
  }
}

// ------------------------------------------------------------ integers

struct IntCase {
  const char* text;
  std::int32_t value;
  friend std::ostream& operator<<(std::ostream& os, const IntCase& c) { return os << c.text; }
};

class ParseInt32Accepts : public ::testing::TestWithParam<IntCase> {};

TEST_P(ParseInt32Accepts, GivesTheValue) {
  EXPECT_EQ(ParseInt32(GetParam().text), GetParam().value);
}

// Leading zeros do not count towards overflow: the last row has far more digits than a 32-bit
// number can need, yet its value is 42. Both ends of the range are accepted, which pairs with the
// rows above that fail one step beyond them.
INSTANTIATE_TEST_SUITE_P(Range, ParseInt32Accepts,
                         ::testing::Values(IntCase{"0", 0}, IntCase{"-0", 0}, IntCase{"+7", 7},
                                           IntCase{"007", 7}, IntCase{"2147483647", INT32_MAX},
                                           IntCase{"-2147483648", INT32_MIN},
                                           IntCase{"00000000000000000000042", 42}));

// ------------------------------------------------------------ long lines

TEST(ParseLongLine, AStrokeOfAMegabyteKeepsEveryPoint) {
  std::string line = "stroke";
  int count = 0;
  // Point number n is written as (n % 300, n / 300), so 301 becomes "1,1". No two points are
  // alike, and a dropped or repeated one changes the size or the last point checked below.
  while (line.size() < (1u << 20)) {
    line += ' ';
    line += std::to_string(count % 300);
    line += ',';
    line += std::to_string(count / 300);
    ++count;
  }
  const auto parsed = ParseScriptLine(line);
  ASSERT_TRUE(parsed.has_value());
  ASSERT_EQ(parsed->points.size(), static_cast<std::size_t>(count));
  // The count was raised after the last point was written, so that point has the number count - 1.
  EXPECT_EQ(parsed->points.back(), (Point{(count - 1) % 300, (count - 1) / 300}));
}

TEST(ParseLongLine, AMegabyteWordIsQuotedShortInTheMessage) {
  // A million nines are neither a valid number nor fit to print, so the message has to shorten the
  // word it quotes.
  const std::string word(1u << 20, '9');
  try {
    ParseScriptLine("move " + word + " 0");
    FAIL();
  } catch (const ScriptUsageError& e) {
    const std::string message = e.what();
    EXPECT_LT(message.size(), 100u);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test for a prefix.
    EXPECT_EQ(message.rfind("\"9999", 0), 0u) << message;
    // The dots stand inside the closing quote, which shows that the word was cut and not the
    // sentence around it.
    EXPECT_NE(message.find("...\" is not a 32-bit integer"), std::string::npos) << message;
  }
}

TEST(ParseLongLine, ShorteningNeverSplitsACharacter) {
  // 39 ASCII bytes, then three-byte characters: the cut falls inside one.
  const std::string word = std::string(39, 'a') + "偵測完成偵測完成";
  try {
    ParseScriptLine(word);
    FAIL();
  } catch (const ScriptUsageError& e) {
    // The character that straddles the cut is dropped whole, leaving the 39 letters and the dots.
    // Half of it would make the message invalid UTF-8.
    EXPECT_EQ(std::string(e.what()), "unknown command \"" + std::string(39, 'a') + "...\"");
  }
}

TEST(CommandNames, MatchTheWordsTheParserTakes) {
  // These words are complete lines by themselves, because the commands take no arguments.
  for (CommandKind kind : {CommandKind::Remove, CommandKind::Analyse, CommandKind::Clear,
                           CommandKind::Readouts, CommandKind::Fill}) {
    const auto parsed = ParseScriptLine(CommandName(kind));
    ASSERT_TRUE(parsed.has_value()) << CommandName(kind);
    EXPECT_EQ(parsed->kind, kind);
  }
  // These get " f" appended, since the save commands among them throw without a path. Comparing
  // the kind after parsing shows that the name and the parser's word lead back to the same
  // command.
  for (CommandKind kind : {CommandKind::Open, CommandKind::SaveSource, CommandKind::SaveResult,
                           CommandKind::SaveConfidence, CommandKind::SaveFront,
                           CommandKind::SaveFillOrder, CommandKind::SaveFillAnimation,
                           CommandKind::SaveFilled}) {
    const auto parsed = ParseScriptLine(std::string(CommandName(kind)) + " f");
    ASSERT_TRUE(parsed.has_value()) << CommandName(kind);
    EXPECT_EQ(parsed->kind, kind);
  }
}

}  // namespace
}  // namespace fillfront::batch
