#pragma once
#include <vector>

#include "FillLevel.h"

namespace fillfront {

// Which way the picture's streaks run around each pixel of a level, and
// how surely: a petal's soft veins, a stem out of focus, the grain of
// wood, the ripples of water, a rail's edge.  Each known pixel's gradient
// of the grey (central differences between known pixels only), of length
// kStreakFloor or more, gives a structure tensor of its direction alone
// (the gradient over its length): every pixel counts alike, so a lone
// line over noise is no streak, where in a grain or a blur every pixel's
// direction agrees.  A known pixel takes the mean of those within
// kStreakReach of it (a square cut to the level); the hole's pixels, and
// known pixels with none, the means spread in from around (pushed down a
// pyramid of sums, pulled back up bilinearly), so a hole between two
// sides whose streaks disagree gets an unsure one.  The hole's colours
// are never read.
//
// Per pixel two floats, (ax, ay): the unit direction along the streaks
// (across the mean tensor's major axis) times (l1 - l2) / (l1 + l2) of
// its eigenvalues, so that ax * ax + ay * ay, the sureness, runs from 0
// (no direction: noise, or nothing known near) to 1 (every gradient
// parallel); 0 where no gradient reaches.
inline constexpr int kStreakReach = 4;
inline constexpr double kStreakFloor = 1.0;
std::vector<float> StreakField(const FillLevel& level);

}  // namespace fillfront
