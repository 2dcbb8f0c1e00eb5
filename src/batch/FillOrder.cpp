/*
 * Turns the record of a fill into a CSV table or an animated WebP. Both count steps from 1, the
 * numbering that the record's per-pixel step numbers are compared with. The table moves level
 * positions into picture coordinates, while the animation rebuilds the level as it stood after
 * chosen steps and brings each frame to one common size. Frames are painted from the pictures
 * before and after the fill, not by replaying steps, so a frame does not depend on an earlier one.
 */
#include "FillOrder.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <memory>

#include "platform/Exceptions.h"
#include "platform/ImageWriters.h"
#include "platform/NumText.h"

namespace fillfront::batch {

std::string FillOrderCsv(const FillRecord& record) {
  std::string text = "step,x,y,confidence,data,priority,source_x,source_y,distance,filled\n";
  std::size_t step = 0;
  // Coarsest-level pixels to the picture pixels at their top-left corners.
  const auto X = [&](int x) { return IntToStr(static_cast<std::int64_t>(record.originX) + static_cast<std::int64_t>(x) * record.scale); };
  // Widened before multiplying, so large positions do not overflow 32 bits. With origin 100 and
  // scale 4, level pixel 5 becomes 120.
  const auto Y = [&](int y) { return IntToStr(static_cast<std::int64_t>(record.originY) + static_cast<std::int64_t>(y) * record.scale); };
  for (const FillStep& s : record.steps) {
    text += IntToStr(static_cast<std::int64_t>(++step));
    // The order here must match the header line above.
    for (const std::string& field :
         {X(s.x), Y(s.y), FloatToStr(s.confidence), FloatToStr(s.data),
          FloatToStr(s.priority), X(s.sourceX), Y(s.sourceY),
          FloatToStr(s.distance), IntToStr(s.filled)}) {
      text += ',';
      text += field;
    }
    text += '\n';
  }
  return text;
}

void SaveFillOrderCsv(const FillRecord& record, const std::string& path) {
  const std::string text = FillOrderCsv(record);
  SaveBytes(text.data(), text.size(), path);
}

// A pixel's entry in filledAt decides its colour: 0 was never hole, a positive number is the step
// that filled it. An entry of 7 is still hole at step 6 and takes the final colour from step 7 on.
// Step 0 gives the untouched hole.
Bitmap FillFrame(const FillRecord& record, std::size_t step) {
  Bitmap frame = record.before;
  const int w = record.width, h = record.height;
  const auto filledBy = [&](int x, int y) {
    const std::int32_t at = record.filledAt[static_cast<std::size_t>(y) * w + x];
    return at > 0 && static_cast<std::size_t>(at) <= step;
  };
  const auto known = [&](int x, int y) {
    // Beyond the edge nothing is known, so a hole touching the edge gets no red line there.
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    return record.filledAt[static_cast<std::size_t>(y) * w + x] == 0 || filledBy(x, y);
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (record.filledAt[static_cast<std::size_t>(y) * w + x] == 0) continue;
      if (filledBy(x, y)) {
        frame.SetPixel(x, y, record.after.Pixel(x, y));
        continue;
      }
      // A hole pixel is front when one of its eight neighbours is known; the search stops at the
      // first.
      bool front = false;
      for (int dy = -1; dy <= 1 && !front; ++dy)
        for (int dx = -1; dx <= 1 && !front; ++dx) front = (dx != 0 || dy != 0) && known(x + dx, y + dy);
      frame.SetPixel(x, y, front ? kRed : kWhite);
    }
  return frame;
}

namespace {

// Frees the encoder also when a failure below throws.
struct EncoderDeleter {
  void operator()(WebPAnimEncoder* e) const { WebPAnimEncoderDelete(e); }
};

[[noreturn]] void EncodingFailed(const std::string& path) {
  throw EFileError("Cannot create file \"" + path + "\". The animation could not be encoded");
}

}  // namespace

// The size comes from the record, not from the level passed in, so all frames of an animation
// agree, as the encoder needs. An area of 2048 x 1000 under a limit of 1024 gives 1024 x 500; a
// level 256 wide then has a step of 0.25, and frame pixel 5 shows level pixel 1.
Bitmap ShownAtAnimationSize(const FillRecord& record, const Bitmap& level) {
  const int areaW = record.levels.empty() ? record.before.Width() : record.levels.back().Width();
  const int areaH = record.levels.empty() ? record.before.Height() : record.levels.back().Height();
  const int w = std::min(areaW, kAnimationMaxWidth);
  // Multiplied in 64 bits, and kept at 1 or more for very flat areas.
  const int h = std::max(1, static_cast<int>(static_cast<long long>(areaH) * w / std::max(areaW, 1)));
  if (w == level.Width() && h == level.Height()) return level;
  // Each frame pixel shows the level pixel over the area pixel under it.
  const double sx = static_cast<double>(level.Width()) / w, sy = static_cast<double>(level.Height()) / h;
  Bitmap frame(w, h);
  for (int y = 0; y < h; ++y) {
    const TColor* in = level.Row(std::min(level.Height() - 1, static_cast<int>(y * sy)));
    TColor* out = frame.Row(y);
    for (int x = 0; x < w; ++x) out[x] = in[std::min(level.Width() - 1, static_cast<int>(x * sx))];
  }
  return frame;
}

void SaveFillAnimation(const FillRecord& record, const std::string& path) {
  if (record.steps.empty() || record.before.Empty()) throw Exception(kNoFillMessage);
  const Bitmap first = ShownAtAnimationSize(record, record.before);
  const int width = first.Width(), height = first.Height();

  WebPAnimEncoderOptions options;
  if (!WebPAnimEncoderOptionsInit(&options)) EncodingFailed(path);
  // Zero means repeat without end.
  options.anim_params.loop_count = 0;
  std::unique_ptr<WebPAnimEncoder, EncoderDeleter> encoder(
      WebPAnimEncoderNew(width, height, &options));
  if (!encoder) EncodingFailed(path);
  WebPConfig config;
  if (!WebPConfigInit(&config)) EncodingFailed(path);
  // Lossless: a lossy frame leaves traces of the red front behind in the
  // frames after it, and the filled picture should end the animation as it is.
  config.lossless = 1;
  // With lossless coding this sets the effort spent on compression, not the fidelity.
  config.quality = 50;
  config.method = 1;

  // The first frame shows the hole, then 40 moments of the coarsest
  // level's fill, then each finer level, the last one held longer.
  constexpr std::size_t kMoments = 40;
  constexpr int kFirstMs = 800, kFrameMs = 60, kLevelMs = 500, kLastMs = 2000;
  const std::size_t steps = record.steps.size();
  std::vector<std::size_t> moments{0};
  for (std::size_t k = 1; k <= kMoments; ++k) {
    // Few steps give repeated values, which are dropped: 10 steps yield 0 for k up to 3 and 1 at k
    // = 4, ending with eleven moments, 0 to 10. The last k always gives the complete fill.
    const std::size_t s = steps * k / kMoments;
    if (s > moments.back()) moments.push_back(s);
  }
  // Level 0 is the coarsest, already shown by the moments, so the finer ones start at index 1.
  const std::size_t finer = record.levels.size() > 1 ? record.levels.size() - 1 : 0;
  const std::size_t frames = moments.size() + finer;
  int timestamp = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    const Bitmap frame = i < moments.size()
                             ? ShownAtAnimationSize(record, FillFrame(record, moments[i]))
                             : ShownAtAnimationSize(record, record.levels[i - moments.size() + 1]);
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) EncodingFailed(path);
    picture.width = width;
    picture.height = height;
    picture.use_argb = 1;
    // The bitmap's bytes are R, G, B and an unused fourth.
    const bool imported = WebPPictureImportRGBX(
        &picture, reinterpret_cast<const std::uint8_t*>(frame.Data()), width * 4);
    const bool added = imported && WebPAnimEncoderAdd(encoder.get(), &picture, timestamp, &config);
    // Freed before the result is looked at, so a failed frame does not leak it.
    WebPPictureFree(&picture);
    if (!added) EncodingFailed(path);
    // A frame's length is the distance to the next timestamp. With 11 moments and 2 finer levels,
    // the frames start at 0, 800, 860 and so on to 1340, then 1840 and 2340, and the end is 4340.
    timestamp += i == 0                ? kFirstMs
                 : i + 1 == frames     ? kLastMs
                 : i + 1 >= moments.size() ? kLevelMs
                                       : kFrameMs;
  }
  WebPData data;
  WebPDataInit(&data);
  // The call without a picture marks the end and gives the last frame its length.
  if (!WebPAnimEncoderAdd(encoder.get(), nullptr, timestamp, nullptr) ||
      !WebPAnimEncoderAssemble(encoder.get(), &data))
    EncodingFailed(path);
  // The encoded bytes belong to the library and are released whether or not writing succeeds.
  try {
    SaveBytes(data.bytes, data.size, path);
  } catch (...) {
    WebPDataClear(&data);
    throw;
  }
  WebPDataClear(&data);
}

}  // namespace fillfront::batch
