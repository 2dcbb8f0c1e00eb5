#include "RowWorkers.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace fillfront {

namespace {

// A helper thread between workers: parked until some workers take it.
struct Parked {
  std::mutex mutex;
  std::condition_variable wake;
  std::function<void()> task;    // set by the workers that take it
  std::function<void()> parked;  // run once the thread is parked again
};

// The helper threads of the whole program.  Never destroyed: a thread that
// still serves workers when the program ends (a fill that runs on while
// the window closes) would otherwise block the end on joining it.
class HelperPool {
 public:
  static HelperPool& Get() {
    static HelperPool* pool = new HelperPool;
    return *pool;
  }

  // Runs `task` on a parked thread, or on a new one when none is parked,
  // then `parked` when the thread is back among the parked ones.
  void Start(std::function<void()> task, std::function<void()> parked) {
    Parked* helper = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!idle_.empty()) {
        helper = idle_.back();
        idle_.pop_back();
      }
    }
    if (helper == nullptr) {
      helper = new Parked;  // lives as long as its thread: the program
      std::thread([this, helper] { Loop(*helper); }).detach();
    }
    {
      std::lock_guard<std::mutex> lock(helper->mutex);
      helper->task = std::move(task);
      helper->parked = std::move(parked);
    }
    helper->wake.notify_one();
  }

 private:
  void Loop(Parked& helper) {
    for (;;) {
      std::function<void()> task, parked;
      {
        std::unique_lock<std::mutex> lock(helper.mutex);
        helper.wake.wait(lock, [&] { return static_cast<bool>(helper.task); });
        task = std::move(helper.task);
        parked = std::move(helper.parked);
        helper.task = nullptr;
        helper.parked = nullptr;
      }
      task();
      {
        std::lock_guard<std::mutex> lock(mutex_);
        idle_.push_back(&helper);
      }
      parked();
    }
  }

  std::mutex mutex_;
  std::vector<Parked*> idle_;
};

// Waits up to a few tens of microseconds for `ready` without sleeping: the
// passes of a fill follow each other closely, and waking a sleeping thread
// costs about as much as a short pass.  True when it got ready.
template <typename Ready>
bool SpinUntil(Ready ready) {
  constexpr auto kSpin = std::chrono::microseconds(50);
  const auto end = std::chrono::steady_clock::now() + kSpin;
  for (int i = 0;; ++i) {
    if (ready()) return true;
    if (i % 64 == 63 && std::chrono::steady_clock::now() >= end) return false;
  }
}

}  // namespace

RowWorkers::RowWorkers(unsigned threads) : crew_(std::make_shared<Crew>()) {
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  scratch_.resize(threads);
  helpers_ = threads - 1;
  crew_->serving = static_cast<int>(helpers_);
  for (unsigned i = 1; i < threads; ++i)
    HelperPool::Get().Start([crew = crew_, i] { crew->Serve(static_cast<int>(i)); },
                            [crew = crew_] {
                              std::lock_guard<std::mutex> lock(crew->mutex);
                              --crew->serving;
                              crew->done.notify_all();
                            });
}

RowWorkers::~RowWorkers() {
  {
    std::lock_guard<std::mutex> lock(crew_->mutex);
    crew_->stopping = true;
  }
  crew_->wake.notify_all();
  // The helpers are back in the pool before the workers are gone: workers
  // made next take the same threads.
  std::unique_lock<std::mutex> lock(crew_->mutex);
  crew_->done.wait(lock, [this] { return crew_->serving == 0; });
}

void RowWorkers::RunBlocks(int blocks, const std::function<void(int)>& job) {
  Crew& crew = *crew_;
  if (blocks > 1) {
    std::lock_guard<std::mutex> lock(crew.mutex);
    crew.job = &job;
    crew.blocks = blocks;
    crew.pending = blocks - 1;
    ++crew.generation;
  }
  if (blocks > 1) crew.wake.notify_all();
  job(0);
  if (blocks > 1) {
    SpinUntil([&crew] { return crew.pending.load(std::memory_order_acquire) == 0; });
    std::unique_lock<std::mutex> lock(crew.mutex);
    crew.done.wait(lock, [&crew] { return crew.pending == 0; });
    crew.job = nullptr;
  }
}

void RowWorkers::Crew::Serve(int index) {
  unsigned seen = 0;
  for (;;) {
    const std::function<void(int)>* task;
    SpinUntil([&] { return generation.load(std::memory_order_acquire) != seen || stopping.load(); });
    {
      std::unique_lock<std::mutex> lock(mutex);
      wake.wait(lock, [&] { return stopping || generation != seen; });
      if (stopping) return;
      seen = generation;
      if (index >= blocks) continue;
      task = job;
    }
    (*task)(index);
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (--pending == 0) done.notify_all();
    }
  }
}

}  // namespace fillfront
