/*
 * Holds FormatTraceLine to the exact output of snprintf with %d and %f. Line and Printf build the
 * same line in the two ways, and the tests feed both with hand-picked and random numbers.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "grid/TraceLine.h"

namespace fillfront {
namespace {

std::string Line(int x, int y, double l, double a, double b) {
  char buf[kMaxTraceLine];
  return std::string(buf, FormatTraceLine(buf, x, y, l, a, b));
}

std::string Printf(int x, int y, double l, double a, double b) {
  // Larger than a trace line of colours needs, because %f writes 1e300 with 301 digits before the
  // point, up to three times in a line.
  char buf[2048];
  const int n = std::snprintf(buf, sizeof buf, " (%d , %d)_b = %f  ,  %f  ,  %f  \r\n", x, y, l, a, b);
  return std::string(buf, static_cast<std::size_t>(n));
}

TEST(TraceLine, WhitePixelLineIsSpelledOut) {
  EXPECT_EQ(Line(3, 7, 142.478876, -0.003354, 0.006357),
            " (3 , 7)_b = 142.478876  ,  -0.003354  ,  0.006357  \r\n");
}

// Values where a careless formatter goes wrong: ties at the sixth decimal
// (decided on the exact binary value), tiny negatives, negative zero,
// carries into the integer part, subnormals, integer extremes.
TEST(TraceLine, MatchesPrintfOnHardValues) {
  const double values[] = {0.0,       -0.0,        1e-7,        -1e-7,        -4e-7,
                           0.0000005, -0.0000005,  0.0000015,   0.0000025,    2.5e-6,
                           0.1234565, 0.1234575,   999999.9999995, 9.9999995, -9.9999995,
                           1.0000005, 142.478876,  -0.003354,   DBL_MIN,      -DBL_TRUE_MIN,
                           DBL_TRUE_MIN, 4503599627370495.5, 9007199254740993.0, 1e18,
                           9.2233720368547e18, 1e300, -1e300, INFINITY, -INFINITY, NAN};
  for (double v : values) {
    // Negating and dividing by 3 tries the other sign and a further rounding for each value.
    EXPECT_EQ(Line(0, 0, v, -v, v / 3), Printf(0, 0, v, -v, v / 3)) << v;
  }
  // The smallest int is written as a difference because 2147483648 does not fit an int literal.
  const int extremes[] = {0, 9, 10, 12345, 2147483647, -1, -2147483647 - 1};
  for (int x : extremes)
    for (int y : extremes) EXPECT_EQ(Line(x, y, 1, 2, 3), Printf(x, y, 1, 2, 3));
}

TEST(TraceLine, MatchesPrintfOnRandomDoubles) {
  std::mt19937_64 rng(20261215);
  std::uniform_real_distribution<double> wide(-1000.0, 1000.0);
  std::uniform_int_distribution<int> scale(-30, 20);
  for (int i = 0; i < 200000; ++i) {
    // Scaling by powers of two from 2^-30 to 2^20 covers values that print as zero up to about
    // 1e9. The seed is fixed, so a failure can be repeated.
    const double v = std::ldexp(wide(rng), scale(rng));
    ASSERT_EQ(Line(i, i, v, -v, v), Printf(i, i, v, -v, v)) << v;
  }
}

}  // namespace
}  // namespace fillfront
