/*
 * Animates nodes by turning elapsed seconds into a progress from 0 to 1 and applying it to a
 * target. A run begins with startWithTarget, which records the state to start from; step then adds
 * up time and calls update, which sets position, opacity, scale, rotation or sprite frame, and
 * stop clears the target. Sequence, Spawn and Repeat split their own progress among retained
 * children through update, while RepeatForever has no end to measure against and passes the
 * seconds on through step. Children hold the state of their run, so containers clone them rather
 * than share them.
 */
#include "engine/scene/Action.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace eng {
namespace {
// Frame times add up in float; a step that lands within this of the end counts as the end.
constexpr float kTimeEpsilon = 1e-5f;

// Used by the create functions: the caller need not release the result, but must retain it to keep
// it, as the containers below do with their children.
template <class T>
T* autoreleased(T* object) {
  object->autorelease();
  return object;
}

// Elapsed time as a share of the duration: 0.5 s of 2 s gives 0.25. A duration of zero counts as
// finished at once, which also avoids a division by zero.
float progress(float elapsed, float duration) {
  if (duration <= 0) return 1;
  float t = elapsed / duration;
  if (elapsed >= duration - kTimeEpsilon) t = 1;
  return std::clamp(t, 0.f, 1.f);
}
}  // namespace

// ---- ActionInterval
void ActionInterval::initWithDuration(float d) { mDuration = std::max(0.f, d); }

void ActionInterval::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  mElapsed = 0;
  // Set again at each start, so that the next step ignores its dt, which covers time from before
  // the start.
  mFirstTick = true;
}

void ActionInterval::step(float dt) {
  // The first step shows the start state; time counts from there.
  if (mFirstTick) {
    mFirstTick = false;
    mElapsed = 0;
  } else {
    mElapsed += dt;
  }
  // A time within the tolerance is raised to the full duration, so that isDone agrees with a
  // progress of 1. A time beyond the end is kept as it is, because RepeatForever reads the
  // overshoot from it.
  if (mElapsed >= mDuration - kTimeEpsilon) mElapsed = std::max(mElapsed, mDuration);
  update(progress(mElapsed, mDuration));
}

// ---- MoveBy / MoveTo
MoveBy* MoveBy::create(float duration, const Vec2& delta) {
  auto* a = new MoveBy();
  a->initWithDuration(duration);
  a->mDelta = delta;
  return autoreleased(a);
}
// Copies the parameters but not the progress, so the clone begins a run of its own.
MoveBy* MoveBy::clone() const { return create(mDuration, mDelta); }
MoveBy* MoveBy::reverse() const { return create(mDuration, Vec2(-mDelta.x, -mDelta.y)); }
void MoveBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  mStart = mPrevious = target->getPosition();
}
void MoveBy::update(float t) {
  if (!mTarget) return;
  // Moves stack: a change made to the position by someone else meanwhile is kept.
  Vec2 current = mTarget->getPosition();
  // Whatever moved the node since the last update shifts the start as well. With a delta of 100
  // the node is put at 50 for t = 0.5; if something else moves it to 60, the start becomes 10, and
  // t = 0.6 gives 70 instead of 60. Two moves on one node add up this way.
  Vec2 diff = current - mPrevious;
  mStart = mStart + diff;
  Vec2 next = mStart + mDelta * t;
  mTarget->setPosition(next);
  mPrevious = next;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
  auto* a = new MoveTo();
  a->initWithDuration(duration);
  a->mEnd = position;
  return autoreleased(a);
}
MoveTo* MoveTo::clone() const { return create(mDuration, mEnd); }
void MoveTo::startWithTarget(Node* target) {
  MoveBy::startWithTarget(target);
  // The absolute end becomes a delta from where the node stands now, worked out anew at each
  // start: from 30 to an end of 100 it is 70.
  mDelta = mEnd - target->getPosition();
}

