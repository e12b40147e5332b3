#include "engine/scene/RepeatForever.h"

#include "engine/scene/ActionTiming.h"

namespace eng {

RepeatForever* RepeatForever::create(ActionInterval* action) {
  auto* r = new RepeatForever();
  action->retain();
  r->mInner = action;
  return autoreleased(r);
}

RepeatForever::~RepeatForever() { mInner->release(); }

RepeatForever* RepeatForever::clone() const { return create(static_cast<ActionInterval*>(mInner->clone())); }

RepeatForever* RepeatForever::reverse() const {
  auto* r = static_cast<ActionInterval*>(mInner->reverse());
  return r ? create(r) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  mInner->startWithTarget(target);
}

void RepeatForever::stop() {
  mInner->stop();
  Action::stop();
}

void RepeatForever::step(float dt) {
  mInner->step(dt);
  // Carry the time past the end into the next rounds, so the period does not drift, also
  // after a step longer than a round (a loop that slept).
  for (int rounds = 0; mInner->isDone() && mTarget && rounds < 1000; ++rounds) {
    float overshoot = mInner->getElapsed() - mInner->getDuration();
    mInner->startWithTarget(mTarget);
    mInner->step(0.f);
    if (!(overshoot > 0) || !(mInner->getDuration() > 0)) break;
    mInner->step(overshoot);
  }
}

}  // namespace eng
