/*
 * Keeps the time of an action with a fixed length: a start resets it, each step adds to it and
 * hands the resulting progress to update. It also estimates how long a steady change stays below
 * one screen pixel.
 */
#include "engine/scene/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/ActionTiming.h"
#include "engine/scene/Director.h"
#include "engine/scene/DisplayView.h"
#include "engine/scene/Node.h"

namespace eng {

void ActionInterval::initWithDuration(float d) { mDuration = std::max(0.f, d); }

void ActionInterval::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  mElapsed = 0;
  mFirstTick = true;
}

float ActionInterval::quietUntilAPixel(float pointsPerSecond) const {
  if (!mTarget || !(mDuration > 0)) return 0;
  // Screen pixels per point of the parent's coordinates, the larger axis.
  float scale = 1;
  if (const DisplayView* view = Director::getInstance()->getDisplayView())
    scale = std::max(view->getScaleX(), view->getScaleY());
  if (const Node* parent = mTarget->getParent()) {
    const AffineTransform t = parent->getNodeToWorldTransform();
    scale *= float(std::max(std::hypot(t.a, t.b), std::hypot(t.c, t.d)));
  }
  // At 50 points a second and a scale of 2 this is 100 pixels a second, so a pixel takes 0.01 s.
  // With no speed, nothing changes before the action ends.
  const float pixelsPerSecond = std::fabs(pointsPerSecond) * scale;
  const float left = std::max(0.f, mDuration - mElapsed);
  if (!(pixelsPerSecond > 0)) return left;
  return std::min(left, 1 / pixelsPerSecond);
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
