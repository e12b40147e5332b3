#include "engine/scene/ActionInterval.h"

#include "engine/scene/ActionTiming.h"

namespace eng {

void ActionInterval::initWithDuration(float d) { mDuration = std::max(0.f, d); }

void ActionInterval::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  mElapsed = 0;
  mFirstTick = true;
}

void ActionInterval::step(float dt) {
  // The first step shows the start state; time counts from there.
  if (mFirstTick) {
    mFirstTick = false;
    mElapsed = 0;
  } else {
    mElapsed += dt;
  }
  if (mElapsed >= mDuration - kActionTimeEpsilon) mElapsed = std::max(mElapsed, mDuration);
  update(actionProgress(mElapsed, mDuration));
}

}  // namespace eng
