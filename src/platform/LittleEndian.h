/*
 * Builds integers byte by byte, so the pointer needs no alignment and the host's byte order does
 * not matter; callers must ensure the bytes are readable.
 */
#pragma once
#include <cstdint>

namespace fillfront {

// Reading the little-endian integers of BMP, icon and metafile headers.
inline std::uint16_t Get16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t Get32(const std::uint8_t* p) {
  // Widened before shifting: 0x80 << 24 would not fit an int.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::int16_t GetS16(const std::uint8_t* p) { return static_cast<std::int16_t>(Get16(p)); }
inline std::int32_t GetS32(const std::uint8_t* p) { return static_cast<std::int32_t>(Get32(p)); }

}  // namespace fillfront
