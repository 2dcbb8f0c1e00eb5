#pragma once
#include <cstddef>
#include <cstdint>

namespace fillfront {

// Longest line FormatTraceLine can produce, with room to spare.
inline constexpr std::size_t kMaxTraceLine = 1100;

// Writes " (x , y)_b = L  ,  A  ,  B  " and a CR LF line end into out
// (at least kMaxTraceLine bytes) and returns the length.  Each float is in
// fixed notation with six decimals, byte for byte as the C library's "%f"
// writes it: rounded half to even on the exact binary value, and "-0.000000"
// for a negative value that rounds to zero.
std::size_t FormatTraceLine(char* out, std::int32_t x, std::int32_t y, double l, double a,
                            double b);

// " (x , y)_b = ", the start of a trace line; returns its length.
std::size_t FormatTracePrefix(char* out, std::int32_t x, std::int32_t y);

// "L  ,  A  ,  B  " and the CR LF line end: the rest of a trace line, which
// depends on the colour only; returns its length.
std::size_t FormatTraceColour(char* out, double l, double a, double b);

// "%f" of one value (no terminator); returns the number of bytes written.
// Needs at most 330 bytes for any double; 40 for |v| < 2^63.
std::size_t FormatFixed6(char* out, double value);

}  // namespace fillfront
