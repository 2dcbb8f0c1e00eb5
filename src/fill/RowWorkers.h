#pragma once
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace fillfront {

// A few threads that share the rows of one pass and stay for the next, so
// that a fill of thousands of short searches does not start a thread for
// each.  Each thread takes one block of consecutive rows; the calling
// thread takes the first.  The results of the blocks are combined in block
// order, so a combine that picks by a total order gives the same answer
// for any number of threads.
//
// The helper threads come from a pool that the whole program shares: when
// the workers go, their threads wait there for the next workers, so that a
// fill (which makes workers of its own) starts no thread once the program
// has filled before.
class RowWorkers {
 public:
  // threads: 0 = one per core.
  explicit RowWorkers(unsigned threads);
  ~RowWorkers();
  RowWorkers(const RowWorkers&) = delete;
  RowWorkers& operator=(const RowWorkers&) = delete;

  unsigned Threads() const { return helpers_ + 1; }

  // body(row, partial, scratch) for every row of [begin, end), rows of a
  // block in order; combine(a, b) merges two partial results.  Each block
  // starts from init and has a scratch vector of its own.  A block takes at
  // least minRows rows: fewer cost more to hand over than they save.
  template <typename T, typename Body, typename Combine>
  T Reduce(int begin, int end, T init, Body body, Combine combine, int minRows = kMinRows) {
    const int rows = end - begin;
    if (rows <= 0) return init;
    minRows = std::max(minRows, 1);
    const int blocks = std::min<int>(static_cast<int>(Threads()), (rows + minRows - 1) / minRows);
    std::vector<T> partial(static_cast<std::size_t>(blocks), init);
    RunBlocks(blocks, [&](int block) {
      const int b = begin + static_cast<int>(static_cast<long long>(rows) * block / blocks);
      const int e = begin + static_cast<int>(static_cast<long long>(rows) * (block + 1) / blocks);
      std::vector<float>& scratch = scratch_[static_cast<std::size_t>(block)];
      for (int row = b; row < e; ++row) body(row, partial[static_cast<std::size_t>(block)], scratch);
    });
    T result = partial[0];
    for (int i = 1; i < blocks; ++i) result = combine(result, partial[static_cast<std::size_t>(i)]);
    return result;
  }

 private:
  // Rows below which another thread costs more than it saves.
  static constexpr int kMinRows = 8;

  // What the calling thread and its helpers share: held by the helpers
  // too, so that it outlives the last of them to let go.
  struct Crew {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    const std::function<void(int)>* job = nullptr;
    int blocks = 0;
    // Read without the mutex while a thread spins (SpinUntil) before it
    // sleeps; written under it.
    std::atomic<unsigned> generation{0};
    std::atomic<int> pending{0};
    int serving = 0;  // helpers not yet back in the pool
    std::atomic<bool> stopping{false};

    // A helper's part: the blocks numbered `index` until the workers go.
    void Serve(int index);
  };

  void RunBlocks(int blocks, const std::function<void(int)>& job);

  std::shared_ptr<Crew> crew_;
  unsigned helpers_ = 0;
  std::vector<std::vector<float>> scratch_;
};

}  // namespace fillfront
