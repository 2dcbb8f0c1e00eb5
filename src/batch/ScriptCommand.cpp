/*
 * Takes script lines apart into checked commands. ParseScriptLine finds the command word in a
 * table that also holds the usage texts, then follows one of two paths: commands with a file keep
 * the rest of the line as it stands, while the others have it split into words and read as
 * numbers, points or a button. Any misfit throws ScriptUsageError. The commands that come back
 * therefore carry the path or the points that their kind needs, and code that runs them can use
 * these without testing again.
 */
#include "ScriptCommand.h"

#include <charconv>

namespace fillfront::batch {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A word of the script as it appears in a message: quoted, and cut short
// (at a character boundary) when it is long, so that a malformed line of a
// megabyte gives a message of one line.
std::string Quoted(std::string_view word) {
  constexpr std::size_t kMaxShown = 40;
  if (word.size() <= kMaxShown) return "\"" + std::string(word) + "\"";
  std::size_t cut = kMaxShown;
  // Step back over UTF-8 continuation bytes so no character is split.
  while (cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xC0u) == 0x80u) --cut;
  return "\"" + std::string(word.substr(0, cut)) + "...\"";
}

// The words are views into text and hold only as long as it stays alive and unchanged. Runs of
// blanks count as one separator, so no word is empty.
std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

struct CommandInfo {
  CommandKind kind;
  const char* name;
  const char* expects;  // the usage text for a malformed line
};

// A new command needs a row here, and a case in ParseScriptLine if it takes arguments; without a
// case it is treated as one that takes none. The names must differ, since the lookup by word keeps
// the last match.
constexpr CommandInfo kCommands[] = {
    {CommandKind::Open, "open", "open expects [PATH]"},
    {CommandKind::Press, "press", "press expects X Y [left|right|middle]"},
    {CommandKind::Move, "move", "move expects X Y"},
    {CommandKind::Drag, "drag", "drag expects X Y"},
    {CommandKind::Stroke, "stroke", "stroke expects X,Y [X,Y ...]"},
    {CommandKind::Remove, "remove", "remove expects no arguments"},
    {CommandKind::Analyse, "analyse", "analyse expects no arguments"},
    {CommandKind::Clear, "clear", "clear expects no arguments"},
    {CommandKind::Readouts, "readouts", "readouts expects no arguments"},
    {CommandKind::SaveSource, "save-source", "save-source expects PATH"},
    {CommandKind::SaveResult, "save-result", "save-result expects PATH"},
    {CommandKind::SaveConfidence, "save-confidence", "save-confidence expects PATH"},
    {CommandKind::SaveFront, "save-front", "save-front expects PATH"},
    {CommandKind::Fill, "fill", "fill expects no arguments"},
    {CommandKind::SaveFillOrder, "save-fill-order", "save-fill-order expects PATH"},
    {CommandKind::SaveFillAnimation, "save-fill-animation", "save-fill-animation expects PATH"},
    {CommandKind::SaveFilled, "save-filled", "save-filled expects PATH"},
    {CommandKind::OpenPhoto, "open-photo", "open-photo expects PATH"},
    {CommandKind::Mask, "mask", "mask expects PATH [grow N]"},
    {CommandKind::SaveMask, "save-mask", "save-mask expects PATH"},
    {CommandKind::JpegQuality, "jpeg-quality", "jpeg-quality expects N, 1 to 100"},
};

const CommandInfo& InfoOf(CommandKind kind) {
  for (const CommandInfo& info : kCommands)
    if (info.kind == kind) return info;
  // Reached only for a kind that has no row in the table.
  return kCommands[0];
}

Point ParsePoint(std::string_view x, std::string_view y) { return {ParseInt32(x), ParseInt32(y)}; }

// "X,Y" with exactly one comma.
Point ParseCommaPoint(std::string_view word, const CommandInfo& info) {
  const std::size_t comma = word.find(',');
  // A word like "3," passes this test and fails in ParseInt32, which refuses the empty text after
  // the comma.
  if (comma == std::string_view::npos || word.find(',', comma + 1) != std::string_view::npos)
    throw ScriptUsageError(std::string(info.expects) + ", not " + Quoted(word));
  return ParsePoint(word.substr(0, comma), word.substr(comma + 1));
}

// mask's PATH may end in " grow N": that is taken off as the growth (0 to
// 1000 pixels), and what is before it is the path.
void SplitGrow(ScriptCommand& command, const CommandInfo& info) {
  std::string& path = *command.path;
  const std::vector<std::string_view> words = SplitWords(path);
  // Fewer than three words leave no room for a path before "grow N", so "mask grow 5" names a file
  // called "grow 5". With three or more, a second-last word "grow" is taken as the option, and a
  // last word that is no number is then an error, not part of the path.
  if (words.size() < 3 || words[words.size() - 2] != "grow") return;
  const std::string_view number = words.back();
  // The words are views into path, so the difference of the pointers is the offset of "grow". In
  // "my hole.png grow 12" it is 12; the loop below steps back over the blank to 11, which leaves
  // "my hole.png". The path may be cut only after number has served in the message above the cut.
  const std::size_t growAt = static_cast<std::size_t>(words[words.size() - 2].data() - path.data());
  command.number = ParseInt32(number);
  if (command.number < 0 || command.number > 1000)
    throw ScriptUsageError(std::string(info.expects) + ": N is 0 to 1000, not " + Quoted(number));
  std::size_t end = growAt;
  while (end > 0 && IsBlank(path[end - 1])) --end;
  path.resize(end);
}

}  // namespace

