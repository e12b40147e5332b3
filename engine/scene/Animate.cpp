/*
 * Turns an interval action's progress into a frame step and swaps the target sprite's frame when
 * that step changes. startWithTarget resets the step and keeps the frame the sprite had, update
 * does the swapping, and stop puts the kept frame back if the animation asks for it. The animation
 * and the kept frame are plain pointers, so each retain here needs its matching release.
 */
#include "engine/scene/Animate.h"

#include "engine/scene/ActionTiming.h"
#include "engine/scene/Sprite.h"

namespace eng {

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
  mLastIndex = -1;
  // A second start drops the frame kept by the first, or its reference would leak.
  if (mOriginalFrame) {
    mOriginalFrame->release();
    mOriginalFrame = nullptr;
  }
  if (auto* sprite = dynamic_cast<Sprite*>(target)) {
    mOriginalFrame = sprite->getSpriteFrame();
    if (mOriginalFrame) mOriginalFrame->retain();
  }
}

void Animate::stop() {
  if (mAnimation->getRestoreOriginalFrame() && mOriginalFrame)
    if (auto* sprite = dynamic_cast<Sprite*>(mTarget)) sprite->setSpriteFrame(mOriginalFrame);
  ActionInterval::stop();
}

void Animate::update(float t) {
  auto* sprite = dynamic_cast<Sprite*>(mTarget);
  const auto& frames = mAnimation->getFrames();
  if (!sprite || frames.empty()) return;
  // Loops are unrolled into one run of steps: 4 frames played twice make 8, so t = 0.7 gives step
  // 5, which shows frame 1. The clamp keeps t = 1 on step 7 instead of one past the end.
  const int count = int(frames.size()) * int(mAnimation->getLoops());
  int global = std::clamp(int(t * count), 0, count - 1);
  int index = global % int(frames.size());
  mProgress = t;
  if (global != mLastIndex) {
    sprite->setSpriteFrame(frames[index]);
    mLastIndex = global;
  }
}

float Animate::getQuietTime() const {
  const int count = int(mAnimation->getFrames().size()) * int(mAnimation->getLoops());
  if (mLastIndex < 0 || count <= 0 || !(mDuration > 0)) return 0;
  // The frame shown stays until the next one's time (the last one's: the end).
  const float next = float(mLastIndex + 1) / float(count);
  // With 8 steps over 4 seconds, step 5 showing and t = 0.7, the next change is at 6/8: (0.75 -
  // 0.7) * 4 = 0.2 seconds.
  return std::max(0.f, (next - mProgress) * mDuration);
}

}  // namespace eng
