/*
 * Declares an interval action that holds one retained inner action and counts its finished rounds.
 */
#pragma once
// Repeat: runs an action a number of times.
#include "engine/scene/ActionInterval.h"
#include "engine/scene/FiniteTimeAction.h"

namespace eng {

class Node;

class Repeat : public ActionInterval {
 public:
  bool changesOnlyTheLook() const override { return mInner && mInner->changesOnlyTheLook(); }
  static Repeat* create(FiniteTimeAction* action, unsigned times);
  ~Repeat() override;
  Repeat* clone() const override;
  Repeat* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 private:
  FiniteTimeAction* mInner = nullptr;
  unsigned mTimes = 1, mDoneTimes = 0;
  // True from the inner action's start to its stop, so update() does not start it twice nor stop()
  // end it twice.
  bool mInnerStarted = false;
};

}  // namespace eng
