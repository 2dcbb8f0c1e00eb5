#pragma once
#include <optional>
#include <vector>

#include "FillLevel.h"
#include "OffsetField.h"
#include "platform/Bitmap.h"

namespace fillfront {

// A start for the coarsest level where its known part is a lattice (a
// facade's windows, tiles): the front-driven fill matches each patch at
// the hole's border by its known part alone, and a patch that holds only
// wall there takes a window from anywhere, so the hole comes out a jumble
// that the rounds of search and vote keep.  A lattice instead says what
// every hole pixel holds: the known pixel a whole number of periods away.
//
// LatticePeriod looks among the repeat offsets (RepeatOffsets.h) and their
// whole fractions (r / k, k = 1 .. kLatticeDivisions, rounded), at least a
// patch long, for one by which the known grey repeats: the mean squared
// difference of known pixels that far apart at most kLatticeFit of the
// known grey's variance, and either at most a quarter of that at half the
// offset, or, where the grey repeats at half the offset too, at least
// kLinesAcross of the variance across it (at the offset turned a quarter,
// and at half of that): lines that run along the offset, such as planks,
// a rail or courses of bricks, which a copy along them carries through the
// hole.  A smooth region, which matches itself at any short offset and
// every way, is no lattice.  Of those, the shortest, and of equal lengths
// the one that fits best.
inline constexpr int kLatticeDivisions = 6;
inline constexpr double kLatticeFit = 0.05;
inline constexpr double kLinesAcross = 1.0;
std::optional<Point> LatticePeriod(const FillLevel& level, const std::vector<Point>& repeats,
                                   int radius);

// A lattice's period at a finer level: the period of the coarser level,
// doubled, is off by up to twice the coarser one's rounding (a fence's
// 30 pixels are 7.5 at a quarter of the size, so 7, and 28 again at the
// full size: the copy drifts out of step by two pixels a period).  Of the
// offsets within kLatticeRefineReach of `guess` in x and y, the one by
// which the known grey repeats best, if it fits as LatticePeriod asks
// (its half may fit too: a coarse level's period may be two of a finer
// one's, where one was not a whole number of the coarse level's pixels).
// Where half the period fits too (lines along it: planks), a finer
// level's grain along the lines (a wood's noise) is what no copy matches:
// the fit is taken beyond the grey's own difference from one pixel to the
// next along the period, that up to kLatticeGrain of the grey's variance.
inline constexpr int kLatticeRefineReach = 2;
inline constexpr double kLatticeGrain = 0.25;
std::optional<Point> RefinedPeriod(const FillLevel& level, Point guess);

// A period to a fraction of a pixel.
struct LatticeStep {
  double x = 0, y = 0;
};

// Each hole pixel takes the colour of the known pixel nearest to it along
// the period (k * period rounded to whole pixels, k = +-1 ..
// kLatticeReach, the smaller |k| first) and each hole patch centre of
// `field` the offset of the nearest source patch centre along it (a patch
// wholly known); pixels and patches with none within reach keep theirs.
// The number of hole pixels it filled.
inline constexpr int kLatticeReach = 12;
std::size_t LatticeFill(FillLevel& level, LatticeStep period, int radius, OffsetField& field);
inline std::size_t LatticeFill(FillLevel& level, Point period, int radius, OffsetField& field) {
  return LatticeFill(level, LatticeStep{static_cast<double>(period.x), static_cast<double>(period.y)},
                     radius, field);
}

// The period to a fraction of a pixel.  Lines that run along it a little
// aslant (a rail, planks not quite level) move across it by a fraction of
// a pixel each period, which a whole-pixel period cannot say: copied k
// periods from each side of a hole, the two copies met in its middle out
// of line by k times that.  Measured across the hole, where the copies
// meet: at the multiple of the period that joins the most known pixels
// whose midpoint lies in the hole (at least kDriftPairs), the whole-pixel
// offset across the period within kDriftReach by which the known grey
// repeats best, to a fraction of a pixel by a parabola through its
// neighbours' fits, divided by the multiple.  The period as it is where
// the fit changes little across it (under kLatticeFit of the known grey's
// variance at the reach's ends: a fence's pickets, which run across it)
// or is best at the reach's end.
inline constexpr int kDriftReach = 6;
inline constexpr std::size_t kDriftPairs = 64;
LatticeStep PeriodWithDrift(const FillLevel& level, Point period);

}  // namespace fillfront
