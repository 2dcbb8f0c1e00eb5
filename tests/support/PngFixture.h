#pragma once
// Small PNG files for the readers' tests, put together chunk by chunk so
// that every colour type, depth and ancillary chunk can be had exactly.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fillfront::testing {

struct PngFixture {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  int bitDepth = 8;
  int colourType = 2;  // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
  bool interlaced = false;
  // The samples as the file holds them, row after row, without filter
  // bytes: for an interlaced picture, the passes' rows one after another.
  std::vector<std::uint8_t> rows;
  std::vector<std::uint8_t> palette;  // PLTE: R, G, B per entry
  std::vector<std::uint8_t> trns;     // tRNS as written
  std::vector<std::uint8_t> exif;     // eXIf, after the pixels
  std::vector<std::uint8_t> icc;      // iCCP, compressed here
};

inline void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void PutChunk(std::vector<std::uint8_t>& out, const char* type,
                     const std::vector<std::uint8_t>& data) {
  PutU32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutU32(out, static_cast<std::uint32_t>(
                  crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

inline std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> out(size);
  compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  out.resize(size);
  return out;
}

// Bytes per row of `width` samples of the fixture's kind.
inline std::size_t RowBytes(const PngFixture& f, std::uint32_t width) {
  const int channels = f.colourType == 2 ? 3 : f.colourType == 4 ? 2 : f.colourType == 6 ? 4 : 1;
  return (static_cast<std::size_t>(width) * channels * f.bitDepth + 7) / 8;
}

inline std::vector<std::uint8_t> EncodePngFixture(const PngFixture& f) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<std::uint8_t> ihdr;
  PutU32(ihdr, f.width);
  PutU32(ihdr, f.height);
  ihdr.push_back(static_cast<std::uint8_t>(f.bitDepth));
  ihdr.push_back(static_cast<std::uint8_t>(f.colourType));
  ihdr.push_back(0);
  ihdr.push_back(0);
  ihdr.push_back(f.interlaced ? 1 : 0);
  PutChunk(out, "IHDR", ihdr);
  if (!f.icc.empty()) {
    std::vector<std::uint8_t> iccp = {'p', 'r', 'o', 'f', 0, 0};
    const std::vector<std::uint8_t> z = Deflate(f.icc);
    iccp.insert(iccp.end(), z.begin(), z.end());
    PutChunk(out, "iCCP", iccp);
  }
  if (!f.palette.empty()) PutChunk(out, "PLTE", f.palette);
  if (!f.trns.empty()) PutChunk(out, "tRNS", f.trns);
  // Filter type 0 before every row (of every pass when interlaced).
  std::vector<std::uint8_t> raw;
  std::size_t at = 0;
  auto addRows = [&](std::uint32_t w, std::uint32_t h) {
    if (w == 0 || h == 0) return;
    const std::size_t n = RowBytes(f, w);
    // A fixture may hold fewer rows than its header claims (a file cut
    // short, or a size that is only claimed).
    for (std::uint32_t y = 0; y < h && at + n <= f.rows.size(); ++y) {
      raw.push_back(0);
      raw.insert(raw.end(), f.rows.begin() + static_cast<std::ptrdiff_t>(at),
                 f.rows.begin() + static_cast<std::ptrdiff_t>(at + n));
      at += n;
    }
  };
  if (!f.interlaced) {
    addRows(f.width, f.height);
  } else {
    static const int xs[7] = {0, 4, 0, 2, 0, 1, 0}, ys[7] = {0, 0, 4, 0, 2, 0, 1};
    static const int dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    for (int p = 0; p < 7; ++p) {
      const std::uint32_t w = f.width > static_cast<std::uint32_t>(xs[p])
                                  ? (f.width - xs[p] + dx[p] - 1) / dx[p]
                                  : 0;
      const std::uint32_t h = f.height > static_cast<std::uint32_t>(ys[p])
                                  ? (f.height - ys[p] + dy[p] - 1) / dy[p]
                                  : 0;
      addRows(w, h);
    }
  }
  PutChunk(out, "IDAT", Deflate(raw));
  if (!f.exif.empty()) PutChunk(out, "eXIf", f.exif);
  PutChunk(out, "IEND", {});
  return out;
}

// An EXIF block (little- or big-endian TIFF) whose IFD0 holds one other
// tag and the orientation.
inline std::vector<std::uint8_t> ExifWithOrientation(int orientation, bool bigEndian = false) {
  std::vector<std::uint8_t> b;
  auto put16 = [&](unsigned v) {
    if (bigEndian) {
      b.push_back(static_cast<std::uint8_t>(v >> 8));
      b.push_back(static_cast<std::uint8_t>(v));
    } else {
      b.push_back(static_cast<std::uint8_t>(v));
      b.push_back(static_cast<std::uint8_t>(v >> 8));
    }
  };
  auto put32 = [&](std::uint32_t v) {
    if (bigEndian) {
      put16(v >> 16);
      put16(v & 0xFFFF);
    } else {
      put16(v & 0xFFFF);
      put16(v >> 16);
    }
  };
  b.push_back(bigEndian ? 'M' : 'I');
  b.push_back(bigEndian ? 'M' : 'I');
  put16(42);
  put32(8);
  put16(2);  // two entries
  put16(0x010F);  // Make, ASCII, 4 bytes inline: "Cam\0"
  put16(2);
  put32(4);
  b.insert(b.end(), {'C', 'a', 'm', 0});
  put16(0x0112);  // Orientation, SHORT, 1
  put16(3);
  put32(1);
  put16(static_cast<unsigned>(orientation));
  put16(0);
  put32(0);  // no next IFD
  return b;
}

}  // namespace fillfront::testing
