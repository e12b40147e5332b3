#include "engine/scene/ScaleTo.h"

#include <algorithm>
#include <cmath>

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

float ScaleTo::getQuietTime() const {
  if (!mTarget || !(mDuration > 0)) return 0;
  // The sides grow (or shrink) at their scale's rate times their length in points, shared
  // between the two edges by the anchor: what shows is the edge that moves the most (half the
  // growth each for a node swelling from its middle).
  const Size size = mTarget->getContentSize();
  const Vec2 anchor = mTarget->getAnchorPoint();
  const float shareX = std::max(std::fabs(anchor.x), std::fabs(1 - anchor.x));
  const float shareY = std::max(std::fabs(anchor.y), std::fabs(1 - anchor.y));
  const float edge =
      std::max(std::fabs(mDeltaX) * size.width * shareX, std::fabs(mDeltaY) * size.height * shareY) / mDuration;
  return quietUntilAPixel(edge);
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
