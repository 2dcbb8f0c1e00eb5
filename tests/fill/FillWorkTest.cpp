#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fill/FillWork.h"

namespace fillfront {
namespace {

class Heard : public FillObserver {
 public:
  void Planned(int levels) override { said.push_back("levels " + std::to_string(levels)); }
  void LevelBegun(int level) override { said.push_back("level " + std::to_string(level)); }
  void Advanced(int permille) override { said.push_back("share " + std::to_string(permille)); }
  std::vector<std::string> said;
};

// Two levels: the finest of 100 hole pixels and 4 passes (2 rounds, its
// start, the vote by the nearest patch), the coarsest of 20 pixels, 4
// passes' worth of front-driven fill each, then 3 passes: 400 + 80 + 60 =
// 540 units of work.  A level that begins counts every coarser one done,
// rounds it skipped too.
TEST(FillWork, SharesFollowTheLevelsWork) {
  Heard heard;
  FillWork work({100, 20}, {4, 3}, heard);
  work.BeginLevel(1);
  work.ExemplarPixelsDone(10);  // 40 of 540
  work.ExemplarPixelsDone(10);  // 80
  work.RoundDone(1);            // 100: one of the coarsest level's three passes
  work.BeginLevel(0);           // 140: the coarsest level's rounds left out count
  work.RoundDone(0);            // 240
  work.Finished();
  EXPECT_EQ(heard.said, (std::vector<std::string>{"levels 2", "share 0", "share 0", "level 1", "share 74",
                                                  "share 148", "share 185", "share 259", "level 2",
                                                  "share 444", "share 1000"}));
}

// A coarsest level that is not refined has no rounds: its front-driven fill
// is all its work.
TEST(FillWork, AnUnrefinedCoarsestLevelIsItsStartAlone) {
  Heard heard;
  FillWork work({50, 10}, {4, 0}, heard);
  work.BeginLevel(1);
  work.ExemplarPixelsDone(10);  // 40 of 240
  work.BeginLevel(0);           // 40
  EXPECT_EQ(heard.said, (std::vector<std::string>{"levels 2", "share 0", "share 0", "level 1", "share 166",
                                                  "share 166", "level 2"}));
}

}  // namespace
}  // namespace fillfront
