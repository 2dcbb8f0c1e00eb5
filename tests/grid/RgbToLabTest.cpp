/*
 * Checks RgbToLab on a few chosen colours from three sides: L, A and B as text with six decimals,
 * the intermediate values within a small tolerance, and the Confidence field, which the conversion
 * must leave alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "grid/RgbToLab.h"
#include "grid/TraceLine.h"

namespace fillfront {
namespace {

std::string Fixed6(double v) {
  // Room for the longest double: 309 digits, a sign, the point and six decimals. The text has no
  // closing zero, so the returned length ends it.
  char buf[400];
  return std::string(buf, FormatFixed6(buf, v));
}

struct LabCase {
  int r, g, b;
  // Expected L, A and B as text, since the trace is compared that way; bb is B, as b is already
  // blue.
  const char *l, *a, *bb;
};

class LabTable : public ::testing::TestWithParam<LabCase> {};

TEST_P(LabTable, GivesTheTracedValues) {
  const LabCase c = GetParam();
  Inpaint cell;
  RgbToLab(cell, c.r, c.g, c.b);
  EXPECT_EQ(Fixed6(cell.L), c.l);
  EXPECT_EQ(Fixed6(cell.A), c.a);
  EXPECT_EQ(Fixed6(cell.B), c.bb);
}

INSTANTIATE_TEST_SUITE_P(
    Colours, LabTable,
    ::testing::Values(LabCase{0, 0, 0, "0.000000", "0.000000", "0.000000"},
                      LabCase{255, 255, 255, "142.478876", "-0.003354", "0.006357"},
                      LabCase{128, 128, 128, "109.948977", "-0.002665", "0.005053"},
                      LabCase{1, 1, 1, "8.991442", "-0.000529", "0.001003"},
                      LabCase{255, 0, 0, "78.596298", "109.421888", "91.812211"},
                      LabCase{0, 255, 0, "125.722603", "-117.743015", "113.639878"},
                      LabCase{0, 0, 255, "49.981413", "108.183133", "-147.354342"},
                      LabCase{0, 0, 1, "0.651903", "4.580938", "-12.467542"},
                      LabCase{0, 0, 2, "1.303805", "9.161875", "-22.045370"}));

void ExpectClose(double actual, double expected) {
  // The relative part allows about 1.3e-7 at 255; the absolute part keeps the tolerance above zero
  // for an expected 0.
  EXPECT_NEAR(actual, expected, std::abs(expected) * 5e-10 + 1e-12);
}

TEST(RgbToLab, BlackTakesTheLinearBranchEverywhere) {
  Inpaint cell;
  RgbToLab(cell, 0, 0, 0);
  EXPECT_EQ(cell.X, 0.0);
  EXPECT_EQ(cell.Y, 0.0);
  EXPECT_EQ(cell.Z, 0.0);
  EXPECT_EQ(cell.L, 0.0);
  EXPECT_EQ(cell.Fx, 16.0 / 116.0);
  EXPECT_EQ(cell.Fy, 16.0 / 116.0);
  EXPECT_EQ(cell.Fz, 16.0 / 116.0);
}

TEST(RgbToLab, WhiteIntermediateValues) {
  Inpaint cell;
  RgbToLab(cell, 255, 255, 255);
  ExpectClose(cell.X, 242.36628);
  ExpectClose(cell.Y, 255);
  ExpectClose(cell.Z, 277.63227);
  ExpectClose(cell.Fx, 1.3661905);
  ExpectClose(cell.Fy, 1.366197208);
  ExpectClose(cell.Fz, 1.366165421);
}

// For (0, 0, 2) the scaled X is about 0.0038, below the 0.008856 limit, and takes the linear
// branch; the scaled Z, about 0.0175, takes the cube root.
TEST(RgbToLab, DarkBlueMixesBothBranches) {
  Inpaint cell;
  RgbToLab(cell, 0, 0, 2);
  ExpectClose(cell.Fx, 0.1674943853);
  ExpectClose(cell.Fy, 0.1491706345);
  ExpectClose(cell.Fz, 0.2593974851);
}

TEST(RgbToLab, LeavesConfidenceAndIsRepeatable) {
  Inpaint a, b;
  a.Confidence = 0.25f;
  RgbToLab(a, 12, 200, 77);
  RgbToLab(b, 12, 200, 77);
  EXPECT_EQ(a.Confidence, 0.25f);
  EXPECT_EQ(b.Confidence, 0.0f);
  EXPECT_EQ(a.L, b.L);
  EXPECT_EQ(a.A, b.A);
  EXPECT_EQ(a.B, b.B);
}

}  // namespace
}  // namespace fillfront
