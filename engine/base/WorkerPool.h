#pragma once
// WorkerPool: threads that run queued tasks (pictures decoded ahead of a screen), started once
// and asleep while there is nothing to do. The program starts them first thing: a thread can
// only be started while no library is being opened (the loader's lock), and the engine opens
// pango on a thread of its own at the start, which held up the lock's first decodes.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {

class WorkerPool {
 public:
  // One thread for each processor, at most kMaxThreads.
  static WorkerPool* shared();
  static constexpr unsigned kMaxThreads = 16;
  // Starts the threads now, if they are not running yet; post starts them too.
  void start();
  // Runs task on one of the threads, after the tasks posted before it have started.
  void post(std::function<void()> task);
  unsigned threadCount() const { return mCount; }
  // A pool of its own, of that many threads (at least one), started by start or post.
  explicit WorkerPool(unsigned threads);
  // Runs what is queued to its end, then stops the threads.
  ~WorkerPool();

 private:
  void work();
  std::mutex mMutex;
  std::condition_variable mWake;
  std::deque<std::function<void()>> mTasks;
  std::vector<std::thread> mThreads;
  unsigned mCount = 1;
  bool mStopping = false;
};

}  // namespace eng
