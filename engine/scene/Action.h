#pragma once
// Actions: timed changes of a node, run by the action manager every frame. A fade reads the
// node's own opacity when it starts and sets opacity through the node's setter at each step.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace eng {

class Node;
class SpriteFrame;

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
  Node* getTarget() const { return mTarget; }
  int getTag() const { return mTag; }
  void setTag(int tag) { mTag = tag; }

 protected:
  Node* mTarget = nullptr;
  int mTag = INVALID_TAG;
};

class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return mDuration; }

 protected:
  float mDuration = 0;
};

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

class MoveBy : public ActionInterval {
 public:
  bool changesOnlyTheLook() const override { return true; }
  static MoveBy* create(float duration, const Vec2& delta);
  MoveBy* clone() const override;
  MoveBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  Vec2 mDelta, mStart, mPrevious;
};

class MoveTo : public MoveBy {
 public:
  static MoveTo* create(float duration, const Vec2& position);
  MoveTo* clone() const override;
  MoveTo* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;

 private:
  Vec2 mEnd;
};

class FadeTo : public ActionInterval {
 public:
  bool changesOnlyTheLook() const override { return true; }
  static FadeTo* create(float duration, uint8_t opacity);
  FadeTo* clone() const override;
  FadeTo* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  uint8_t mTo = 255, mFrom = 255;
};

class FadeIn : public FadeTo {
 public:
  static FadeIn* create(float duration);
  FadeIn* clone() const override;
  FadeTo* reverse() const override;
};

class FadeOut : public FadeTo {
 public:
  static FadeOut* create(float duration);
  FadeOut* clone() const override;
  FadeTo* reverse() const override;
};

class ScaleTo : public ActionInterval {
 public:
  bool changesOnlyTheLook() const override { return true; }
  static ScaleTo* create(float duration, float sx, float sy);
  static ScaleTo* create(float duration, float s) { return create(duration, s, s); }
  ScaleTo* clone() const override;
  ScaleTo* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  float mStartX = 1, mStartY = 1, mEndX = 1, mEndY = 1, mDeltaX = 0, mDeltaY = 0;
};

class ScaleBy : public ScaleTo {
 public:
  static ScaleBy* create(float duration, float sx, float sy);
  static ScaleBy* create(float duration, float s) { return create(duration, s, s); }
  ScaleBy* clone() const override;
  ScaleBy* reverse() const override;
  void startWithTarget(Node* target) override;
};

class RotateBy : public ActionInterval {
 public:
  bool changesOnlyTheLook() const override { return true; }
  static RotateBy* create(float duration, float degrees);
  RotateBy* clone() const override;
  RotateBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  float mDelta = 0, mStart = 0;
};

class DelayTime : public ActionInterval {
 public:
  bool changesOnlyTheLook() const override { return true; }
  static DelayTime* create(float duration);
  DelayTime* clone() const override;
  DelayTime* reverse() const override;
};

// Runs its actions one after another; the time of each step is split across them exactly.
class Sequence : public ActionInterval {
 public:
  bool changesOnlyTheLook() const override;
  static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
  template <class... A>
  static Sequence* create(A*... actions) {
    return create(std::vector<FiniteTimeAction*>{actions...});
  }
  ~Sequence() override;
  Sequence* clone() const override;
  Sequence* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 private:
  std::vector<FiniteTimeAction*> mActions;  // retained
  std::vector<float> mEnds;
  std::size_t mCurrent = 0;
  bool mCurrentStarted = false;
};

// Runs its actions at the same time.
class Spawn : public ActionInterval {
 public:
  bool changesOnlyTheLook() const override;
  static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
  ~Spawn() override;
  Spawn* clone() const override;
  Spawn* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 private:
  std::vector<FiniteTimeAction*> mActions;
  std::vector<bool> mFinished;
};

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
  bool mInnerStarted = false;
};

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
  ActionInterval* getInnerAction() const { return mInner; }

 private:
  ActionInterval* mInner = nullptr;
};

class CallFunc : public ActionInstant {
 public:
  static CallFunc* create(std::function<void()> function);
  CallFunc* clone() const override;
  CallFunc* reverse() const override { return clone(); }

 protected:
  void execute() override {
    if (mFunction) mFunction();
  }

 private:
  std::function<void()> mFunction;
};

class Show : public ActionInstant {
 public:
  static Show* create();
  Show* clone() const override { return create(); }
  ActionInstant* reverse() const override;

 protected:
  void execute() override;
};

class Hide : public ActionInstant {
 public:
  static Hide* create();
  Hide* clone() const override { return create(); }
  ActionInstant* reverse() const override;

 protected:
  void execute() override;
};

class RemoveSelf : public ActionInstant {
 public:
  static RemoveSelf* create();
  RemoveSelf* clone() const override { return create(); }
  RemoveSelf* reverse() const override { return create(); }

 protected:
  void execute() override;
};

// Frames of a sprite animation, shown one after another.
class Animation : public Ref {
 public:
  static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                           unsigned loops = 1);
  ~Animation() override;
  const std::vector<SpriteFrame*>& getFrames() const { return mFrames; }
  float getDelayPerUnit() const { return mDelayPerUnit; }
  unsigned getLoops() const { return mLoops; }
  float getDuration() const { return mDelayPerUnit * mFrames.size() * mLoops; }
  void setRestoreOriginalFrame(bool restore) { mRestoreOriginalFrame = restore; }
  bool getRestoreOriginalFrame() const { return mRestoreOriginalFrame; }

 private:
  std::vector<SpriteFrame*> mFrames;
  float mDelayPerUnit = 0;
  unsigned mLoops = 1;
  bool mRestoreOriginalFrame = false;
};

// Plays an animation on a sprite target.
class Animate : public ActionInterval {
 public:
  bool changesOnlyTheLook() const override { return true; }
  static Animate* create(Animation* animation);
  ~Animate() override;
  Animate* clone() const override;
  Animate* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  Animation* getAnimation() const { return mAnimation; }

 private:
  Animation* mAnimation = nullptr;
  SpriteFrame* mOriginalFrame = nullptr;
  int mLastIndex = -1;
};

}  // namespace eng
