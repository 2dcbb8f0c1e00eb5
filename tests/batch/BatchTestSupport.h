#pragma once
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch/ScriptRunner.h"
#include "platform/Bitmap.h"
#include "platform/Colour.h"

namespace fillfront::batch::testing {

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

inline RunResult RunText(const std::string& script, const RunOptions& options = {}) {
  std::istringstream in(script);
  std::ostringstream out;
  std::ostringstream err;
  RunResult r;
  r.status = RunScript(in, out, err, options);
  r.out = out.str();
  r.err = err.str();
  return r;
}

inline RunOptions KeepGoing() {
  RunOptions o;
  o.keepGoing = true;
  return o;
}

// The text split at "\n"; a final "\n" ends the last line rather than
// starting an empty one.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

inline std::uint32_t Big32(const std::string& bytes, std::size_t at) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes.at(at))) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes.at(at + 1))) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes.at(at + 2))) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes.at(at + 3)));
}

// Reads back an 8-bit RGB PNG whose zlib stream holds only stored
// (uncompressed) deflate blocks and whose rows use filter 0, the form the
// program writes.  Anything else throws, so a change of form shows up as a
// failing test rather than as wrong colours.
inline Bitmap ReadStoredRgbPng(const std::string& file) {
  static const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
  if (file.compare(0, 8, kSignature) != 0) throw std::runtime_error("not a PNG");
  std::size_t at = 8;
  std::uint32_t width = 0, height = 0;
  std::string zlib;
  bool ended = false;
  while (!ended) {
    const std::uint32_t length = Big32(file, at);
    const std::string type = file.substr(at + 4, 4);
    const std::string body = file.substr(at + 8, length);
    if (type == "IHDR") {
      width = Big32(body, 0);
      height = Big32(body, 4);
      if (body.at(8) != 8 || body.at(9) != 2 || body.at(12) != 0)
        throw std::runtime_error("not an 8-bit RGB PNG without interlace");
    } else if (type == "IDAT") {
      zlib += body;
    } else if (type == "IEND") {
      ended = true;
    }
    at += 12 + length;
  }
  std::string raw;
  std::size_t p = 2;  // the zlib header
  for (bool last = false; !last;) {
    const unsigned char header = static_cast<unsigned char>(zlib.at(p));
    if ((header & 0x06u) != 0) throw std::runtime_error("a compressed deflate block");
    last = (header & 1u) != 0;
    const std::size_t len =
        static_cast<unsigned char>(zlib.at(p + 1)) |
        (static_cast<std::size_t>(static_cast<unsigned char>(zlib.at(p + 2))) << 8);
    raw += zlib.substr(p + 5, len);
    p += 5 + len;
  }
  const std::size_t stride = 1 + 3 * static_cast<std::size_t>(width);
  if (raw.size() != stride * height) throw std::runtime_error("wrong amount of image data");
  Bitmap bitmap(static_cast<int>(width), static_cast<int>(height));
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::string row = raw.substr(y * stride, stride);
    if (row[0] != 0) throw std::runtime_error("a row filter other than None");
    for (std::uint32_t x = 0; x < width; ++x) {
      bitmap.SetPixel(x, y,
                      RGB(static_cast<unsigned char>(row[1 + 3 * x]),
                          static_cast<unsigned char>(row[2 + 3 * x]),
                          static_cast<unsigned char>(row[3 + 3 * x])));
    }
  }
  return bitmap;
}

}  // namespace fillfront::batch::testing
