#pragma once
// ActionInterval: an action that runs over its duration, its progress from 0 to 1.
#include "engine/scene/FiniteTimeAction.h"

namespace eng {

class Node;

class ActionInterval : public FiniteTimeAction {
 public:
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override { return mElapsed >= mDuration; }
  float getElapsed() const { return mElapsed; }

 protected:
  // For a steady change of the target's look: how long until it has moved a whole screen
  // pixel, at `pointsPerSecond` in its parent's coordinates (a move, the growth of a side),
  // or until the action ends (in a sequence, the sequence bounds it by the action's own end).
  // In between, frames would show the same picture shifted by a fraction of a pixel: the loop
  // may sleep through them. (Its start shows the target as it is.)
  float quietUntilAPixel(float pointsPerSecond) const;
  void initWithDuration(float d);
  float mElapsed = 0;
  bool mFirstTick = true;
};

}  // namespace eng
