/*
 * Pins the exact text that FloatToStr and IntToStr return. A table of values and texts runs
 * through one parameterised test; separators and integers have plain tests.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/NumText.h"

namespace fillfront {
namespace {

struct FloatCase {
  long double value;
  const char* text;
};

class FloatToStrCases : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatToStrCases, WritesFifteenSignificantDigits) {
  EXPECT_EQ(FloatToStr(GetParam().value), GetParam().text);
}

// The rows sit on both sides of each change of form: 0.0001 stays plain but 0.000099 becomes
// 9.9E-5, and 123456789012345 stays plain but 1e15 becomes 1E15. 999999999999999.9 has sixteen
// digits, so rounding to fifteen carries into 1E15.
INSTANTIATE_TEST_SUITE_P(
    Examples, FloatToStrCases,
    ::testing::Values(FloatCase{0.0L, "0"}, FloatCase{1.0L, "1"}, FloatCase{0.5L, "0.5"},
                      FloatCase{5e-5L, "5E-5"}, FloatCase{-2.5L, "-2.5"},
                      // the float nearest 56/81, widened without change
                      FloatCase{static_cast<long double>(56.0f / 81.0f), "0.691358029842377"},
                      FloatCase{0.0001L, "0.0001"}, FloatCase{0.00012345L, "0.00012345"},
                      FloatCase{0.000099L, "9.9E-5"}, FloatCase{1.5e-7L, "1.5E-7"},
                      FloatCase{123456789012345.0L, "123456789012345"},
                      FloatCase{1e15L, "1E15"}, FloatCase{1234567890123456.0L, "1.23456789012346E15"},
                      FloatCase{999999999999999.9L, "1E15"}, FloatCase{100.0L, "100"},
                      FloatCase{static_cast<long double>(1.0f / 81.0f), "0.0123456791043282"},
                      FloatCase{static_cast<long double>(0.1f), "0.100000001490116"}));

TEST(FloatToStr, UsesTheGivenDecimalSeparator) {
  EXPECT_EQ(FloatToStr(0.5L, ','), "0,5");
  EXPECT_EQ(FloatToStr(1.5e-7L, ','), "1,5E-7");
  // A whole number has no fraction, so no separator may appear.
  EXPECT_EQ(FloatToStr(3.0L, ','), "3");
}

TEST(IntToStr, WritesDecimalWithMinusSign) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(57), "57");
  EXPECT_EQ(IntToStr(-12), "-12");
  // INT32_MIN has no positive counterpart in 32 bits, so a conversion that negated first would
  // overflow here.
  EXPECT_EQ(IntToStr(INT32_MIN), "-2147483648");
  EXPECT_EQ(IntToStr(INT32_MAX), "2147483647");
}

}  // namespace
}  // namespace fillfront
