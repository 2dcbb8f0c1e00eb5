// WebP files (a still picture), decoded with libwebp straight into the
// bitmap's rows; the profile and EXIF chunks read with its demuxer.

#include <webp/decode.h>
#include <webp/demux.h>

#include "Exceptions.h"
#include "PhotoFiles.h"

namespace fillfront::detail {

namespace {

constexpr const char* kKind = "WebP";

// Copies the first chunk with the given four-letter tag; when there is none the result is empty.
std::vector<std::uint8_t> Chunk(WebPDemuxer* demux, const char* fourcc) {
  std::vector<std::uint8_t> bytes;
  WebPChunkIterator chunk;
  if (WebPDemuxGetChunk(demux, fourcc, 1, &chunk)) {
    // Copied because the caller deletes the demuxer before it returns the picture.
    bytes.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
    WebPDemuxReleaseChunkIterator(&chunk);
  }
  return bytes;
}

}  // namespace

DecodedPicture DecodeWebp(const std::uint8_t* bytes, std::size_t size, const std::string& name,
                          std::uint64_t maxPixels) {
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(bytes, size, &features) != VP8_STATUS_OK)
    Corrupt(kKind, name, "its header cannot be read");
  if (features.has_animation) Corrupt(kKind, name, "it is animated; only still pictures are read");
  RefuseTooLarge(kKind, name, static_cast<std::uint64_t>(features.width),
                 static_cast<std::uint64_t>(features.height), maxPixels);

  DecodedPicture picture;
  picture.pixels = Bitmap(features.width, features.height);
  // Rows are packed with no padding, four bytes to a pixel: a width of 100 gives a stride of 400.
  const std::size_t stride = 4 * static_cast<std::size_t>(features.width);
  if (WebPDecodeRGBAInto(bytes, size, reinterpret_cast<std::uint8_t*>(picture.pixels.Data()),
                         stride * static_cast<std::size_t>(features.height),
                         static_cast<int>(stride)) == nullptr)
    Corrupt(kKind, name, "its picture data cannot be decoded");
  const std::size_t count = static_cast<std::size_t>(features.width) * features.height;
  TColor* pixels = picture.pixels.Data();
  // On a little-endian machine the bytes R, G, B, A = 10, 20, 30, 80 (hex) read as 0x80302010, so
  // the shift gives 0x80. This must run before the mask below clears that byte. An opaque picture
  // leaves alpha empty.
  if (features.has_alpha) {
    picture.alpha.resize(count);
    for (std::size_t i = 0; i < count; ++i)
      picture.alpha[i] = static_cast<std::uint8_t>(pixels[i] >> 24);
  }
  // Needed for opaque pictures too, as the decoder writes 255 into their alpha byte.
  for (std::size_t i = 0; i < count; ++i) pixels[i] &= 0x00FFFFFFu;

  const WebPData data{bytes, size};
  // A null demuxer only leaves the metadata empty; the decoded pixels are still returned.
  if (WebPDemuxer* demux = WebPDemux(&data)) {
    picture.metadata.icc = Chunk(demux, "ICCP");
    picture.metadata.exif = Chunk(demux, "EXIF");
    WebPDemuxDelete(demux);
  }
  // Some writers keep JPEG's "Exif\0\0" in front of the block.
  auto& exif = picture.metadata.exif;
  // The size test comes first so that a shorter or missing block is not read past its end.
  if (exif.size() >= 6 && std::equal(exif.begin(), exif.begin() + 6, "Exif\0\0"))
    exif.erase(exif.begin(), exif.begin() + 6);
  return picture;
}

}  // namespace fillfront::detail
