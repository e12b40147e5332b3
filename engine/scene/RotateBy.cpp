/*
 * Turns a node by adding a share of a fixed angle to the rotation read at the start, so errors do
 * not build up from step to step.
 */
#include "engine/scene/RotateBy.h"

#include "engine/scene/ActionTiming.h"
#include "engine/scene/Node.h"

namespace eng {

RotateBy* RotateBy::create(float duration, float degrees) {
  auto* a = new RotateBy();
  a->initWithDuration(duration);
  a->mDelta = degrees;
  return autoreleased(a);
}

RotateBy* RotateBy::clone() const { return create(mDuration, mDelta); }

RotateBy* RotateBy::reverse() const { return create(mDuration, -mDelta); }

void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  mStart = target->getRotation();
}

void RotateBy::update(float t) {
  // From 30 degrees with a delta of 90, t = 0.5 sets 75.
  if (mTarget) mTarget->setRotation(mStart + mDelta * t);
}

}  // namespace eng
