#pragma once
// Action: a timed change of a node, run by the action manager every frame; cloned and
// reversed to make new ones.
#include "engine/base/Ref.h"

namespace eng {

class Node;

class Action : public Ref {
 public:
  static constexpr int INVALID_TAG = -1;
  virtual Action* clone() const = 0;
  // A new action that undoes this one; null where there is no reverse (MoveTo).
  virtual Action* reverse() const = 0;
  virtual void startWithTarget(Node* target) { mTarget = target; }
  virtual void stop() { mTarget = nullptr; }
  virtual void step(float dt) = 0;
  // t in [0, 1]: the action's progress.
  virtual void update(float t) {}
  virtual bool isDone() const = 0;
  // Whether stepping it changes nothing but its target's own look (no callbacks, no showing,
  // hiding or removing): such an action on a node nobody can see need not keep the loop
  // awake; it catches up, by the time passed, at the next frame that runs.
  virtual bool changesOnlyTheLook() const { return false; }
  // Seconds for which stepping it would change nothing (a frame of an animation still shown,
  // a pause), so that the loop may sleep through them; 0 when the next step may change
  // something. Time passed meanwhile is caught up at the next step.
  virtual float getQuietTime() const { return 0; }
  Node* getTarget() const { return mTarget; }
  int getTag() const { return mTag; }
  void setTag(int tag) { mTag = tag; }

 protected:
  Node* mTarget = nullptr;
  int mTag = INVALID_TAG;
};

}  // namespace eng