// ---- Fades
FadeTo* FadeTo::create(float duration, uint8_t opacity) {
  auto* a = new FadeTo();
  a->initWithDuration(duration);
  a->mTo = opacity;
  return autoreleased(a);
}
FadeTo* FadeTo::clone() const { return create(mDuration, mTo); }
// mFrom is recorded when the fade starts, so the way back leads to the opacity its latest run
// began with.
FadeTo* FadeTo::reverse() const { return create(mDuration, mFrom); }
void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  mFrom = target->getOpacity();
}
void FadeTo::update(float t) {
  if (!mTarget) return;
  float value = mFrom + (float(mTo) - float(mFrom)) * t;
  // Adding 0.5 before the cast rounds to the nearest value: halfway from 0 to 255 is 127.5, stored
  // as 128. The clamp keeps the result within what a uint8_t can hold.
  mTarget->setOpacity(uint8_t(std::clamp(value + 0.5f, 0.f, 255.f)));
}

FadeIn* FadeIn::create(float duration) {
  auto* a = new FadeIn();
  a->initWithDuration(duration);
  a->mTo = 255;
  return autoreleased(a);
}
FadeIn* FadeIn::clone() const { return create(mDuration); }
FadeTo* FadeIn::reverse() const { return FadeOut::create(mDuration); }

FadeOut* FadeOut::create(float duration) {
  auto* a = new FadeOut();
  a->initWithDuration(duration);
  a->mTo = 0;
  return autoreleased(a);
}
FadeOut* FadeOut::clone() const { return create(mDuration); }
FadeTo* FadeOut::reverse() const { return FadeIn::create(mDuration); }

// ---- Scale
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
  // The differences are taken once, so update only has to interpolate; a scale set by other code
  // during the run is overwritten.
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
// The inverse factors undo the scaling: growing by 2 is reversed by a factor of 0.5.
ScaleBy* ScaleBy::reverse() const { return create(mDuration, 1 / mEndX, 1 / mEndY); }
void ScaleBy::startWithTarget(Node* target) {
  // The scale-to start would fix an absolute end; a scale-by only needs the interval's start.
  ActionInterval::startWithTarget(target);  // NOLINT(bugprone-parent-virtual-call)
  mStartX = target->getScaleX();
  mStartY = target->getScaleY();
  // Here mEndX and mEndY are factors, not final scales. From a scale of 2, a factor of 1.5 gives a
  // delta of 1 and so an end of 3.
  mDeltaX = mStartX * mEndX - mStartX;
  mDeltaY = mStartY * mEndY - mStartY;
}

// ---- Rotate
RotateBy* RotateBy::create(float duration, float degrees) {
  auto* a = new RotateBy();
  a->initWithDuration(duration);
  a->mDelta = degrees;
  return autoreleased(a);
}
RotateBy* RotateBy::clone() const { return create(mDuration, mDelta); }
RotateBy* RotateBy::reverse() const { return create(mDuration, -mDelta); }
void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  mStart = target->getRotation();
}
void RotateBy::update(float t) {
  // Worked out from the recorded start alone, so a rotation set meanwhile by other code is
  // overwritten, unlike a position during MoveBy.
  if (mTarget) mTarget->setRotation(mStart + mDelta * t);
}

// ---- Delay
DelayTime* DelayTime::create(float duration) {
  auto* a = new DelayTime();
  a->initWithDuration(duration);
  return autoreleased(a);
}
DelayTime* DelayTime::clone() const { return create(mDuration); }
// A pause reversed is the same pause, which keeps the timing of a reversed sequence.
DelayTime* DelayTime::reverse() const { return create(mDuration); }

