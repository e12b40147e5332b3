/*
 * Runs queued tasks on a fixed number of threads that share one queue. post adds a task and wakes
 * a thread, work takes the oldest task each time round, and the destructor sets mStopping and
 * joins the threads once the queue is drained.
 */
#include "engine/base/WorkerPool.h"

#include <pthread.h>

#include <algorithm>

namespace eng {

WorkerPool* WorkerPool::shared() {
  // hardware_concurrency may return 0 when the number is unknown; the clamp then gives one thread.
  static WorkerPool pool(std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads));
  return &pool;
}

WorkerPool::WorkerPool(unsigned threads) : mCount(std::max(1u, threads)) {}

void WorkerPool::start() {
  std::lock_guard<std::mutex> lock(mMutex);
  if (!mThreads.empty() || mStopping) return;
  for (unsigned i = 0; i < mCount; ++i)
    mThreads.emplace_back([this] {
      pthread_setname_np(pthread_self(), "velmora-worker");
      work();
    });
}

void WorkerPool::post(std::function<void()> task) {
  start();
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mTasks.push_back(std::move(task));
  }
  mWake.notify_one();
}

void WorkerPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> lock(mMutex);
      mWake.wait(lock, [this] { return mStopping || !mTasks.empty(); });
      if (mTasks.empty()) return;  // stopping, and nothing left
      task = std::move(mTasks.front());
      mTasks.pop_front();
    }
    // Run outside the lock, so tasks can overlap and may post others.
    task();
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mStopping = true;
  }
  mWake.notify_all();
  for (auto& t : mThreads) t.join();
}

}  // namespace eng
