/*
 * Builds a list that retains its frames until the animation is destroyed; null frames are skipped
 * and so add nothing to the duration, and zero loops count as one.
 */
#include "engine/scene/Animation.h"

#include "engine/scene/ActionTiming.h"
#include "engine/scene/SpriteFrame.h"

namespace eng {

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
  auto* a = new Animation();
  for (auto* f : frames) {
    if (!f) continue;
    f->retain();
    a->mFrames.push_back(f);
  }
  a->mDelayPerUnit = delayPerUnit;
  a->mLoops = std::max(1u, loops);
  return autoreleased(a);
}

Animation::~Animation() {
  for (auto* f : mFrames) f->release();
}

}  // namespace eng
