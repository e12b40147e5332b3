/*
 * Plays one retained inner action several times inside a single interval. Each update turns the
 * overall progress into seconds, closes the rounds that have ended, then passes the current round
 * its own share of the time.
 */
#include "engine/scene/Repeat.h"

#include "engine/scene/ActionTiming.h"

namespace eng {

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
  auto* r = new Repeat();
  action->retain();
  r->mInner = action;
  r->mTimes = std::max(1u, times);
  r->initWithDuration(action->getDuration() * r->mTimes);
  return autoreleased(r);
}

Repeat::~Repeat() { mInner->release(); }

Repeat* Repeat::clone() const { return create(static_cast<FiniteTimeAction*>(mInner->clone()), mTimes); }

Repeat* Repeat::reverse() const { return create(static_cast<FiniteTimeAction*>(mInner->reverse()), mTimes); }

void Repeat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  mDoneTimes = 0;
  mInner->startWithTarget(target);
  mInnerStarted = true;
}

void Repeat::stop() {
  if (mInnerStarted) mInner->stop();
  mInnerStarted = false;
  ActionInterval::stop();
}

void Repeat::update(float t) {
  float d = mInner->getDuration();
  float now = t * mDuration;
  while (mTarget && mDoneTimes < mTimes) {
    float end = d * (mDoneTimes + 1);
    // With a 2 second action run 3 times, t = 0.75 gives now = 4.5: the rounds ending at 2 and 4
    // are closed, and the third gets (4.5 - 4) / 2 = 0.25. At t = 1 this branch is never taken, so
    // rounding cannot leave the last round open.
    if (now < end - kActionTimeEpsilon && t < 1) {
      if (!mInnerStarted) {
        mInner->startWithTarget(mTarget);
        mInnerStarted = true;
      }
      mInner->update(d > 0 ? (now - d * mDoneTimes) / d : 1);
      return;
    }
    if (!mInnerStarted) mInner->startWithTarget(mTarget);
    mInner->update(1);
    mInner->stop();
    mInnerStarted = false;
    ++mDoneTimes;
  }
}

}  // namespace eng
