#include "RowWorkers.h"

#include <algorithm>

namespace fillfront {

RowWorkers::RowWorkers(unsigned threads) {
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  scratch_.resize(threads);
  for (unsigned i = 1; i < threads; ++i)
    helpers_.emplace_back([this, i] { HelperLoop(static_cast<int>(i)); });
}

RowWorkers::~RowWorkers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : helpers_) t.join();
}

void RowWorkers::RunBlocks(int blocks, const std::function<void(int)>& job) {
  if (blocks > 1) {
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = &job;
    blocks_ = blocks;
    pending_ = blocks - 1;
    ++generation_;
  }
  if (blocks > 1) wake_.notify_all();
  job(0);
  if (blocks > 1) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
    job_ = nullptr;
  }
}

void RowWorkers::HelperLoop(int index) {
  unsigned seen = 0;
  for (;;) {
    const std::function<void(int)>* job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
      if (index >= blocks_) continue;
      job = job_;
    }
    (*job)(index);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (--pending_ == 0) done_.notify_one();
    }
  }
}

}  // namespace fillfront
