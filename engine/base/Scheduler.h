#pragma once
// Scheduler: per-target callbacks at an interval, per-frame updates by priority, and a
// thread-safe queue of functions run on the main thread at the start of the next frame.
#include <climits>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace eng {

class Scheduler {
 public:
  using Callback = std::function<void(float)>;
  static constexpr unsigned REPEAT_FOREVER = UINT_MAX;
  // Catch-up bound: an interval callback fires at most this many times in one frame.
  static constexpr int kMaxCatchUp = 5;

  // Calls callback every interval seconds (0 = every frame), repeat + 1 times in all, after delay.
  void schedule(Callback callback, void* target, float interval, unsigned repeat, float delay, bool paused,
                const std::string& key);
  void schedule(Callback callback, void* target, float interval, bool paused, const std::string& key) {
    schedule(std::move(callback), target, interval, REPEAT_FOREVER, 0, paused, key);
  }
  // Tells the loop how long a scheduled callback may be left out: quiet returns the seconds
  // during which calling it would change nothing (the screen's clock before its minute
  // turns); the loop may sleep through them, and the callback catches up when it next runs.
  void setQuietTime(const std::string& key, void* target, const std::function<double()>& quiet);
  void unschedule(const std::string& key, void* target);
  bool isScheduled(const std::string& key, void* target) const;

  // A per-frame update; a lower priority runs first. quiet, when given, says for how many
  // seconds the update would change nothing (0: it has work this frame); one without it
  // always has work (the loop does not sleep through it).
  void scheduleUpdate(void* target, int priority, bool paused, Callback callback, std::function<double()> quiet = {});
  void unscheduleUpdate(void* target);

  void unscheduleAllForTarget(void* target);
  void unscheduleAll();
  void pauseTarget(void* target);
  void resumeTarget(void* target);
  bool isTargetPaused(void* target) const;

  // From any thread: runs function on the main thread at the start of the next update.
  void performFunctionInMainThread(std::function<void()> function);
  void removeAllFunctionsToBePerformed();
  // Called (from the queueing thread) after a function was queued: wakes a sleeping loop.
  void setWakeUp(std::function<void()> wakeUp);

  void update(float dt);
  // Seconds until something is due (queued functions, a busy update, a timer), at most cap.
  double getIdleTime(double cap) const;

 private:
  struct Timer {
    void* target = nullptr;
    std::string key;
    Callback callback;
    std::function<double()> quiet;
    float interval = 0;
    unsigned repeat = 0;
    float delay = 0;
    float elapsed = 0;
    bool inDelay = false;
    unsigned timesExecuted = 0;
    bool removed = false;
  };
  struct Update {
    void* target = nullptr;
    int priority = 0;
    Callback callback;
    std::function<double()> quiet;
    bool removed = false;
  };
  void compact();

  std::vector<Timer> mTimers;
  std::vector<Update> mUpdates;
  std::set<void*> mPaused;
  bool mUpdating = false;
  std::vector<Timer> mTimersToAdd;
  std::vector<Update> mUpdatesToAdd;

  mutable std::mutex mFunctionsMutex;
  std::vector<std::function<void()>> mFunctions;
  std::function<void()> mWakeUp;
};

}  // namespace eng
