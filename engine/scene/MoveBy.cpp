/*
 * Sets a node's position from the elapsed fraction t of the action. MoveTo reuses all of MoveBy's
 * stepping and only works out the offset at its start.
 */
#include "engine/scene/MoveBy.h"

#include <cmath>

#include "engine/scene/ActionTiming.h"
#include "engine/scene/Node.h"

namespace eng {

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
  auto* a = new MoveBy();
  a->initWithDuration(duration);
  a->mDelta = delta;
  return autoreleased(a);
}

MoveBy* MoveBy::clone() const { return create(mDuration, mDelta); }

MoveBy* MoveBy::reverse() const { return create(mDuration, Vec2(-mDelta.x, -mDelta.y)); }

void MoveBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  mStart = mPrevious = target->getPosition();
}

float MoveBy::getQuietTime() const {
  // The speed is passed on in units per second: (30, 40) over 2 s gives 50 / 2 = 25. A zero
  // duration would divide by zero.
  return mDuration > 0 ? quietUntilAPixel(std::hypot(mDelta.x, mDelta.y) / mDuration) : 0;
}

void MoveBy::update(float t) {
  if (!mTarget) return;
  // Moves stack: a change made to the position by someone else meanwhile is kept.
  Vec2 current = mTarget->getPosition();
  Vec2 diff = current - mPrevious;
  // If something else shifted the node by 5 since the last step, the start shifts by 5 too.
  mStart = mStart + diff;
  Vec2 next = mStart + mDelta * t;
  mTarget->setPosition(next);
  mPrevious = next;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
  auto* a = new MoveTo();
  a->initWithDuration(duration);
  a->mEnd = position;
  return autoreleased(a);
}

MoveTo* MoveTo::clone() const { return create(mDuration, mEnd); }

void MoveTo::startWithTarget(Node* target) {
  MoveBy::startWithTarget(target);
  // Replaces any offset from an earlier run.
  mDelta = mEnd - target->getPosition();
}

}  // namespace eng
