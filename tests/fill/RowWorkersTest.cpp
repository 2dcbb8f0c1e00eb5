#include <gtest/gtest.h>

#include <climits>
#include <numeric>
#include <thread>
#include <utility>
#include <vector>

#include "fill/RowWorkers.h"

namespace fillfront {
namespace {

// A value per row with many repeats, so that ties between blocks are common.
int ValueOf(int row) { return static_cast<int>((static_cast<unsigned>(row) * 2654435761u >> 7) % 5); }

using Least = std::pair<int, int>;  // value, row

// The least value and, of equal ones, the first row: a combine that keeps
// its left argument on a tie gives that only when blocks are combined in
// order.
Least Sequential(int begin, int end) {
  Least best{INT_MAX, -1};
  for (int row = begin; row < end; ++row)
    if (ValueOf(row) < best.first) best = {ValueOf(row), row};
  return best;
}

Least Parallel(RowWorkers& workers, int begin, int end) {
  return workers.Reduce<Least>(
      begin, end, Least{INT_MAX, -1},
      [](int row, Least& best, std::vector<float>&) {
        if (ValueOf(row) < best.first) best = {ValueOf(row), row};
      },
      [](const Least& a, const Least& b) { return b.first < a.first ? b : a; });
}

// The rows as visited, block results joined in block order.
std::vector<int> Visits(RowWorkers& workers, int begin, int end) {
  return workers.Reduce<std::vector<int>>(
      begin, end, std::vector<int>{},
      [](int row, std::vector<int>& seen, std::vector<float>&) { seen.push_back(row); },
      [](std::vector<int> a, const std::vector<int>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
      });
}

TEST(RowWorkers, ReduceGivesTheSequentialAnswerForAnyNumberOfThreads) {
  for (unsigned threads = 1; threads <= 4; ++threads) {
    RowWorkers workers(threads);
    EXPECT_EQ(workers.Threads(), threads);
    for (int rows : {0, 1, 7, 8, 9, 16, 17, 100})
      for (int begin : {0, 13}) {
        const int end = begin + rows;
        EXPECT_EQ(Parallel(workers, begin, end), Sequential(begin, end))
            << threads << " threads, rows " << begin << ".." << end;
        std::vector<int> every(static_cast<std::size_t>(rows));
        std::iota(every.begin(), every.end(), begin);
        EXPECT_EQ(Visits(workers, begin, end), every)
            << threads << " threads, rows " << begin << ".." << end;
      }
  }
}

// The same workers serve pass after pass, of sizes that use all of them,
// some of them or only the calling thread.
TEST(RowWorkers, PassAfterPassOnTheSameWorkers) {
  RowWorkers workers(4);
  for (int pass = 0; pass < 300; ++pass) {
    const int rows = (pass * 37) % 61;
    ASSERT_EQ(Parallel(workers, pass, pass + rows), Sequential(pass, pass + rows)) << pass;
  }
}

TEST(RowWorkers, ZeroThreadsMeansOnePerCore) {
  RowWorkers workers(0);
  EXPECT_EQ(workers.Threads(), std::max(1u, std::thread::hardware_concurrency()));
  EXPECT_EQ(Parallel(workers, 0, 100), Sequential(0, 100));
}

}  // namespace
}  // namespace fillfront
