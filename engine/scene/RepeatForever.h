#pragma once
// RepeatForever: runs an action again and again until it is stopped.
#include "engine/scene/Action.h"
#include "engine/scene/ActionInterval.h"

namespace eng {

class Node;

class RepeatForever : public Action {
 public:
  bool changesOnlyTheLook() const override { return mInner && mInner->changesOnlyTheLook(); }
  static RepeatForever* create(ActionInterval* action);
  ~RepeatForever() override;
  RepeatForever* clone() const override;
  RepeatForever* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  bool isDone() const override { return false; }
  // Until the inner action changes something, or ends (a new round starts with a change).
  float getQuietTime() const override { return mInner ? mInner->getQuietTime() : 0; }
  ActionInterval* getInnerAction() const { return mInner; }

 private:
  ActionInterval* mInner = nullptr;
};

}  // namespace eng