const char* CommandName(CommandKind kind) { return InfoOf(kind).name; }

std::int32_t ParseInt32(std::string_view text) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  // from_chars would stop quietly at the first character that is no digit, so the digits are
  // checked beforehand. This also refuses a second sign and blanks.
  if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos) {
    std::uint64_t magnitude = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 31;  // |INT32_MIN|
    // The negative side reaches one further than the positive: "-2147483648" is accepted and
    // "2147483648" is not. Text too long even for 64 bits is caught by result.ec. The value is
    // negated in 64 bits, where 2147483648 still fits.
    if (result.ec == std::errc() && magnitude <= (negative ? kMinMagnitude : kMinMagnitude - 1)) {
      const std::int64_t value = static_cast<std::int64_t>(magnitude);
      return static_cast<std::int32_t>(negative ? -value : value);
    }
  }
  throw ScriptUsageError(Quoted(text) + " is not a 32-bit integer");
}

std::optional<ScriptCommand> ParseScriptLine(std::string_view line) {
  // Lines that end in "\r\n" keep the "\r" when they are split at "\n"; left in place it would
  // become part of a path or of the last word.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  line.remove_prefix(start);
  if (line.empty() || line.front() == '#') return std::nullopt;

  std::size_t wordEnd = 0;
  while (wordEnd < line.size() && !IsBlank(line[wordEnd])) ++wordEnd;
  const std::string_view word = line.substr(0, wordEnd);
  const CommandInfo* info = nullptr;
  for (const CommandInfo& candidate : kCommands)
    if (word == candidate.name) info = &candidate;
  if (info == nullptr) throw ScriptUsageError("unknown command " + Quoted(word));

  ScriptCommand command;
  command.kind = info->kind;

  // Commands that take a file: everything after the one blank that follows
  // the command word, so that a path may hold blanks of its own.
  const bool bareWord = wordEnd == line.size();
  // Just one blank is skipped, so "save-source  a.bmp" with two blanks names a file that begins
  // with a blank.
  const std::string_view rest = bareWord ? std::string_view() : line.substr(wordEnd + 1);
  switch (info->kind) {
    case CommandKind::Open:
      // "open" alone means a cancelled dialog, but "open" followed by a single blank has an empty
      // path and is refused below.
      if (bareWord) return command;  // the dialog cancelled
      [[fallthrough]];
    case CommandKind::SaveSource:
    case CommandKind::SaveResult:
    case CommandKind::SaveConfidence:
    case CommandKind::SaveFront:
    case CommandKind::SaveFillOrder:
    case CommandKind::SaveFillAnimation:
    case CommandKind::SaveFilled:
    case CommandKind::OpenPhoto:
    case CommandKind::Mask:
    case CommandKind::SaveMask:
      if (rest.empty()) throw ScriptUsageError(info->expects);
      // The system cannot name such a file; it would be cut short there.
      if (rest.find('\0') != std::string_view::npos)
        throw ScriptUsageError(std::string(info->name) + " expects a PATH without NUL characters");
      command.path = std::string(rest);
      if (info->kind == CommandKind::Mask) SplitGrow(command, *info);
      return command;
    default:
      break;
  }

  // Starts at the blank after the command word, or at the end of the line for a bare word, which
  // gives no arguments.
  const std::vector<std::string_view> args = SplitWords(line.substr(wordEnd));
  switch (info->kind) {
    case CommandKind::Press:
      // Without a third word the button stays Left, the default of ScriptCommand.
      if (args.size() != 2 && args.size() != 3) throw ScriptUsageError(info->expects);
      if (args.size() == 3) {
        if (args[2] == "left") {
          command.button = MouseButton::Left;
        } else if (args[2] == "right") {
          command.button = MouseButton::Right;
        } else if (args[2] == "middle") {
          command.button = MouseButton::Middle;
        } else {
          throw ScriptUsageError(std::string(info->expects) + ", not " + Quoted(args[2]));
        }
      }
      command.points.push_back(ParsePoint(args[0], args[1]));
      break;
    case CommandKind::Move:
    case CommandKind::Drag:
      if (args.size() != 2) throw ScriptUsageError(info->expects);
      command.points.push_back(ParsePoint(args[0], args[1]));
      break;
    case CommandKind::Stroke:
      // Requiring one point lets the runner use points[0] as the press that begins the stroke.
      if (args.empty()) throw ScriptUsageError(info->expects);
      command.points.reserve(args.size());
      for (std::string_view arg : args) command.points.push_back(ParseCommaPoint(arg, *info));
      break;
    case CommandKind::JpegQuality:
      if (args.size() != 1) throw ScriptUsageError(info->expects);
      command.number = ParseInt32(args[0]);
      // The range is checked here, so a bad quality stops at its own line and not at a later save.
      if (command.number < 1 || command.number > 100)
        throw ScriptUsageError(std::string(info->expects) + ", not " + Quoted(args[0]));
      break;
    default:  // remove, analyse, clear, readouts, fill
      if (!args.empty()) throw ScriptUsageError(info->expects);
      break;
  }
  return command;
}

}  // namespace fillfront::batch
