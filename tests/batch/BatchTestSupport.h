#pragma once
#include <png.h>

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

// Reads back an 8-bit RGB PNG, the form the program writes, with libpng's
// reader.  Anything else (another colour type or depth, an alpha channel, a
// file libpng refuses) throws, so a change of form shows up as a failing
// test rather than as wrong colours.
inline Bitmap ReadRgbPng(const std::string& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
    throw std::runtime_error(std::string("not a PNG: ") + image.message);
  if (image.format != PNG_FORMAT_RGB) {
    png_image_free(&image);
    throw std::runtime_error("not an 8-bit RGB PNG");
  }
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
    throw std::runtime_error(std::string("cannot read the PNG: ") + image.message);
  Bitmap bitmap(static_cast<int>(image.width), static_cast<int>(image.height));
  for (std::uint32_t y = 0; y < image.height; ++y)
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const png_byte* p = rgb.data() + 3 * (static_cast<std::size_t>(y) * image.width + x);
      bitmap.SetPixel(static_cast<int>(x), static_cast<int>(y), RGB(p[0], p[1], p[2]));
    }
  return bitmap;
}

}  // namespace fillfront::batch::testing
