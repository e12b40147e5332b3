// The scheduler as the screens lean on it: the screen manager's 0.05 s update at any frame
// rate, callbacks that unschedule themselves or others, per-frame updates by priority, nodes
// outside the scene, and functions queued from other threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Scheduler.h"
#include "engine/scene/Actions.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/EngineProbes.h"

namespace {

using namespace eng;

class SchedulerTest : public testsupport::EngineFixture {
 protected:
  double now() const { return director()->getTotalTime(); }
  Scheduler* sched() const { return director()->getScheduler(); }
  Node* addNode() {
    Node* n = Node::create();
    scene()->addChild(n);
    return n;
  }
};

struct Call {
  double at;  // the time of the frame it ran in
  float dt;
};

TEST_F(SchedulerTest, TheIntervalCallbackHoldsItsRateAtAnyFrameRate) {
  // 10 fps needs two calls in a frame; 144 fps one call every seven frames or so.
  for (float fps : {10.f, 24.f, 30.f, 60.f, 144.f}) {
    SCOPED_TRACE(std::to_string(int(fps)) + " fps");
    const float dt = 1 / fps;
    Node* node = addNode();
    std::vector<Call> calls;
    node->schedule([&](float d) { calls.push_back({now(), d}); }, 0.05f, "update");
    const double started = now();
    step(5, dt);
    const double elapsed = now() - started;

    EXPECT_GE(calls.size(), 99u);
    EXPECT_LE(calls.size(), 100u);
    double sum = 0;
    for (const Call& c : calls) sum += c.dt;
    EXPECT_NEAR(sum, elapsed, 0.05 + 1e-4) << "the times handed over add up to the time that passed";
    for (std::size_t k = 0; k < calls.size(); ++k) {
      const double due = 0.05 * (k + 1);
      ASSERT_GE(calls[k].at - started, due - 1e-4) << "call " << k << " early";
      ASSERT_LT(calls[k].at - started, due + dt + 1e-4) << "call " << k << " late";
    }
    node->removeFromParent();
  }
}

TEST_F(SchedulerTest, ACallbackCanUnscheduleItselfOrAnotherEvenWhileCatchingUp) {
  struct Case {
    const char* name;
    float dt;
  };
  for (Case c : {Case{"one call a frame", 1.f / 60}, Case{"four calls due in a frame", 0.2f}}) {
    SCOPED_TRACE(c.name);
    Node* node = addNode();
    int self = 0, other = 0, victim = 0;
    node->schedule(
        [&, node](float) {
          if (++self == 3) node->unschedule("self");
        },
        0.05f, "self");
    node->schedule(
        [&, node](float) {
          ++other;
          node->unschedule("victim");
        },
        0.05f, "other");
    node->schedule([&](float) { ++victim; }, 0.05f, "victim");
    step(1, c.dt);
    EXPECT_EQ(self, 3);
    EXPECT_FALSE(node->isScheduled("self"));
    EXPECT_GE(other, 15);
    EXPECT_EQ(victim, 0) << "unscheduled before its first turn came, in the same frame";
    EXPECT_FALSE(node->isScheduled("victim"));
    node->removeFromParent();
  }
}

TEST_F(SchedulerTest, SchedulingTheSameKeyAgainReplacesTheCallback) {
  Node* node = addNode();
  int first = 0, second = 0;
  node->schedule([&](float) { ++first; }, 0.05f, "k");
  step(0.2f);
  node->schedule([&](float) { ++second; }, 0.1f, "k");
  const int firstBefore = first;
  step(1);
  EXPECT_EQ(first, firstBefore);
  EXPECT_GE(second, 9);
  EXPECT_LE(second, 10);

  // Also from inside the callback itself.
  int third = 0;
  node->schedule(
      [&, node](float) {
        ++second;
        node->schedule([&](float) { ++third; }, 0.05f, "k");
      },
      0.05f, "k");
  second = 0;
  step(1);
  EXPECT_EQ(second, 1);
  EXPECT_GE(third, 18);
}

TEST_F(SchedulerTest, ScheduleOnceFiresOnceAfterItsDelay) {
  Node* node = addNode();
  std::vector<double> at;
  const double started = now();
  node->scheduleOnce([&](float) { at.push_back(now() - started); }, 0.3f, "once");
  step(1);
  ASSERT_EQ(at.size(), 1u);
  EXPECT_GE(at[0], 0.3 - 1e-4);
  EXPECT_LT(at[0], 0.3 + 1.0 / 60 + 1e-4);
  EXPECT_FALSE(node->isScheduled("once"));
}

// A callback that says it would change nothing for a while (a clock before its minute turns)
// lets the loop sleep that long, and still runs, with the time passed, when the loop wakes.
TEST_F(SchedulerTest, AQuietCallbackLetsTheLoopSleepAndCatchesUpWhenItWakes) {
  Node* node = addNode();
  std::vector<float> calls;
  double quiet = 40;
  node->schedule([&](float dt) { calls.push_back(dt); }, 0.05f, "update");
  node->setScheduleQuietTime("update", [&] { return quiet; });
  director()->renderFrame();
  EXPECT_NEAR(director()->getIdleTime(60), 40, 1e-6);
  EXPECT_NEAR(director()->getIdleTime(30), 30, 1e-6);  // the loop's own bound holds
  // Quiet for less than the interval: the interval is the bound.
  quiet = 0;
  EXPECT_NEAR(director()->getIdleTime(60), 0.05, 1e-6);
  // The loop slept 40 s: one frame runs the callback (a bounded number of times).
  quiet = 40;
  frame(40);
  EXPECT_GE(calls.size(), 1u);
  EXPECT_LE(calls.size(), std::size_t(Scheduler::kMaxCatchUp));
  // Another timer that is due sooner wakes the loop for itself.
  node->scheduleOnce([](float) {}, 2, "soon");
  EXPECT_NEAR(director()->getIdleTime(60), 2, 1e-6);
}

TEST_F(SchedulerTest, PerFrameUpdatesRunByPriorityAfterTheActions) {
  std::vector<std::string> order;
  int a, b, c, d;
  sched()->scheduleUpdate(&a, 5, false, [&](float) { order.push_back("a5"); });
  sched()->scheduleUpdate(&b, -3, false, [&](float) { order.push_back("b-3"); });
  sched()->scheduleUpdate(&c, 5, false, [&](float) { order.push_back("c5"); });
  sched()->scheduleUpdate(&d, 0, false, [&](float) { order.push_back("d0"); });
  frame();
  EXPECT_EQ(order, (std::vector<std::string>{"b-3", "d0", "a5", "c5"}));
  sched()->unscheduleUpdate(&b);
  order.clear();
  frame();
  EXPECT_EQ(order, (std::vector<std::string>{"d0", "a5", "c5"}));
  for (void* t : {static_cast<void*>(&a), static_cast<void*>(&c), static_cast<void*>(&d)}) sched()->unscheduleUpdate(t);

  // An update sees this frame's step of the actions already made.
  Node* node = addNode();
  node->runAction(MoveBy::create(1, Vec2(60, 0)));
  std::vector<float> seen;
  sched()->scheduleUpdate(&a, -10, false, [&](float) { seen.push_back(node->getPositionX()); });
  for (int i = 0; i < 5; ++i) {
    frame();
    ASSERT_EQ(seen.back(), node->getPositionX()) << "frame " << i;
  }
  sched()->unscheduleUpdate(&a);
}

class UpdateCounter : public Node {
 public:
  static UpdateCounter* create() {
    auto* n = new UpdateCounter();
    n->autorelease();
    return n;
  }
  void update(float dt) override { dts.push_back(dt); }
  std::vector<float> dts;
};

TEST_F(SchedulerTest, ANodesUpdateRunsEveryFrameWithTheFrameTime) {
  auto* node = UpdateCounter::create();
  scene()->addChild(node);
  node->scheduleUpdate();
  frame(0.02f);
  frame(0.03f);
  EXPECT_EQ(node->dts, (std::vector<float>{0.02f, 0.03f}));
  node->unscheduleUpdate();
  frame();
  EXPECT_EQ(node->dts.size(), 2u);
}

TEST_F(SchedulerTest, CallbacksOfANodeFollowItInAndOutOfTheScene) {
  RefPtr<Node> node = Node::create();
  int calls = 0;
  node->schedule([&](float) { ++calls; }, 0.05f, "tick");
  step(0.5f);
  EXPECT_EQ(calls, 0) << "waits until the node enters the running scene";

  scene()->addChild(node.get());
  step(0.5f);
  EXPECT_GE(calls, 9);

  scene()->removeChild(node.get(), false);
  int atRemoval = calls;
  step(1);
  EXPECT_EQ(calls, atRemoval) << "paused while out of the scene";
  scene()->addChild(node.get());
  frame();
  EXPECT_LE(calls, atRemoval + 1) << "no burst of the time spent outside";
  step(0.5f);
  EXPECT_GE(calls, atRemoval + 9);

  scene()->removeChild(node.get(), true);
  EXPECT_FALSE(node->isScheduled("tick"));
  atRemoval = calls;
  scene()->addChild(node.get());
  step(0.5f);
  EXPECT_EQ(calls, atRemoval) << "clean-up ends it for good";
}

TEST_F(SchedulerTest, ANodeThatDiesTakesItsCallbacksWithIt) {
  auto log = std::make_shared<testsupport::ProbeLog>();
  int calls = 0;
  {
    auto* node = testsupport::ProbeNode::create(log);
    node->schedule([&](float) { ++calls; }, 0, "every frame");
    node->scheduleUpdate();
  }
  frame();  // released at the end of the frame, never having entered a scene
  ASSERT_TRUE(log->dead);
  step(0.5f);
  EXPECT_EQ(calls, 0);
}

TEST_F(SchedulerTest, FunctionsQueuedFromOtherThreadsRunInOrderOnTheMainThreadAtTheNextFrame) {
  const std::thread::id mainThread = std::this_thread::get_id();
  constexpr int kThreads = 4, kEach = 250;
  std::vector<std::pair<int, int>> ran;  // (thread, sequence); touched on the main thread only
  std::atomic<int> offMain{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i)
        sched()->performFunctionInMainThread([&, t, i] {
          if (std::this_thread::get_id() != mainThread) ++offMain;
          ran.emplace_back(t, i);
        });
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_TRUE(ran.empty()) << "nothing runs before the next frame";
  frame();
  ASSERT_EQ(ran.size(), std::size_t(kThreads * kEach));
  EXPECT_EQ(offMain.load(), 0);
  std::vector<int> next(kThreads, 0);
  for (auto [t, i] : ran) EXPECT_EQ(i, next[t]++) << "thread " << t << " out of order";
}

TEST_F(SchedulerTest, AFunctionQueuedDuringAFrameRunsAtTheNextOne) {
  std::vector<std::string> ran;
  Node* node = addNode();
  // Every frame, twice in all.
  sched()->schedule(
      [&](float) {
        ran.push_back("callback");
        sched()->performFunctionInMainThread([&] {
          ran.push_back("from callback");
          sched()->performFunctionInMainThread([&] { ran.push_back("from function"); });
        });
      },
      node, 0, 1, 0, false, "twice");
  frame();
  EXPECT_EQ(ran, (std::vector<std::string>{"callback"}));
  frame();
  EXPECT_EQ(ran, (std::vector<std::string>{"callback", "from callback", "callback"}));
  frame();
  EXPECT_EQ(ran, (std::vector<std::string>{"callback", "from callback", "callback", "from function", "from callback"}));
}

}  // namespace
