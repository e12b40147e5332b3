#include "engine/scene/ScaleTo.h"

#include "engine/scene/ActionTiming.h"
#include "engine/scene/Node.h"

namespace eng {

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
  auto* a = new ScaleTo();
  a->initWithDuration(duration);
  a->mEndX = sx;
  a->mEndY = sy;
  return autoreleased(a);
}

ScaleTo* ScaleTo::clone() const { return create(mDuration, mEndX, mEndY); }

void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  mStartX = target->getScaleX();
  mStartY = target->getScaleY();
  mDeltaX = mEndX - mStartX;
  mDeltaY = mEndY - mStartY;
}

void ScaleTo::update(float t) {
  if (!mTarget) return;
  mTarget->setScaleX(mStartX + mDeltaX * t);
  mTarget->setScaleY(mStartY + mDeltaY * t);
}

ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
  auto* a = new ScaleBy();
  a->initWithDuration(duration);
  a->mEndX = sx;
  a->mEndY = sy;
  return autoreleased(a);
}

ScaleBy* ScaleBy::clone() const { return create(mDuration, mEndX, mEndY); }

ScaleBy* ScaleBy::reverse() const { return create(mDuration, 1 / mEndX, 1 / mEndY); }

void ScaleBy::startWithTarget(Node* target) {
  // The scale-to start would fix an absolute end; a scale-by only needs the interval's start.
  ActionInterval::startWithTarget(target);  // NOLINT(bugprone-parent-virtual-call)
  mStartX = target->getScaleX();
  mStartY = target->getScaleY();
  mDeltaX = mStartX * mEndX - mStartX;
  mDeltaY = mStartY * mEndY - mStartY;
}

}  // namespace eng
