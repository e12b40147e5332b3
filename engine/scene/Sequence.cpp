/*
 * Plays actions in order on one shared clock. create() records when each action ends, and update()
 * finishes those whose end has passed, then gives the current one its local progress. One long
 * step may therefore start and finish several actions, none of them skipped.
 */
#include "engine/scene/Sequence.h"

#include "engine/base/RefPtr.h"
#include "engine/scene/ActionTiming.h"

namespace eng {

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
  auto* s = new Sequence();
  float total = 0;
  for (FiniteTimeAction* a : actions) {
    if (!a) continue;
    a->retain();
    s->mActions.push_back(a);
    total += a->getDuration();
    // Running totals: durations 1, 2 and 0.5 give ends 1, 3 and 3.5.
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
    // One action without a reverse, such as ScaleTo, leaves the whole sequence without one.
    if (!r) return nullptr;
    reversed.push_back(r);
  }
  return create(reversed);
}

void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  mCurrent = 0;
  mCurrentStarted = false;
}

void Sequence::stop() {
  if (mCurrent < mActions.size() && mCurrentStarted) mActions[mCurrent]->stop();
  ActionInterval::stop();
}

bool Sequence::changesOnlyTheLook() const {
  return std::all_of(mActions.begin(), mActions.end(),
                     [](const FiniteTimeAction* a) { return a->changesOnlyTheLook(); });
}

float Sequence::getQuietTime() const {
  // The action running now, until it changes something or its time in the sequence ends
  // (the next one then starts).
  if (mCurrent >= mActions.size() || !mCurrentStarted) return 0;
  // An action quiet for 5 seconds with 0.4 left in its slot gives 0.4.
  return std::max(0.f, std::min(mActions[mCurrent]->getQuietTime(), mEnds[mCurrent] - mNow));
}

void Sequence::update(float t) {
  // Retained for the call: a callback inside may stop this sequence (and release it).
  RefPtr<Sequence> keep(this);
  float now = t * mDuration;
  if (t >= 1) now = mDuration;
  mNow = now;
  while (mCurrent < mActions.size() && mTarget) {
    FiniteTimeAction* a = mActions[mCurrent];
    float start = mCurrent == 0 ? 0 : mEnds[mCurrent - 1];
    float end = mEnds[mCurrent];
    if (now < end - kActionTimeEpsilon && !(t >= 1)) {
      if (!mCurrentStarted) {
        a->startWithTarget(mTarget);
        mCurrentStarted = true;
      }
      float d = a->getDuration();
      // With ends 1 and 3, now = 2 puts the second action at (2 - 1) / 2 = 0.5.
      a->update(d > 0 ? std::clamp((now - start) / d, 0.f, 1.f) : 1);
      return;
    }
    // This action's time is over: finish it and go on.
    if (!mCurrentStarted) a->startWithTarget(mTarget);
    // Moved on before the final update: if a callback there stops this sequence, stop() finds no
    // started action, and the one just finished is left to the target check below.
    mCurrentStarted = false;
    ++mCurrent;
    a->update(1);
    if (a->getTarget()) a->stop();
  }
}

}  // namespace eng
