#pragma once
// The fill benchmark's runs and their tables: a set of cases with the
// peers, and the growth of the fill's cost with the hole.
#include <vector>

#include "FillBenchOptions.h"
#include "FillCases.h"
#include "PeerRunner.h"

namespace fillfront {

// Fills every case with fillfront and the peers, prints a row per case and
// method, then the summary per method; writes the side-by-side picture when
// asked for.
void RunCases(const std::vector<Case>& cases, const std::vector<Peer>& peers, const BenchOptions& o);

// The fill's time (and G'MIC's) with holes of 0.5 % to 10 % of one
// 342 x 512 crop of the first sample picture.
void Scaling(const std::vector<Photo>& samples, const BenchOptions& o, const std::vector<Peer>& peers);

// The same holes in a 4-megapixel and a 12-megapixel version of one
// photograph: if the fill's cost follows the hole, the two columns agree.
void FullScaling(const std::vector<Photo>& photos, const BenchOptions& o);

}  // namespace fillfront
