#pragma once
// ActionInstant: an action that does its one thing at its first step.
#include "engine/scene/FiniteTimeAction.h"

namespace eng {

class Node;

class ActionInstant : public FiniteTimeAction {
 public:
  void startWithTarget(Node* target) override {
    FiniteTimeAction::startWithTarget(target);
    mDone = false;
  }
  void step(float) override { update(1); }
  void update(float) override {
    if (!mDone) {
      mDone = true;
      execute();
    }
  }
  bool isDone() const override { return mDone; }

 protected:
  virtual void execute() = 0;
  bool mDone = false;
};

}  // namespace eng
