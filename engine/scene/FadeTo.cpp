/*
 * Moves a node's opacity in a straight line from the value read at the start to a fixed target.
 * FadeIn and FadeOut set that target to 255 or 0 and share the stepping.
 */
#include "engine/scene/FadeTo.h"

#include "engine/scene/ActionTiming.h"
#include "engine/scene/Node.h"

namespace eng {

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
  auto* a = new FadeTo();
  a->initWithDuration(duration);
  a->mTo = opacity;
  return autoreleased(a);
}

FadeTo* FadeTo::clone() const { return create(mDuration, mTo); }

// Leads back to the opacity read by startWithTarget(); before a start mFrom is still 255.
FadeTo* FadeTo::reverse() const { return create(mDuration, mFrom); }

void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  mFrom = target->getOpacity();
}

void FadeTo::update(float t) {
  if (!mTarget) return;
  float value = mFrom + (float(mTo) - float(mFrom)) * t;
  // Adding 0.5 rounds to nearest: halfway from 0 to 255 is 127.5 and becomes 128. The clamp keeps
  // a t outside 0 to 1 from overflowing the byte.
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

}  // namespace eng