// ---- Sequence
Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
  auto* s = new Sequence();
  float total = 0;
  for (FiniteTimeAction* a : actions) {
    if (!a) continue;
    a->retain();
    s->mActions.push_back(a);
    total += a->getDuration();
    s->mEnds.push_back(total);
  }
  s->initWithDuration(total);
  return autoreleased(s);
}
Sequence::~Sequence() {
  for (auto* a : mActions) a->release();
}
Sequence* Sequence::clone() const {
  std::vector<FiniteTimeAction*> copies;
  for (auto* a : mActions) copies.push_back(static_cast<FiniteTimeAction*>(a->clone()));
  return create(copies);
}
Sequence* Sequence::reverse() const {
  std::vector<FiniteTimeAction*> reversed;
  for (auto it = mActions.rbegin(); it != mActions.rend(); ++it) {
    auto* r = static_cast<FiniteTimeAction*>((*it)->reverse());
    // One child without a reverse leaves the whole sequence without one; the children reversed so
    // far are autoreleased and need no release here.
    if (!r) return nullptr;
    reversed.push_back(r);
  }
  return create(reversed);
}
// No child is started yet: each starts when its turn comes, so that it reads the state its
// predecessors left behind.
void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  mCurrent = 0;
  mCurrentStarted = false;
}
void Sequence::stop() {
  // Only the current child can be running; earlier ones were stopped as they finished and later
  // ones have not begun.
  if (mCurrent < mActions.size() && mCurrentStarted) mActions[mCurrent]->stop();
  ActionInterval::stop();
}
bool Sequence::changesOnlyTheLook() const {
  return std::all_of(mActions.begin(), mActions.end(),
                     [](const FiniteTimeAction* a) { return a->changesOnlyTheLook(); });
}

void Sequence::update(float t) {
  // Retained for the call: a callback inside may stop this sequence (and release it).
  RefPtr<Sequence> keep(this);
  float now = t * mDuration;
  if (t >= 1) now = mDuration;
  // One update may finish several children. With ends at 1 and 3, a jump to 2.5 s completes the
  // first child, then starts the second and sets it to (2.5 - 1) / 2 = 0.75. The loop also ends
  // when a callback stops the sequence, since that clears mTarget.
  while (mCurrent < mActions.size() && mTarget) {
    FiniteTimeAction* a = mActions[mCurrent];
    float start = mCurrent == 0 ? 0 : mEnds[mCurrent - 1];
    float end = mEnds[mCurrent];
    // At t = 1 the rounding of the sums no longer matters: the remaining children are all
    // finished, those of zero length included.
    if (now < end - kTimeEpsilon && !(t >= 1)) {
      if (!mCurrentStarted) {
        a->startWithTarget(mTarget);
        mCurrentStarted = true;
      }
      float d = a->getDuration();
      a->update(d > 0 ? std::clamp((now - start) / d, 0.f, 1.f) : 1);
      return;
    }
    // This action's time is over: finish it and go on.
    if (!mCurrentStarted) a->startWithTarget(mTarget);
    // Moved on before the final update, so that a callback in it which stops the sequence does not
    // make Sequence::stop stop this child too.
    mCurrentStarted = false;
    ++mCurrent;
    a->update(1);
    // The final update may already have cleared the child's target, in which case it is not
    // stopped again.
    if (a->getTarget()) a->stop();
  }
}

// ---- Spawn
Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
  auto* s = new Spawn();
  float longest = 0;
  for (auto* a : actions) {
    if (!a) continue;
    a->retain();
    s->mActions.push_back(a);
    longest = std::max(longest, a->getDuration());
  }
  s->initWithDuration(longest);
  return autoreleased(s);
}
Spawn::~Spawn() {
  for (auto* a : mActions) a->release();
}
Spawn* Spawn::clone() const {
  std::vector<FiniteTimeAction*> copies;
  for (auto* a : mActions) copies.push_back(static_cast<FiniteTimeAction*>(a->clone()));
  return create(copies);
}
// A child without a reverse yields null, which create leaves out; Sequence gives up altogether in
// that case.
Spawn* Spawn::reverse() const {
  std::vector<FiniteTimeAction*> r;
  for (auto* a : mActions) r.push_back(static_cast<FiniteTimeAction*>(a->reverse()));
  return create(r);
}
void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Sized here to match mActions, so stop and update need a start before them.
  mFinished.assign(mActions.size(), false);
  for (auto* a : mActions) a->startWithTarget(target);
}
void Spawn::stop() {
  for (std::size_t i = 0; i < mActions.size(); ++i)
    if (!mFinished[i]) mActions[i]->stop();
  ActionInterval::stop();
}
bool Spawn::changesOnlyTheLook() const {
  return std::all_of(mActions.begin(), mActions.end(),
                     [](const FiniteTimeAction* a) { return a->changesOnlyTheLook(); });
}

