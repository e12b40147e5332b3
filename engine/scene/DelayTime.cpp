/*
 * Makes an interval action that only lets time pass; each start sets mProgress back to -1, so the
 * quiet time is 0 until the first update.
 */
#include "engine/scene/DelayTime.h"

#include "engine/scene/ActionTiming.h"

namespace eng {

DelayTime* DelayTime::create(float duration) {
  auto* a = new DelayTime();
  a->initWithDuration(duration);
  return autoreleased(a);
}

DelayTime* DelayTime::clone() const { return create(mDuration); }

DelayTime* DelayTime::reverse() const { return create(mDuration); }

void DelayTime::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  mProgress = -1;
}

}  // namespace eng
