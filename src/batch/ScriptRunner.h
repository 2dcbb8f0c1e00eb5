#pragma once
#include <exception>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "PrintingHost.h"
#include "ScriptCommand.h"
#include "grid/Workspace.h"
#include "platform/ImageWriters.h"

namespace fillfront::batch {

// What save-filled says when no removal has been made since the last open
// or clear.
inline constexpr const char* kNothingToSaveMessage =
    "Nothing to save: outline a region and remove it first";

// What save-mask says when there is no hole.
inline constexpr const char* kNoHoleToSaveMessage =
    "Nothing to save: outline a region and remove it, or load a mask, first";

// Exit statuses of the tool.
inline constexpr int kExitSuccess = 0;        // every command succeeded
inline constexpr int kExitCommandFailed = 1;  // a command failed
inline constexpr int kExitUsage = 2;          // bad options, unreadable script, malformed line

struct RunOptions {
  // Where the open command writes its trace; nothing: no trace.
  std::optional<std::string> tracePath;
  // After a failed command, report it and go on with the next line.
  bool keepGoing = false;
};

// The text that the window's failure report shows for an exception: the
// message of a program failure, with "." appended when the message is not
// empty and its last byte is above '.'; what() of any other exception;
// nothing for a silent abort.
std::optional<std::string> FailureReportText(const std::exception& e);

// One workspace and the commands a person gives the window, run on it.
class ScriptSession {
 public:
  ScriptSession(std::ostream& out, const RunOptions& options);

  // Runs one command through the core functions the window's handlers
  // call.  Failures propagate as the exceptions the core raises.
  void Execute(const ScriptCommand& command);

  const Workspace& workspace() const { return ws_; }

 private:
  std::ostream& out_;
  Workspace ws_;
  PrintingHost host_;
  int jpegQuality_ = kDefaultJpegQuality;
};

// Reads the script line by line and runs each command.  Messages and
// readouts go to out; failures go to err as "line N: " + report.  A failed
// command stops the run (status 1) unless keepGoing is set, when the run
// goes on and ends with status 1.  A malformed line always stops the run at
// once with status 2; the lines before it have run.
int RunScript(std::istream& script, std::ostream& out, std::ostream& err,
              const RunOptions& options);

}  // namespace fillfront::batch