void Spawn::update(float t) {
  float now = t * mDuration;
  for (std::size_t i = 0; i < mActions.size(); ++i) {
    if (mFinished[i]) continue;
    float d = mActions[i]->getDuration();
    // Children measure the shared time against their own durations: 0.6 s into the spawn, a child
    // of 1 s is at 0.6 and one of 3 s at 0.2. Shorter ones finish early.
    float local = d > 0 ? std::min(1.f, now / d) : 1;
    // Makes the longest child finish even where rounding left now / d just below 1.
    if (t >= 1) local = 1;
    mActions[i]->update(local);
    if (local >= 1) {
      // From here on both update and Spawn::stop pass this child over.
      mFinished[i] = true;
      mActions[i]->stop();
    }
  }
}

// ---- Repeat
Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
  auto* r = new Repeat();
  action->retain();
  r->mInner = action;
  // Zero times counts as one.
  r->mTimes = std::max(1u, times);
  r->initWithDuration(action->getDuration() * r->mTimes);
  return autoreleased(r);
}
Repeat::~Repeat() { mInner->release(); }
Repeat* Repeat::clone() const { return create(static_cast<FiniteTimeAction*>(mInner->clone()), mTimes); }
Repeat* Repeat::reverse() const { return create(static_cast<FiniteTimeAction*>(mInner->reverse()), mTimes); }
void Repeat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  mDoneTimes = 0;
  mInner->startWithTarget(target);
  mInnerStarted = true;
}
void Repeat::stop() {
  if (mInnerStarted) mInner->stop();
  mInnerStarted = false;
  ActionInterval::stop();
}
// Finds the round from the total time and finishes the rounds already over. With an inner action
// of 2 s repeated 3 times, t = 0.75 is 4.5 s: two rounds are done and the third stands at (4.5 -
// 4) / 2 = 0.25. An inner action of zero length runs all its rounds in one update.
void Repeat::update(float t) {
  float d = mInner->getDuration();
  float now = t * mDuration;
  while (mTarget && mDoneTimes < mTimes) {
    float end = d * (mDoneTimes + 1);
    if (now < end - kTimeEpsilon && t < 1) {
      if (!mInnerStarted) {
        mInner->startWithTarget(mTarget);
        mInnerStarted = true;
      }
      mInner->update(d > 0 ? (now - d * mDoneTimes) / d : 1);
      return;
    }
    if (!mInnerStarted) mInner->startWithTarget(mTarget);
    // Each round reaches its exact end before the next one starts and reads the node's state.
    mInner->update(1);
    mInner->stop();
    mInnerStarted = false;
    ++mDoneTimes;
  }
}

// ---- RepeatForever
RepeatForever* RepeatForever::create(ActionInterval* action) {
  auto* r = new RepeatForever();
  action->retain();
  r->mInner = action;
  return autoreleased(r);
}
RepeatForever::~RepeatForever() { mInner->release(); }
RepeatForever* RepeatForever::clone() const { return create(static_cast<ActionInterval*>(mInner->clone())); }
RepeatForever* RepeatForever::reverse() const {
  auto* r = static_cast<ActionInterval*>(mInner->reverse());
  // Checked here because create retains its argument at once.
  return r ? create(r) : nullptr;
}
void RepeatForever::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  mInner->startWithTarget(target);
}
void RepeatForever::stop() {
  mInner->stop();
  Action::stop();
}
void RepeatForever::step(float dt) {
  mInner->step(dt);
  // Carry the time past the end into the next rounds, so the period does not drift, also
  // after a step longer than a round (a loop that slept).
  for (int rounds = 0; mInner->isDone() && mTarget && rounds < 1000; ++rounds) {
    // With a round of 1 s and 2.3 s elapsed, 1.3 s are left over; the next pass leaves 0.3 s,
    // which falls within the round, and the loop ends.
    float overshoot = mInner->getElapsed() - mInner->getDuration();
    mInner->startWithTarget(mTarget);
    // A first step ignores its dt, so this empty one uses it up before the overshoot is added.
    mInner->step(0.f);
    // Nothing is left to carry, or a round takes no time and would use none of it up.
    if (!(overshoot > 0) || !(mInner->getDuration() > 0)) break;
    mInner->step(overshoot);
  }
}

