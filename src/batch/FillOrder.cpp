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
  for (const FillStep& s : record.steps) {
    text += IntToStr(static_cast<std::int64_t>(++step));
    for (const std::string& field :
         {IntToStr(s.x), IntToStr(s.y), FloatToStr(s.confidence), FloatToStr(s.data),
          FloatToStr(s.priority), IntToStr(s.sourceX), IntToStr(s.sourceY),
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

Bitmap FillFrame(const FillRecord& record, std::size_t step) {
  Bitmap frame = record.before;
  const int w = record.width, h = record.height;
  const auto filledBy = [&](int x, int y) {
    const std::int32_t at = record.filledAt[static_cast<std::size_t>(y) * w + x];
    return at > 0 && static_cast<std::size_t>(at) <= step;
  };
  const auto known = [&](int x, int y) {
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
      bool front = false;
      for (int dy = -1; dy <= 1 && !front; ++dy)
        for (int dx = -1; dx <= 1 && !front; ++dx) front = (dx != 0 || dy != 0) && known(x + dx, y + dy);
      frame.SetPixel(x, y, front ? kRed : kWhite);
    }
  return frame;
}

namespace {

struct EncoderDeleter {
  void operator()(WebPAnimEncoder* e) const { WebPAnimEncoderDelete(e); }
};

[[noreturn]] void EncodingFailed(const std::string& path) {
  throw EFileError("Cannot create file \"" + path + "\". The animation could not be encoded");
}

}  // namespace

void SaveFillAnimation(const FillRecord& record, const std::string& path) {
  if (record.steps.empty() || record.before.Empty()) throw Exception(kNoFillMessage);
  const int width = record.before.Width(), height = record.before.Height();

  WebPAnimEncoderOptions options;
  if (!WebPAnimEncoderOptionsInit(&options)) EncodingFailed(path);
  options.anim_params.loop_count = 0;
  std::unique_ptr<WebPAnimEncoder, EncoderDeleter> encoder(
      WebPAnimEncoderNew(width, height, &options));
  if (!encoder) EncodingFailed(path);
  WebPConfig config;
  if (!WebPConfigInit(&config)) EncodingFailed(path);
  // Lossless: a lossy frame leaves traces of the red front behind in the
  // frames after it, and the filled picture should end the animation as it is.
  config.lossless = 1;
  config.quality = 50;
  config.method = 1;

  // The first frame shows the hole, the frames in between 40 moments of the
  // fill, the last the filled picture.
  constexpr std::size_t kMoments = 40;
  constexpr int kFirstMs = 800, kFrameMs = 60, kLastMs = 2000;
  const std::size_t steps = record.steps.size();
  std::vector<std::size_t> moments{0};
  for (std::size_t k = 1; k <= kMoments; ++k) {
    const std::size_t s = steps * k / kMoments;
    if (s > moments.back()) moments.push_back(s);
  }
  int timestamp = 0;
  for (std::size_t i = 0; i < moments.size(); ++i) {
    const Bitmap frame = FillFrame(record, moments[i]);
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) EncodingFailed(path);
    picture.width = width;
    picture.height = height;
    picture.use_argb = 1;
    // The bitmap's bytes are R, G, B and an unused fourth.
    const bool imported = WebPPictureImportRGBX(
        &picture, reinterpret_cast<const std::uint8_t*>(frame.Data()), width * 4);
    const bool added = imported && WebPAnimEncoderAdd(encoder.get(), &picture, timestamp, &config);
    WebPPictureFree(&picture);
    if (!added) EncodingFailed(path);
    timestamp += i == 0 ? kFirstMs : i + 1 == moments.size() ? kLastMs : kFrameMs;
  }
  WebPData data;
  WebPDataInit(&data);
  if (!WebPAnimEncoderAdd(encoder.get(), nullptr, timestamp, nullptr) ||
      !WebPAnimEncoderAssemble(encoder.get(), &data))
    EncodingFailed(path);
  try {
    SaveBytes(data.bytes, data.size, path);
  } catch (...) {
    WebPDataClear(&data);
    throw;
  }
  WebPDataClear(&data);
}

}  // namespace fillfront::batch
