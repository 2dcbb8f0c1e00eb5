/*
 * Builds trace lines as raw bytes without a terminator. Each Put helper writes at p and returns
 * the position just past its output, so calls chain and the Format functions get their length by
 * subtracting the start. Floats go through PutFixed6, which works on the bits of the double with
 * integers and leaves only huge or non-finite values to snprintf. No helper checks the space left,
 * so the caller must provide it.
 */
#include "TraceLine.h"

#include <cstdio>
#include <cstring>

namespace fillfront {

namespace {

__extension__ using U128 = unsigned __int128;

// "00" to "99".
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

char* PutUnsigned(char* p, std::uint64_t v) {
  if (v < 10) {
    *p = static_cast<char>('0' + v);
    return p + 1;
  }
  if (v < 100) {
    std::memcpy(p, kDigitPairs + 2 * v, 2);
    return p + 2;
  }
  // The digits come out lowest first and are copied back in reverse; a 64-bit value has at most
  // 20.
  char tmp[24];
  int n = 0;
  do {
    tmp[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n > 0) *p++ = tmp[--n];
  return p;
}

char* PutInt(char* p, std::int32_t v) {
  if (v < 0) {
    *p++ = '-';
    // Widened before the negation, because -2147483648 has no positive counterpart in 32 bits.
    return PutUnsigned(p, static_cast<std::uint64_t>(-static_cast<std::int64_t>(v)));
  }
  return PutUnsigned(p, static_cast<std::uint64_t>(v));
}

char* PutFixed6(char* p, double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  std::uint64_t mantissa;
  int exponent;  // value = mantissa * 2^exponent
  if (biased == 0) {
    mantissa = fraction;
    exponent = -1074;
  } else {
    // Normal numbers have an implied leading 1 bit: 1.0 is stored with biased exponent 1023 and
    // becomes 2^52 * 2^-52.
    mantissa = fraction | (std::uint64_t{1} << 52);
    exponent = biased - 1075;
  }
  if (biased == 0x7FF || exponent > 10) {
    // Infinities, NaNs and magnitudes of 2^63 and more: beyond what the
    // integer path below holds.  Never met for colour values.
    const int n = std::snprintf(p, 330, "%f", value);
    return p + n;
  }
  U128 scaled;  // |value| * 10^6, rounded half to even
  if (exponent >= 0) {
    scaled = (static_cast<U128>(mantissa) << exponent) * 1000000u;
  } else {
    const int shift = -exponent;
    const U128 t = static_cast<U128>(mantissa) * 1000000u;  // < 2^73
    // From 74 on, t / 2^shift is under 2^73 / 2^74, less than a half, so it rounds to zero; the
    // test also keeps the shifts below the 128 bits of the type.
    if (shift >= 74) {
      scaled = 0;  // below half a unit of the last decimal
    } else {
      scaled = t >> shift;
      const U128 rest = t & ((static_cast<U128>(1) << shift) - 1);
      const U128 half = static_cast<U128>(1) << (shift - 1);
      // Ties go to the even neighbour: 0.0078125 scales to 7812.5 and stays 7812, while 0.0234375
      // scales to 23437.5 and becomes 23438.
      if (rest > half || (rest == half && (scaled & 1) != 0)) ++scaled;
    }
  }
  if (negative) *p++ = '-';
  std::uint64_t integerPart;
  std::uint32_t fractionPart;
  if ((scaled >> 64) == 0) {  // the common case: 64-bit division is much cheaper
    const auto s64 = static_cast<std::uint64_t>(scaled);
    integerPart = s64 / 1000000u;
    fractionPart = static_cast<std::uint32_t>(s64 % 1000000u);
  } else {
    integerPart = static_cast<std::uint64_t>(scaled / 1000000u);
    fractionPart = static_cast<std::uint32_t>(scaled % 1000000u);
  }
  p = PutUnsigned(p, integerPart);
  *p++ = '.';
  // Three pairs keep the leading zeros: 7812 splits into 00, 78 and 12, giving .007812.
  const std::uint32_t high = fractionPart / 10000u;
  const std::uint32_t rest = fractionPart % 10000u;
  std::memcpy(p, kDigitPairs + 2 * high, 2);
  std::memcpy(p + 2, kDigitPairs + 2 * (rest / 100u), 2);
  std::memcpy(p + 4, kDigitPairs + 2 * (rest % 100u), 2);
  return p + 6;
}

template <std::size_t N>
char* PutText(char* p, const char (&text)[N]) {
  // N counts the literal's terminating zero, which must not reach the line.
  std::memcpy(p, text, N - 1);
  return p + N - 1;
}

}  // namespace

std::size_t FormatFixed6(char* out, double value) {
  return static_cast<std::size_t>(PutFixed6(out, value) - out);
}

std::size_t FormatTracePrefix(char* out, std::int32_t x, std::int32_t y) {
  char* p = out;
  p = PutText(p, " (");
  p = PutInt(p, x);
  p = PutText(p, " , ");
  p = PutInt(p, y);
  p = PutText(p, ")_b = ");
  return static_cast<std::size_t>(p - out);
}

std::size_t FormatTraceLine(char* out, std::int32_t x, std::int32_t y, double l, double a,
                            double b) {
  const std::size_t prefix = FormatTracePrefix(out, x, y);
  return prefix + FormatTraceColour(out + prefix, l, a, b);
}

std::size_t FormatTraceColour(char* out, double l, double a, double b) {
  char* p = PutFixed6(out, l);
  p = PutText(p, "  ,  ");
  p = PutFixed6(p, a);
  p = PutText(p, "  ,  ");
  p = PutFixed6(p, b);
  p = PutText(p, "  \r\n");
  return static_cast<std::size_t>(p - out);
}

}  // namespace fillfront
