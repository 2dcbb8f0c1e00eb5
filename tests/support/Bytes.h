/*
 * Turns numbers, files and colour rows into the byte vectors and bitmaps that tests compare.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Colour.h"

namespace fillfront::testing {

// Building binary files in a test, little-endian as BMP and ICO files are.
using Bytes = std::vector<std::uint8_t>;
using Rows = std::vector<std::vector<TColor>>;  // top row first

inline void Put16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Low half first: 0x12345678 becomes 78 56 34 12.
inline void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFFu);
  Put16(b, v >> 16);
}

// A file that cannot be opened yields an empty vector, not an error, so callers must check.
inline Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A failed ASSERT leaves only this function; the calling test runs on.
inline void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

// A bitmap of these rows.
inline Bitmap FromRows(const Rows& rows) {
  // The first row sets the width, so rows must not be empty.
  Bitmap b(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (std::size_t y = 0; y < rows.size(); ++y)
    for (std::size_t x = 0; x < rows[y].size(); ++x)
      b.SetPixel(static_cast<std::int64_t>(x), static_cast<std::int64_t>(y), rows[y][x]);
  return b;
}

}  // namespace fillfront::testing
