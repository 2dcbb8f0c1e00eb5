/*
 * Turns numbers into text. For floating point, snprintf does the only rounding, and the digits and
 * exponent it printed are then rearranged as text, with no further arithmetic on the value.
 */
#include "NumText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace fillfront {

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

std::string FloatToStr(long double value, char decimalSeparator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";

  // Round to 15 significant digits once; the exponent of the rounded value
  // decides between fixed and scientific notation.
  char buf[64];
  // One digit before the point and 14 after it make 15. Rounding can raise the exponent:
  // 999999999999999.9 prints as 1.00000000000000e+15 and so ends as 1E15.
  std::snprintf(buf, sizeof buf, "%.14Le", value);
  // buf: [-]d.dddddddddddddde[+-]xx
  const char* p = buf;
  std::string out;
  if (*p == '-') {
    out += '-';
    ++p;
  }
  std::string digits;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  const int exponent = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  if (exponent >= -4 && exponent < 15) {
    if (exponent >= 0) {
      const std::size_t intDigits = static_cast<std::size_t>(exponent) + 1;
      // Dropped zeros before the point are put back: digits 12 with exponent 3 give 1200.
      if (digits.size() <= intDigits) {
        out += digits;
        out.append(intDigits - digits.size(), '0');
      } else {
        out += digits.substr(0, intDigits);
        out += decimalSeparator;
        out += digits.substr(intDigits);
      }
    } else {
      out += '0';
      out += decimalSeparator;
      // 0.00012 has digits 12 and exponent -4, so three zeros follow the separator.
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    }
  } else {
    out += digits[0];
    if (digits.size() > 1) {
      out += decimalSeparator;
      out += digits.substr(1);
    }
    out += 'E';
    out += std::to_string(exponent);
  }
  return out;
}

}  // namespace fillfront
