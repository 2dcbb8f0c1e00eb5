#pragma once
#include <cstdint>
#include <vector>

#include "platform/Colour.h"

namespace fillfront::testing {

// Building binary files in a test, little-endian as BMP and ICO files are.
using Bytes = std::vector<std::uint8_t>;
using Rows = std::vector<std::vector<TColor>>;  // top row first

inline void Put16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFFu);
  Put16(b, v >> 16);
}

}  // namespace fillfront::testing
