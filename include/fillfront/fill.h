#pragma once
// fillfront's fill as a library: a picture and a mask of its hole in, the
// picture with the hole filled out.
//
// The hole is filled coarse to fine, at the picture's own resolution, over
// the hole and some context around it: at the coarsest level front by front
// with patches of the rest of the picture, in the order that the patches'
// confidence and the strength of the lines reaching the hole give; at each
// finer level by patch search and votes.  Only pixels outside the hole are
// read, only pixels inside it are written; the same input gives the same
// bytes on every run and with any number of threads.
//
//   #include <fillfront/fill.h>
//   fillfront::Image out = fillfront::FillHoles(
//       {pixels, width, height, 3}, {maskBytes, width, height}, {.grow = 4});
//
// Link with the CMake package: find_package(fillfront) and
// target_link_libraries(app PRIVATE fillfront::fill).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fillfront {

// An 8-bit picture in memory that the fill reads, row after row, top row
// first.  channels: 3 (R, G, B) or 4 (R, G, B and a fourth byte that is
// ignored, such as alpha or padding).  stride: the bytes from the start of
// one row to the next, at least width * channels; 0 means exactly that.
// width and height: 1 or more.  The memory must stay valid during the call.
struct ImageRef {
  const std::uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  int channels = 3;
  std::size_t stride = 0;
};

// The hole of a picture: one byte per pixel, row after row, of the
// picture's width and height; nonzero marks a pixel to fill, 0 a pixel to
// keep.  stride as for ImageRef (0: width).  Any number of separate holes,
// touching the picture's edge or not.
struct MaskRef {
  const std::uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  std::size_t stride = 0;
};

// A filled picture: width x height pixels of 3 bytes (R, G, B), row after
// row with no padding.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

struct FillSettings {
  // Grows the hole by this many pixels before filling (every pixel within
  // that distance of the hole joins it), so that no fringe of a removed
  // object stays around it.  0 to 1000; 0 fills the mask as it is.
  int grow = 0;
  // Threads that share the finer levels' work: 0, as many as the hole's
  // size is worth (one for every 4000 of its pixels), at most one per core.
  // Any number gives the same bytes.
  unsigned threads = 0;
};

// Hears how far the fill has come: the share done, 0 to 1, never falling.
// Called on the thread that called FillHoles, some tens of times a second
// while the fill runs.  Returning false stops the fill: FillHoles then
// throws FillError with FillErrorCode::Stopped.
using ProgressCallback = std::function<bool(double share)>;

enum class FillErrorCode {
  InvalidArgument,  // a view without pixels, of another size, or a setting out of range
  NothingToFill,    // the mask marks no pixel
  NoSource,         // no 9 x 9 patch of known picture anywhere: the mask covers (nearly) all
  Stopped,          // the observer asked to stop
  OutOfMemory,      // the picture's fill does not fit in memory
};

// Why a fill gave no picture: a code to act on and a message to show.
class FillError : public std::runtime_error {
 public:
  FillError(FillErrorCode code, const std::string& message)
      : std::runtime_error(message), code_(code) {}
  FillErrorCode code() const noexcept { return code_; }

 private:
  FillErrorCode code_;
};

// Fills the hole that `mask` marks in `picture` and returns the whole
// picture, R, G, B, with the hole filled: every pixel outside the (grown)
// hole is the picture's own.  Throws FillError as above; nothing else
// (std::bad_alloc becomes FillErrorCode::OutOfMemory).
Image FillHoles(const ImageRef& picture, const MaskRef& mask, const FillSettings& settings = {},
                const ProgressCallback& progress = {});

}  // namespace fillfront