// ---- Instant actions
CallFunc* CallFunc::create(std::function<void()> function) {
  auto* c = new CallFunc();
  c->mFunction = std::move(function);
  return autoreleased(c);
}
// The clone gets its own copy of the function object, captured values included.
CallFunc* CallFunc::clone() const { return create(mFunction); }

Show* Show::create() { return autoreleased(new Show()); }
ActionInstant* Show::reverse() const { return Hide::create(); }
void Show::execute() {
  if (mTarget) mTarget->setVisible(true);
}
Hide* Hide::create() { return autoreleased(new Hide()); }
ActionInstant* Hide::reverse() const { return Show::create(); }
void Hide::execute() {
  if (mTarget) mTarget->setVisible(false);
}
RemoveSelf* RemoveSelf::create() { return autoreleased(new RemoveSelf()); }
void RemoveSelf::execute() {
  if (mTarget) mTarget->removeFromParentAndCleanup(true);
}

// ---- Animation
Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
  auto* a = new Animation();
  for (auto* f : frames) {
    if (!f) continue;
    f->retain();
    a->mFrames.push_back(f);
  }
  a->mDelayPerUnit = delayPerUnit;
  // At least one loop, which keeps the frame count in Animate::update above zero when there are
  // frames.
  a->mLoops = std::max(1u, loops);
  return autoreleased(a);
}
Animation::~Animation() {
  for (auto* f : mFrames) f->release();
}

Animate* Animate::create(Animation* animation) {
  auto* a = new Animate();
  animation->retain();
  a->mAnimation = animation;
  a->initWithDuration(animation->getDuration());
  return autoreleased(a);
}
Animate::~Animate() {
  mAnimation->release();
  if (mOriginalFrame) mOriginalFrame->release();
}
// The copy gets an Animation of its own but shares the sprite frames, which that Animation
// retains.
Animate* Animate::clone() const {
  auto* copy =
      Animation::createWithSpriteFrames(mAnimation->getFrames(), mAnimation->getDelayPerUnit(), mAnimation->getLoops());
  copy->setRestoreOriginalFrame(mAnimation->getRestoreOriginalFrame());
  return create(copy);
}
Animate* Animate::reverse() const {
  std::vector<SpriteFrame*> frames(mAnimation->getFrames().rbegin(), mAnimation->getFrames().rend());
  auto* copy = Animation::createWithSpriteFrames(frames, mAnimation->getDelayPerUnit(), mAnimation->getLoops());
  copy->setRestoreOriginalFrame(mAnimation->getRestoreOriginalFrame());
  return create(copy);
}
void Animate::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // No frame has this index, so the first update sets one.
  mLastIndex = -1;
  if (mOriginalFrame) {
    mOriginalFrame->release();
    mOriginalFrame = nullptr;
  }
  if (auto* sprite = dynamic_cast<Sprite*>(target)) {
    mOriginalFrame = sprite->getSpriteFrame();
    // Kept alive here, as the sprite is about to be given other frames. A target that is not a
    // sprite leaves this null.
    if (mOriginalFrame) mOriginalFrame->retain();
  }
}
void Animate::stop() {
  // Must come before the base stop, which clears mTarget.
  if (mAnimation->getRestoreOriginalFrame() && mOriginalFrame)
    if (auto* sprite = dynamic_cast<Sprite*>(mTarget)) sprite->setSpriteFrame(mOriginalFrame);
  ActionInterval::stop();
}
void Animate::update(float t) {
  auto* sprite = dynamic_cast<Sprite*>(mTarget);
  const auto& frames = mAnimation->getFrames();
  if (!sprite || frames.empty()) return;
  const int count = int(frames.size()) * int(mAnimation->getLoops());
  // Counts frames across all loops. Four frames in two loops make 8: t = 0.6 gives 4, the first
  // frame of the second loop, and t = 1 gives 8, clamped to 7, so the last frame stays.
  int global = std::clamp(int(t * count), 0, count - 1);
  int index = global % int(frames.size());
  if (global != mLastIndex) {
    sprite->setSpriteFrame(frames[index]);
    mLastIndex = global;
  }
}

}  // namespace eng
