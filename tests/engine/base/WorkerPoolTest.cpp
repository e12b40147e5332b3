// The worker pool runs every task posted, on as many threads as it has, also tasks posted by
// a task; and going away it first runs what is still queued (a picture being decoded ahead
// must reach whoever waits for it).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "engine/base/WorkerPool.h"
#include "tests/support/WaitFor.h"

namespace {

using eng::WorkerPool;

TEST(WorkerPoolTest, RunsEveryTaskOnItsThreadsAndWhatIsQueuedBeforeItGoes) {
  std::atomic<int> ran{0};
  std::mutex mutex;
  std::set<std::thread::id> threads;
  {
    WorkerPool pool(3);
    EXPECT_EQ(pool.threadCount(), 3u);
    for (int i = 0; i < 200; ++i) {
      pool.post([&] {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::lock_guard<std::mutex> lock(mutex);
        threads.insert(std::this_thread::get_id());
        ++ran;
      });
    }
    pool.post([&] { pool.post([&] { ++ran; }); });  // a task that posts another
    // Most of the tasks are still queued as the pool goes.
  }
  EXPECT_EQ(ran.load(), 201);
  EXPECT_LE(threads.size(), 3u);
  EXPECT_FALSE(threads.count(std::this_thread::get_id()));
}

TEST(WorkerPoolTest, HasAtLeastOneThread) {
  WorkerPool pool(0);
  EXPECT_EQ(pool.threadCount(), 1u);
  std::atomic<bool> ran{false};
  pool.post([&] { ran = true; });
  // Bounded: a pool that never runs the task fails here rather than at the suite's time-out.
  EXPECT_TRUE(testsupport::waitFor([&] { return ran.load(); }, 10)) << "the one thread never ran the task";
}

}  // namespace
