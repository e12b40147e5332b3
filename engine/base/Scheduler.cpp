/*
 * Runs callbacks every frame or at intervals, all from update, and tells a loop through
 * getIdleTime how long it may sleep. An update runs the queued functions, then the per-frame
 * updates by priority, then the timers. While those two lists are walked, mUpdating sends new
 * entries to the ToAdd lists and turns removals into a flag; the end of update merges and
 * compacts. The mutex covers only the function queue and the wake-up, so everything else must stay
 * on the thread that calls update.
 */
#include "engine/base/Scheduler.h"

#include <algorithm>
#include <cmath>

namespace eng {

void Scheduler::schedule(Callback callback, void* target, float interval, unsigned repeat, float delay, bool paused,
                         const std::string& key) {
  // The same key on the same target replaces the earlier callback.
  unschedule(key, target);
  // Pausing belongs to the target, not the timer: this also holds back its other callbacks, and
  // passing false does not resume a target already paused.
  if (paused) mPaused.insert(target);
  Timer timer;
  timer.target = target;
  timer.key = key;
  timer.callback = std::move(callback);
  timer.interval = std::max(0.f, interval);
  timer.repeat = repeat;
  timer.delay = delay;
  timer.inDelay = delay > 0;
  // Added straight to mTimers, the new timer could already run in the frame that is being worked
  // through.
  if (mUpdating) {
    mTimersToAdd.push_back(std::move(timer));
  } else {
    mTimers.push_back(std::move(timer));
  }
}

// Reaches only timers that already exist, so it must follow schedule; scheduling the same key
// again drops the quiet function with the old timer.
void Scheduler::setQuietTime(const std::string& key, void* target, const std::function<double()>& quiet) {
  for (auto* list : {&mTimers, &mTimersToAdd})
    for (Timer& t : *list)
      if (!t.removed && t.target == target && t.key == key) t.quiet = quiet;
}

void Scheduler::unschedule(const std::string& key, void* target) {
  for (auto* list : {&mTimers, &mTimersToAdd})
    for (Timer& t : *list)
      if (!t.removed && t.target == target && t.key == key) t.removed = true;
  if (!mUpdating) compact();
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
  for (auto* list : {&mTimers, &mTimersToAdd})
    for (const Timer& t : *list)
      if (!t.removed && t.target == target && t.key == key) return true;
  return false;
}

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, Callback callback,
                               std::function<double()> quiet) {
  unscheduleUpdate(target);
  if (paused) mPaused.insert(target);
  Update u;
  u.target = target;
  u.priority = priority;
  u.callback = std::move(callback);
  u.quiet = std::move(quiet);
  if (mUpdating) {
    mUpdatesToAdd.push_back(std::move(u));
  } else {
    // upper_bound places the entry after those of equal priority, so they run in the order they
    // were added: a new 5 among 0, 5, 10 goes just before the 10.
    auto at = std::upper_bound(mUpdates.begin(), mUpdates.end(), priority,
                               [](int p, const Update& e) { return p < e.priority; });
    mUpdates.insert(at, std::move(u));
  }
}

void Scheduler::unscheduleUpdate(void* target) {
  for (auto* list : {&mUpdates, &mUpdatesToAdd})
    for (Update& u : *list)
      if (u.target == target) u.removed = true;
  if (!mUpdating) compact();
}

void Scheduler::unscheduleAllForTarget(void* target) {
  for (auto* list : {&mTimers, &mTimersToAdd})
    for (Timer& t : *list)
      if (t.target == target) t.removed = true;
  // This call also compacts outside an update, which takes out the timers flagged above.
  unscheduleUpdate(target);
  mPaused.erase(target);
}

// Functions queued for the next update are kept; removeAllFunctionsToBePerformed clears those.
void Scheduler::unscheduleAll() {
  for (auto* list : {&mTimers, &mTimersToAdd})
    for (Timer& t : *list) t.removed = true;
  for (auto* list : {&mUpdates, &mUpdatesToAdd})
    for (Update& u : *list) u.removed = true;
  mPaused.clear();
  if (!mUpdating) compact();
}

void Scheduler::pauseTarget(void* target) { mPaused.insert(target); }
void Scheduler::resumeTarget(void* target) { mPaused.erase(target); }
bool Scheduler::isTargetPaused(void* target) const { return mPaused.count(target) != 0; }

void Scheduler::performFunctionInMainThread(std::function<void()> function) {
  std::lock_guard<std::mutex> lock(mFunctionsMutex);
  mFunctions.push_back(std::move(function));
  // Called with the mutex held, so the wake-up must not queue a function or call setWakeUp itself:
  // it would wait for its own lock.
  if (mWakeUp) mWakeUp();
}

void Scheduler::setWakeUp(std::function<void()> wakeUp) {
  std::lock_guard<std::mutex> lock(mFunctionsMutex);
  mWakeUp = std::move(wakeUp);
}

// Functions that a running update has already taken out of the queue still run.
void Scheduler::removeAllFunctionsToBePerformed() {
  std::lock_guard<std::mutex> lock(mFunctionsMutex);
  mFunctions.clear();
}

