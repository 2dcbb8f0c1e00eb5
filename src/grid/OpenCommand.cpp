#include "OpenCommand.h"

#include <cstdlib>
#include <optional>

#include "RgbToLab.h"
#include "TraceFile.h"
#include "TraceLine.h"
#include "platform/Exceptions.h"
#include "platform/NumText.h"
#include "platform/PhotoFiles.h"
#include "platform/PictureFiles.h"
#include "platform/SystemMemory.h"

namespace fillfront {

std::string TracePathFromEnvironment() {
  const char* value = std::getenv("FILLFRONT_TRACE_PATH");
  if (value != nullptr && *value != '\0') return value;
  return kDefaultTracePath;
}

std::uint64_t MaxPicturePixels() {
  const std::uint64_t memory = PhysicalMemoryBytes();
  if (memory == 0) return UINT64_MAX;
  return memory / (sizeof(TColor) + Grid::kCellBytes);
}

namespace {

// Whether the grid of a picture of this size, the picture's pixels and its
// file's bytes fit in available memory together.
bool FitsWithItsPicture(const PictureSize& size) {
  const std::uint64_t pixels =
      static_cast<std::uint64_t>(size.width) * static_cast<std::uint64_t>(size.height);
  constexpr std::uint64_t kLoadBytesPerPixel = 2 * sizeof(TColor);  // pixels and file
  constexpr std::uint64_t kMargin = std::uint64_t{64} << 20;
  return pixels * (Grid::kCellBytes + kLoadBytesPerPixel) + kMargin <= AvailableMemoryBytes();
}

}  // namespace

namespace {

// Creates (or empties) the trace file; one that cannot be created is
// reported, and the command goes on without it.
void OpenTrace(Workspace& ws, Host& host, TraceFile& trace) {
  if (!ws.tracePath) return;
  try {
    trace.Open(*ws.tracePath);
  } catch (const EFileError& e) {
    host.ShowMessage(e.Message());
  }
}

// What the open command does once the picture is in the source view (or
// the dialog was cancelled): size the window, build a new grid, show the
// size, convert every pixel into it and close the trace.
void ProcessShownPicture(Workspace& ws, Host& host, TraceFile& trace,
                         std::optional<GridBuilder>& early) {
  const int w = ws.W();
  const int h = ws.H();
  host.SetOuterSize(w, h);

  // The old grid goes first, so that the new one has its memory; should the
  // new one fail, the program is left with no grid rather than one of the
  // wrong size.  The removed region belongs to the picture that goes.
  ws.grid.reset();
  ws.removed.reset();
  ws.filled.reset();
  if (early && early->Width() == w && early->Height() == h) {
    ws.grid = early->Finish();
  } else {
    early.reset();
    ws.grid = Grid::Build(w, h);
  }

  ws.readouts.Edit4 = IntToStr(h);
  ws.readouts.Edit5 = IntToStr(w);

  ConvertPixels(ws, trace.IsOpen() ? &trace : nullptr);
  trace.Close();
}

}  // namespace

void OpenCommand(Workspace& ws, Host& host) {
  TraceFile trace;
  OpenTrace(ws, host, trace);

  // While a bitmap loads, the system can already be supplying the memory of
  // its grid, at the size the file's header gives.  Only when there is no
  // grid yet (an old grid stays until the new picture has loaded, and the
  // two together could need more memory than there is), and only when the
  // grid, the pixels and the file's bytes fit in memory together, so that
  // the early grid never makes the load itself fail.
  std::optional<GridBuilder> early;
  if (const auto chosen = host.ChooseFile()) {
    const std::uint64_t maxPixels = MaxPicturePixels();
    if (!ws.grid) {
      const auto size = PeekBitmapSize(*chosen, maxPixels);
      if (size && FitsWithItsPicture(*size)) early.emplace(size->width, size->height);
    }
    ws.Image1.SetPicture(LoadPictureFromFile(*chosen, maxPixels));
    ws.metadata = PhotoMetadata{};
  }
  ProcessShownPicture(ws, host, trace, early);
}

void OpenPhotoCommand(Workspace& ws, Host& host, const std::string& path) {
  // The photograph is read first: a file that cannot be read changes
  // nothing, the trace file included.
  DecodedPicture photo = ReadPictureFile(path, MaxPicturePixels());
  TraceFile trace;
  OpenTrace(ws, host, trace);
  Picture picture;
  picture.kind = PictureKind::Bitmap;
  picture.pixels = std::move(photo.pixels);
  ws.Image1.SetPicture(std::move(picture));
  ws.metadata = std::move(photo.metadata);
  std::optional<GridBuilder> early;
  ProcessShownPicture(ws, host, trace, early);
}

}  // namespace fillfront
