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
  void initWithDuration(float d);
  float mElapsed = 0;
  bool mFirstTick = true;
};

}  // namespace eng
