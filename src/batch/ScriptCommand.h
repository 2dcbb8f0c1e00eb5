#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "marking/Outline.h"
#include "platform/Colour.h"

namespace fillfront::batch {

enum class CommandKind {
  Open,            // open [PATH]
  Press,           // press X Y [left|right|middle]
  Move,            // move X Y
  Drag,            // drag X Y
  Stroke,          // stroke X,Y [X,Y ...]
  Remove,          // remove
  Analyse,         // analyse
  Clear,           // clear
  Readouts,        // readouts
  SaveSource,      // save-source PATH
  SaveResult,      // save-result PATH
  SaveConfidence,  // save-confidence PATH
  SaveFront,       // save-front PATH
  Fill,            // fill
  SaveFillOrder,   // save-fill-order PATH
  SaveFillAnimation,  // save-fill-animation PATH
  SaveFilled,      // save-filled PATH
  OpenPhoto,       // open-photo PATH
  Mask,            // mask PATH [grow N]
  SaveMask,        // save-mask PATH
  JpegQuality,     // jpeg-quality N
};

// One line of a script, checked and taken apart.
struct ScriptCommand {
  CommandKind kind = CommandKind::Remove;
  // The file of open (nothing: the dialog is cancelled) and of the save
  // commands: the rest of the line after the one blank that follows the
  // command word, kept exactly, blanks included.
  std::optional<std::string> path;
  // press, move and drag: one point; stroke: one or more.
  std::vector<Point> points;
  MouseButton button = MouseButton::Left;
  // mask: the pixels the hole grows by; jpeg-quality: the quality.
  std::int32_t number = 0;

  friend bool operator==(const ScriptCommand&, const ScriptCommand&) = default;
};

// A line that does not make a command: the text says what was expected.
// The runner puts "line N: " before it.
class ScriptUsageError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Takes one line apart.  A trailing "\r" is dropped first.  Blank lines and
// lines whose first non-blank character is "#" give nothing.  Blanks are
// spaces and tabs; the command word is case-sensitive.  Throws
// ScriptUsageError for an unknown command, a missing, extra or malformed
// argument, or a number outside the 32-bit signed range.
std::optional<ScriptCommand> ParseScriptLine(std::string_view line);

// A decimal 32-bit signed integer: an optional sign and at least one digit,
// nothing else.  Throws ScriptUsageError ("\"...\" is not a 32-bit integer").
std::int32_t ParseInt32(std::string_view text);

// The command word as scripts spell it ("save-front" for SaveFront).
const char* CommandName(CommandKind kind);

}  // namespace fillfront::batch
