/*
 * Checks a picture and its hole, runs the fill in parts, and turns its outcomes and memory
 * failures into FillError. FillHoles converts the caller's raw views to a bitmap and a hole of 0
 * and 1, passes them through FillMaskedPicture and packs the result into bytes again. With an
 * observer the fill runs on a second thread while the calling thread polls the FillControl they
 * share: the progress comes out through permille, and the wish to stop goes in through stop.
 */
#include "MaskFill.h"

#include <chrono>
#include <exception>
#include <future>
#include <new>
#include <string>
#include <thread>

#include "FillCommand.h"
#include "marking/HoleMask.h"
#include "PartsFill.h"
#include "PictureFill.h"
#include "platform/Exceptions.h"

namespace fillfront {

namespace {

std::string SizeText(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

[[noreturn]] void Invalid(const std::string& message) {
  throw FillError(FillErrorCode::InvalidArgument, message);
}

// How often the observer hears of the fill's progress.
constexpr std::chrono::milliseconds kObserverInterval{40};

// Runs the fill on a thread of its own while this one tells the observer
// how far it has come, and asks it to stop when the observer says so.
FillOutcome RunObserved(const ProgressCallback& observer, FillControl& control,
                        const std::function<FillOutcome()>& fill) {
  // The task keeps an exception thrown by the fill, and done.get() throws it again on the calling
  // thread, where FillMaskedPicture's handlers can turn it into a FillError. The future has to be
  // taken before the task moves into the thread.
  std::packaged_task<FillOutcome()> task(fill);
  std::future<FillOutcome> done = task.get_future();
  std::thread worker(std::move(task));
  double last = 0.0;
  bool stopped = false;
  // Tells the observer a share that never falls, since last keeps the largest so far. Once the
  // observer has returned false it is not called again, though the loop below goes on waiting for
  // the fill to end.
  auto tell = [&](double share) {
    if (stopped) return;
    last = std::max(last, share);
    bool goOn = true;
    try {
      goOn = observer(last);
    } catch (...) {
      // A std::thread destroyed while still joinable ends the program, and the fill works on the
      // caller's variables. So the fill is told to stop and waited for before the observer's
      // exception goes on.
      control.stop = true;
      worker.join();
      throw;
    }
    if (!goOn) {
      stopped = true;
      control.stop = true;
    }
  };
  tell(0.0);
  // Wakes at least every 40 ms until the task is done; a permille of 250 is told as 0.25.
  while (done.wait_for(kObserverInterval) != std::future_status::ready)
    tell(control.permille.load() / 1000.0);
  worker.join();
  const FillOutcome outcome = done.get();
  // The full share is told for a finished fill alone. The observer may still refuse here, and then
  // the result is Stopped although the picture was filled.
  if (outcome == FillOutcome::Filled && !stopped) tell(1.0);
  return stopped ? FillOutcome::Stopped : outcome;
}

}  // namespace

Bitmap FillMaskedPicture(const Bitmap& picture, std::vector<std::uint8_t> hole,
                         const FillSettings& settings, const ProgressCallback& observer) {
  return FillMaskedPicture(picture, std::move(hole), settings, observer, FillOptions{});
}

Bitmap FillMaskedPicture(const Bitmap& picture, std::vector<std::uint8_t> hole,
                         const FillSettings& settings, const ProgressCallback& observer,
                         const FillOptions& base) {
  const int width = picture.Width();
  const int height = picture.Height();
  if (picture.Empty()) Invalid("The picture has no pixels");
  // Both factors are widened first, so the product is not computed in int.
  if (hole.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    Invalid("The mask does not have the picture's " + SizeText(width, height) + " pixels");
  if (settings.grow < 0 || settings.grow > 1000)
    Invalid("The hole can grow by 0 to 1000 pixels, not " + std::to_string(settings.grow));
  try {
    // Grows this function's own copy, taken by value, so the caller's hole keeps its size. The box
    // is measured afterwards because it must cover the grown pixels.
    GrowHole(hole, width, height, settings.grow);
    const Rect box = HoleBoxOf(hole, width, height);
    if (box.Empty()) throw FillError(FillErrorCode::NothingToFill, kNothingToFillMessage);
    FillOptions options = base;
    options.refineThreads = settings.threads;
    Bitmap filled;
    FillRecord record;
    FillControl control;
    // Captures by reference, so the picture, hole, record and control must outlive the fill;
    // RunObserved joins its thread before it hands back, which keeps that true.
    auto fill = [&] {
      return FillPictureInParts(picture, hole, box, filled, record, options, {}, &control);
    };
    // Without an observer the fill runs right here on the calling thread, and nothing sets
    // control.stop.
    const FillOutcome outcome = observer ? RunObserved(observer, control, fill) : fill();
    switch (outcome) {
      case FillOutcome::Filled: return filled;
      case FillOutcome::NoSourcePatch:
        throw FillError(FillErrorCode::NoSource, kNoSourcePatchMessage);
      case FillOutcome::Stopped: throw FillError(FillErrorCode::Stopped, "The fill was stopped");
    }
    throw FillError(FillErrorCode::Stopped, "The fill was stopped");
  } catch (const std::bad_alloc&) {
    throw FillError(FillErrorCode::OutOfMemory, "Not enough memory to fill a picture of " +
                                                    SizeText(width, height) + " pixels");
  } catch (const EOutOfMemory& e) {
    throw FillError(FillErrorCode::OutOfMemory, e.Message());
  }
}

Image FillHoles(const ImageRef& picture, const MaskRef& mask, const FillSettings& settings,
                const ProgressCallback& observer) {
  if (picture.data == nullptr || picture.width <= 0 || picture.height <= 0)
    Invalid("The picture has no pixels");
  if (picture.channels != 3 && picture.channels != 4)
    Invalid("A picture has 3 or 4 bytes a pixel, not " + std::to_string(picture.channels));
  const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * picture.channels;
  // A stride of 0 means rows without padding. With 100 pixels of 3 bytes a row takes 300 bytes: a
  // stride of 320 skips 20 bytes after each row, and one of 299 is refused.
  const std::size_t stride = picture.stride == 0 ? rowBytes : picture.stride;
  if (stride < rowBytes) Invalid("The picture's rows overlap: its stride is below its width");
  if (mask.data == nullptr || mask.width <= 0 || mask.height <= 0)
    Invalid("The mask has no pixels");
  if (mask.width != picture.width || mask.height != picture.height)
    Invalid("The mask is " + SizeText(mask.width, mask.height) + " pixels, the picture " +
            SizeText(picture.width, picture.height));
  const std::size_t maskStride =
      mask.stride == 0 ? static_cast<std::size_t>(mask.width) : mask.stride;
  if (maskStride < static_cast<std::size_t>(mask.width))
    Invalid("The mask's rows overlap: its stride is below its width");
  try {
    Bitmap bitmap(picture.width, picture.height);
    std::vector<std::uint8_t> hole(static_cast<std::size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
      const std::uint8_t* in = picture.data + static_cast<std::size_t>(y) * stride;
      TColor* out = bitmap.Row(y);
      // Steps by the channel count but reads three bytes, so a fourth channel is passed over and
      // does not reach the result.
      for (int x = 0; x < picture.width; ++x, in += picture.channels) out[x] = RGB(in[0], in[1], in[2]);
      const std::uint8_t* m = mask.data + static_cast<std::size_t>(y) * maskStride;
      std::uint8_t* h = hole.data() + static_cast<std::size_t>(y) * picture.width;
      // Any nonzero mask byte counts as hole, so a mask of 0 and 255 works like one of 0 and 1.
      for (int x = 0; x < picture.width; ++x) h[x] = m[x] != 0 ? 1 : 0;
    }
    const Bitmap filled = FillMaskedPicture(bitmap, std::move(hole), settings, observer);
    Image image;
    image.width = picture.width;
    image.height = picture.height;
    // The result is packed without row padding, three bytes a pixel whatever the input's channels:
    // 10 x 4 pixels give 120 bytes.
    image.rgb.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
    std::uint8_t* out = image.rgb.data();
    for (int y = 0; y < picture.height; ++y) {
      const TColor* in = filled.Row(y);
      for (int x = 0; x < picture.width; ++x) {
        *out++ = static_cast<std::uint8_t>(RedOf(in[x]));
        *out++ = static_cast<std::uint8_t>(GreenOf(in[x]));
        *out++ = static_cast<std::uint8_t>(BlueOf(in[x]));
      }
    }
    return image;
  } catch (const std::bad_alloc&) {
    throw FillError(FillErrorCode::OutOfMemory,
                    "Not enough memory to fill a picture of " +
                        SizeText(picture.width, picture.height) + " pixels");
  } catch (const EOutOfMemory& e) {
    throw FillError(FillErrorCode::OutOfMemory, e.Message());
  }
}

}  // namespace fillfront
