#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <numeric>
#include <set>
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

// The threads (by the system's thread id, which a new thread does not take
// over from one just ended, as it may a std::thread::id) that ran the
// blocks other than the first.
std::set<pid_t> Helpers(RowWorkers& workers) {
  const pid_t caller = gettid();
  return workers.Reduce<std::set<pid_t>>(
      0, 64, {},
      [&](int, std::set<pid_t>& ids, std::vector<float>&) {
        if (gettid() != caller) ids.insert(gettid());
      },
      [](std::set<pid_t> a, const std::set<pid_t>& b) {
        a.insert(b.begin(), b.end());
        return a;
      },
      1);
}

// Workers made after others have gone take the same threads, and as many
// as they ask for.
TEST(RowWorkers, LaterWorkersTakeTheThreadsOfEarlierOnes) {
  for (unsigned threads = 2; threads <= 4; ++threads) {
    std::set<pid_t> first;
    {
      RowWorkers workers(threads);
      first = Helpers(workers);
    }
    ASSERT_EQ(first.size(), threads - 1) << threads << " threads";
    for (int again = 0; again < 3; ++again) {
      RowWorkers workers(threads);
      EXPECT_EQ(Helpers(workers), first) << threads << " threads, again " << again;
    }
  }
}

// Workers that live at the same time have threads of their own.
TEST(RowWorkers, WorkersAtTheSameTimeShareNoThread) {
  RowWorkers a(3);
  RowWorkers b(3);
  const std::set<pid_t> ofA = Helpers(a), ofB = Helpers(b);
  EXPECT_EQ(ofA.size(), 2u);
  EXPECT_EQ(ofB.size(), 2u);
  for (const pid_t id : ofA) EXPECT_EQ(ofB.count(id), 0u);
  EXPECT_EQ(Parallel(a, 0, 100), Sequential(0, 100));
  EXPECT_EQ(Parallel(b, 0, 100), Sequential(0, 100));
}

TEST(RowWorkers, ZeroThreadsMeansOnePerCore) {
  RowWorkers workers(0);
  EXPECT_EQ(workers.Threads(), std::max(1u, std::thread::hardware_concurrency()));
  EXPECT_EQ(Parallel(workers, 0, 100), Sequential(0, 100));
}

}  // namespace
}  // namespace fillfront
