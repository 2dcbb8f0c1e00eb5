#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "grid/RgbToLab.h"
#include "grid/TraceLine.h"

namespace fillfront {
namespace {

// The trace line of every colour that a pixel can have, against the C
// library's own formatting of the same format.
TEST(TraceLine, AllColoursMatchPrintf) {
  char ours[kMaxTraceLine];
  char theirs[2048];
  long mismatches = 0;
  for (int rgb = 0; rgb < (1 << 24); ++rgb) {
    Inpaint cell;
    RgbToLab(cell, rgb & 0xFF, (rgb >> 8) & 0xFF, rgb >> 16);
    const int x = rgb & 0xFFF, y = rgb >> 12;
    const std::size_t n = FormatTraceLine(ours, x, y, cell.L, cell.A, cell.B);
    const int m = std::snprintf(theirs, sizeof theirs, " (%d , %d)_b = %f  ,  %f  ,  %f  \r\n", x, y,
                                cell.L, cell.A, cell.B);
    if (n != static_cast<std::size_t>(m) || std::memcmp(ours, theirs, n) != 0) {
      if (++mismatches <= 10)
        ADD_FAILURE() << "colour " << rgb << ": " << std::string(ours, n) << " vs " << theirs;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace fillfront
