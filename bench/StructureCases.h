#pragma once
// Holes laid across structure: long straight edges of the photographs
// (horizons, stalks, trunks, planks, blinds) and pictures composed with a
// regular pattern (stripes, bricks, a facade's windows, planks, a fence, a
// horizon over water), where a fill must carry lines through and keep a
// pattern in step.
#include <string>
#include <vector>

#include "FillCases.h"
#include "FillMetrics.h"
#include "platform/Bitmap.h"

namespace fillfront {

struct MaskCase {
  std::string name;
  Bitmap truth;
  HoleMask hole;
};

// The composed pictures, width x height, each with its hole.
std::vector<MaskCase> ComposedCases(int width, int height);

// For each photograph (already at the size wanted) a hole across its
// straightest strong edge: the disc of radius `share` of the shorter side
// centred where the gradients around agree most in direction and are
// strong, found on a copy of at most 512 pixels.
std::vector<MaskCase> EdgeCases(const std::vector<Photo>& photos, double share);

}  // namespace fillfront