// Erasing moves later entries down, so this must not run while update walks the lists by index.
void Scheduler::compact() {
  mTimers.erase(std::remove_if(mTimers.begin(), mTimers.end(), [](const Timer& t) { return t.removed; }),
                mTimers.end());
  mUpdates.erase(std::remove_if(mUpdates.begin(), mUpdates.end(), [](const Update& u) { return u.removed; }),
                 mUpdates.end());
}

void Scheduler::update(float dt) {
  // Functions queued from other threads run first, in the order they were queued.
  std::vector<std::function<void()>> functions;
  {
    std::lock_guard<std::mutex> lock(mFunctionsMutex);
    // Taking the whole queue lets the functions run without the lock; one that queues another does
    // not block, and the new one waits for the next update.
    std::swap(functions, mFunctions);
  }
  for (auto& f : functions) f();

  // Set only after the queued functions have run, so what they schedule goes straight into the
  // lists and takes part in this same frame.
  mUpdating = true;
  for (std::size_t i = 0; i < mUpdates.size(); ++i) {
    if (mUpdates[i].removed || mPaused.count(mUpdates[i].target)) continue;
    Callback cb = mUpdates[i].callback;  // the callback may unschedule itself
    cb(dt);
  }

  for (std::size_t i = 0; i < mTimers.size(); ++i) {
    // Skipped before elapsed grows, so a paused timer stands still and later resumes with the time
    // it had left.
    if (mTimers[i].removed || mPaused.count(mTimers[i].target)) continue;
    Timer& t = mTimers[i];
    t.elapsed += dt;
    if (t.inDelay) {
      if (t.elapsed < t.delay) continue;
      // Time past the delay counts towards the first interval: a delay of 0.5 reached at 0.75
      // leaves 0.25.
      t.elapsed -= t.delay;
      t.inDelay = false;
      Callback cb = t.callback;
      ++t.timesExecuted;
      // The call after the delay counts too. With repeat 2, the third call brings timesExecuted to
      // 3 and is the last.
      bool last = t.repeat != REPEAT_FOREVER && t.timesExecuted > t.repeat;
      if (last) t.removed = true;
      cb(t.delay);
      if (last || mTimers[i].removed) continue;
    }
    if (mTimers[i].interval <= 0) {
      Callback cb = mTimers[i].callback;
      ++mTimers[i].timesExecuted;
      if (mTimers[i].repeat != REPEAT_FOREVER && mTimers[i].timesExecuted > mTimers[i].repeat)
        mTimers[i].removed = true;
      mTimers[i].elapsed = 0;
      cb(dt);
      continue;
    }
    // Fire once per interval that has passed, so the rate holds whatever the frame rate.
    int fired = 0;
    while (!mTimers[i].removed && mTimers[i].elapsed >= mTimers[i].interval && fired < kMaxCatchUp) {
      Timer& tt = mTimers[i];
      tt.elapsed -= tt.interval;
      ++tt.timesExecuted;
      // Flagged before the call, so isScheduled is already false inside the last callback, which
      // may schedule the same key anew.
      if (tt.repeat != REPEAT_FOREVER && tt.timesExecuted > tt.repeat) tt.removed = true;
      Callback cb = tt.callback;
      float interval = tt.interval;
      ++fired;
      cb(interval);
    }
    // After a long stall the missed calls are dropped but the phase is kept: interval 0.25 with
    // 1.625 elapsed fires five times, leaves 0.375, and goes on from 0.125.
    if (!mTimers[i].removed && mTimers[i].elapsed >= mTimers[i].interval)
      mTimers[i].elapsed = std::fmod(mTimers[i].elapsed, mTimers[i].interval);
  }
  mUpdating = false;

  for (Timer& t : mTimersToAdd)
    if (!t.removed) mTimers.push_back(std::move(t));
  mTimersToAdd.clear();
  for (Update& u : mUpdatesToAdd) {
    if (u.removed) continue;
    // Timers can simply be appended above, but updates must keep mUpdates sorted, which this
    // search relies on.
    auto at = std::upper_bound(mUpdates.begin(), mUpdates.end(), u.priority,
                               [](int p, const Update& e) { return p < e.priority; });
    mUpdates.insert(at, std::move(u));
  }
  mUpdatesToAdd.clear();
  compact();
}

// Paused entries do not count, since update would skip them as well.
double Scheduler::getIdleTime(double cap) const {
  {
    std::lock_guard<std::mutex> lock(mFunctionsMutex);
    if (!mFunctions.empty()) return 0;
  }
  if (!mTimersToAdd.empty() || !mUpdatesToAdd.empty()) return 0;
  double idle = cap;
  for (const Update& u : mUpdates) {
    if (u.removed || mPaused.count(u.target)) continue;
    if (!u.quiet) return 0;
    idle = std::min(idle, std::max(0.0, u.quiet()));
    if (idle <= 0) return 0;
  }
  for (const Timer& t : mTimers) {
    if (t.removed || mPaused.count(t.target)) continue;
    double due = std::max(0.0, double(t.inDelay ? t.delay : t.interval) - t.elapsed);
    // A quiet time can only lengthen the wait: 0.25 seconds to the next call with 20 quiet seconds
    // gives 20.
    if (t.quiet) due = std::max(due, t.quiet());
    idle = std::min(idle, due);
  }
  return idle;
}

}  // namespace eng
