#pragma once
#include <cstdint>
#include <string>

namespace fillfront {

// Decimal text of an integer, with a leading minus sign when negative.
std::string IntToStr(std::int64_t value);

// The general number format with 15 significant digits: the value is rounded
// to 15 significant decimal digits, trailing zeros are dropped and the
// separator is written only when fraction digits remain.  Zero and magnitudes
// from 0.0001 to below 10^15 are written in fixed notation (0, 1, 0.5);
// others in scientific notation (5E-5, 1E15).
std::string FloatToStr(long double value, char decimalSeparator = '.');

}  // namespace fillfront
