/*
 * Runs a script line by line against one workspace. RunScript parses a line, passes the command to
 * ScriptSession::Execute, and turns what is thrown into a numbered report and an exit code. The
 * session keeps the workspace, the host that answers dialogs and the JPEG quality from one command
 * to the next, so a command works on what earlier ones left. Results and messages go to one
 * stream, reports to the other. FailureReportText decides how an exception reads, or that it stays
 * silent.
 */
#include "ScriptRunner.h"

#include <string>

#include "ConfidenceHeatMap.h"
#include "FillOrder.h"
#include "FrontCsv.h"
#include "analysis/FillFront.h"
#include "fill/FillCommand.h"
#include "fill/MaskCommands.h"
#include "grid/OpenCommand.h"
#include "marking/Outline.h"
#include "marking/RegionRemoval.h"
#include "platform/Exceptions.h"
#include "platform/ImageWriters.h"

namespace fillfront::batch {

namespace {

// The whole picture as the last removal and fill leave it, in the format
// that the name's ending asks for, with the photograph's metadata.
void SaveFilled(Workspace& ws, const std::string& path, int jpegQuality) {
  // The ending is checked first, so an unknown format is reported even when there is no picture to
  // save.
  if (!SaveFormatOf(path)) throw EFileError(UnknownSaveFormatMessage(path));
  const std::optional<Bitmap> picture = FilledPicture(ws);
  if (!picture) throw Exception(kNothingToSaveMessage);
  SavePictureAs(*picture, path, ws.metadata, jpegQuality);
}

void SaveMask(const Workspace& ws, const std::string& path) {
  const std::optional<std::vector<std::uint8_t>> hole = MadeHole(ws);
  if (!hole) throw Exception(kNoHoleToSaveMessage);
  // The size is read from ws.removed without a test, so this relies on MadeHole giving a hole only
  // while ws.removed is set.
  SaveMaskPicture(*hole, ws.removed->holeWidth, ws.removed->holeHeight, path);
}

}  // namespace

std::optional<std::string> FailureReportText(const std::exception& e) {
  // An EAbort has no text to show, and the empty result tells the caller to stay silent.
  if (dynamic_cast<const EAbort*>(&e) != nullptr) return std::nullopt;
  if (const auto* failure = dynamic_cast<const Exception*>(&e)) {
    std::string text = failure->Message();
    // A full stop is added when the last byte sorts after '.': letters, digits and UTF-8 bytes get
    // one, while a text ending in '.', '!' or ')' stays as it is. The unsigned casts matter,
    // because bytes of 0x80 and above could otherwise compare as negative.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
      text += '.';
    return text;
  }
  return std::string(e.what());
}

ScriptSession::ScriptSession(std::ostream& out, const RunOptions& options) : out_(out), host_(out) {
  ws_.tracePath = options.tracePath;
  ws_.decimalSeparator = '.';
}

void ScriptSession::Execute(const ScriptCommand& command) {
  switch (command.kind) {
    case CommandKind::Open:
      // The answer has to be in place before OpenCommand asks, since the host hands it out once. A
      // command without a path leaves the dialog cancelled.
      host_.AnswerNextDialog(command.path);
      OpenCommand(ws_, host_);
      break;
    case CommandKind::Press:
      // The window treats every button alike.
      PressOnSource(ws_, command.points[0].x, command.points[0].y);
      break;
    case CommandKind::Move:
      MoveOnSource(ws_, false, command.points[0].x, command.points[0].y);
      break;
    case CommandKind::Drag:
      MoveOnSource(ws_, true, command.points[0].x, command.points[0].y);
      break;
    case CommandKind::Stroke:
      // A stroke is a press at the first point and a drag to each further one, the same calls that
      // separate press and drag lines make. With one point it is just the press.
      PressOnSource(ws_, command.points[0].x, command.points[0].y);
      for (std::size_t i = 1; i < command.points.size(); ++i)
        MoveOnSource(ws_, true, command.points[i].x, command.points[i].y);
      break;
    case CommandKind::Remove:
      RemoveRegion(ws_);
      break;
    case CommandKind::Analyse:
      AnalyseFillFront(ws_, host_);
      break;
    case CommandKind::Clear:
      ClearCanvases(ws_);
      break;
    case CommandKind::Readouts: {
      const Readouts& r = ws_.readouts;
      out_ << r.Label8 << '\t' << r.Edit1 << '\t' << r.Edit2 << '\t' << r.Edit3 << '\t' << r.Edit4
           << '\t' << r.Edit5 << '\n';
      break;
    }
    case CommandKind::SaveSource:
      SaveBmp24(ws_.Image1.GetCanvas().GetBitmap(), *command.path);
      break;
    case CommandKind::SaveResult:
      SaveBmp24(ws_.Image2.GetCanvas().GetBitmap(), *command.path);
      break;
    case CommandKind::SaveConfidence:
      // The heat map is made from the grid itself, so a missing grid must be caught before it is
      // dereferenced.
      if (!ws_.grid) throw Exception(kNoConfidenceMapMessage);
      SavePngRgb(ConfidenceHeatMap(*ws_.grid), *command.path);
      break;
    case CommandKind::SaveFront:
      SaveFrontCsv(ws_.lastFront, *command.path);
      break;
    case CommandKind::Fill:
      FillHole(ws_, host_);
      break;
    case CommandKind::SaveFillOrder:
      SaveFillOrderCsv(ws_.lastFill, *command.path);
      break;
    case CommandKind::SaveFillAnimation:
      SaveFillAnimation(ws_.lastFill, *command.path);
      break;
    case CommandKind::SaveFilled:
      SaveFilled(ws_, *command.path, jpegQuality_);
      break;
    case CommandKind::OpenPhoto:
      OpenPhotoCommand(ws_, host_, *command.path);
      break;
    case CommandKind::Mask:
      LoadMask(ws_, *command.path, command.number);
      break;
    case CommandKind::SaveMask:
      SaveMask(ws_, *command.path);
      break;
    case CommandKind::JpegQuality:
      // Holds for the save-filled commands that follow, until the next jpeg-quality.
      jpegQuality_ = command.number;
      break;
  }
}

int RunScript(std::istream& script, std::ostream& out, std::ostream& err,
              const RunOptions& options) {
  ScriptSession session(out, options);
  bool anyFailed = false;
  std::string line;
  unsigned long long lineNumber = 0;
  // Messages written so far go out before a report, so that the two
  // streams interleave in order when they share a terminal or a file.
  auto report = [&](const std::string& text) {
    out.flush();
    err << "line " << lineNumber << ": " << text << '\n';
    err.flush();
  };

  while (std::getline(script, line)) {
    ++lineNumber;
    std::optional<ScriptCommand> command;
    try {
      // A malformed line ends the run even with keepGoing, while the commands before it have
      // already taken effect.
      command = ParseScriptLine(line);
    } catch (const ScriptUsageError& e) {
      report(e.what());
      return kExitUsage;
    }
    if (!command) continue;

    std::optional<std::string> failure;
    try {
      session.Execute(*command);
    } catch (const std::exception& e) {
      failure = FailureReportText(e);
      // A silent abort is not counted as a failure: the script goes on, and the exit code is
      // unaffected.
      if (!failure) continue;  // a silent abort
    } catch (...) {
      failure = "unknown failure";
    }
    if (failure) {
      report(*failure);
      anyFailed = true;
      // With keepGoing the run continues, but anyFailed still makes the final exit code report the
      // failure.
      if (!options.keepGoing) return kExitCommandFailed;
    }
    // Stops at the command after which output failed, so later commands do not run with their
    // messages lost.
    if (!out) {
      report("cannot write standard output");
      return kExitCommandFailed;
    }
  }
  // getline ends the loop both at the end of the script and on a read error; bad() tells the
  // second case apart.
  if (script.bad()) {
    out.flush();
    err << "fillfront-batch: cannot read the script after line " << lineNumber << '\n';
    return kExitUsage;
  }
  // Output still in the buffer may fail only when it is flushed, so the stream is tested once more
  // afterwards.
  out.flush();
  if (!out) {
    err << "fillfront-batch: cannot write standard output\n";
    return kExitCommandFailed;
  }
  return anyFailed ? kExitCommandFailed : kExitSuccess;
}

}  // namespace fillfront::batch
