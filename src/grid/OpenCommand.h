#pragma once
#include <cstdint>
#include <string>

#include "Workspace.h"
#include "platform/Host.h"

namespace fillfront {

class TraceFile;

// The open command, in this order: create (or empty) the trace file; ask
// for a file; load it into the source view when one was chosen (a cancel
// re-processes the picture already shown); set the window's outer size to
// the working size; build a new grid; show H in Edit4 and W in Edit5;
// convert every pixel row by row, writing one trace line per pixel; close
// the trace.  A trace file that cannot be created is reported with one
// message, and the pixels are converted without a trace.  A failed load
// ends the command with everything but the emptied trace file as it was.
void OpenCommand(Workspace& ws, Host& host);

// The open command for a photograph named by path: a PNG, JPEG, WebP or BMP
// file, told by its content and turned upright by its EXIF orientation.
// The picture is read before anything else happens, so a file that cannot
// be read changes nothing (not even the trace file); then the trace file,
// the source view, and everything that the open command does after its
// load.  The photograph's ICC profile and EXIF block are kept in
// ws.metadata (the open command empties it).
void OpenPhotoCommand(Workspace& ws, Host& host, const std::string& path);

// Converts every pixel of the source view into the grid and, when trace is
// open, writes its lines.  Rows top to bottom, each left to right.
void ConvertPixels(Workspace& ws, TraceFile* trace);

// The largest picture (in pixels) whose bitmap and grid fit in this
// machine's memory.
std::uint64_t MaxPicturePixels();

}  // namespace fillfront
