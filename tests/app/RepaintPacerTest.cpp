#include <gtest/gtest.h>

#include <chrono>

#include "RepaintPacer.h"

namespace fillfront {
// Found by the tests' failure messages through the argument's namespace.
inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << "x " << r.left << ".." << r.right << ", y " << r.top << ".." << r.bottom;
}
}  // namespace fillfront

namespace {

using fillfront::Rect;
using std::chrono::milliseconds;

TEST(RepaintPacer, HandsBackWhatChangedOncePerIntervalJoined) {
  const RepaintPacer::Clock::time_point start{};
  const auto at = [&](int ms) { return start + milliseconds(ms); };
  RepaintPacer pacer(milliseconds(50), start);

  // Not due before the interval has passed since the start.
  EXPECT_TRUE(pacer.Changed({10, 10, 19, 19}, at(0)).Empty());
  EXPECT_TRUE(pacer.Changed({30, 5, 39, 14}, at(49)).Empty());
  // Due: everything changed so far, joined.
  EXPECT_EQ(pacer.Changed({12, 40, 21, 49}, at(50)), (Rect{10, 5, 39, 49}));

  // The interval counts from that repaint on; what was handed back is not
  // handed back again.
  EXPECT_TRUE(pacer.Changed({0, 0, 9, 9}, at(60)).Empty());
  EXPECT_TRUE(pacer.Changed({100, 100, 109, 109}, at(99)).Empty());
  EXPECT_EQ(pacer.Changed({50, 50, 59, 59}, at(100)), (Rect{0, 0, 109, 109}));

  // After a long pause one repaint, not one for every interval missed.
  EXPECT_EQ(pacer.Changed({1, 2, 3, 4}, at(1000)), (Rect{1, 2, 3, 4}));
  EXPECT_TRUE(pacer.Changed({5, 6, 7, 8}, at(1049)).Empty());
  EXPECT_EQ(pacer.Changed({9, 9, 10, 10}, at(1050)), (Rect{5, 6, 10, 10}));
}

TEST(RepaintPacer, NothingChangedIsNoRepaint) {
  const RepaintPacer::Clock::time_point start{};
  const auto at = [&](int ms) { return start + milliseconds(ms); };
  RepaintPacer pacer(milliseconds(50), start);

  // Empty rectangles add nothing, however late they come, and do not
  // restart the interval.
  EXPECT_TRUE(pacer.Changed({}, at(80)).Empty());
  EXPECT_TRUE(pacer.Changed({7, 7, 7, 20}, at(90)).Empty());
  EXPECT_EQ(pacer.Changed({3, 4, 5, 6}, at(91)), (Rect{3, 4, 5, 6}));
  // An empty rectangle joined to a waiting one keeps it waiting until due.
  EXPECT_TRUE(pacer.Changed({8, 8, 9, 9}, at(100)).Empty());
  EXPECT_EQ(pacer.Changed({}, at(141)), (Rect{8, 8, 9, 9}));
}

TEST(RepaintPacer, GivesWhatIsLeftWhenThePassEnds) {
  const RepaintPacer::Clock::time_point start{};
  const auto at = [&](int ms) { return start + milliseconds(ms); };
  RepaintPacer pacer(milliseconds(50), start);

  EXPECT_TRUE(pacer.TakePending().Empty());
  EXPECT_TRUE(pacer.Changed({1, 1, 5, 5}, at(10)).Empty());
  EXPECT_TRUE(pacer.Changed({20, 2, 30, 3}, at(20)).Empty());
  EXPECT_EQ(pacer.TakePending(), (Rect{1, 1, 30, 5}));
  EXPECT_TRUE(pacer.TakePending().Empty());
  // Taking it is no repaint: the next is due as before.
  EXPECT_EQ(pacer.Changed({2, 2, 3, 3}, at(50)), (Rect{2, 2, 3, 3}));
}

}  // namespace
