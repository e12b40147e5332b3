/*
 * Runs actions side by side from a common start, for as long as the longest of them. Each is
 * stopped as soon as its own time is up, while the others go on.
 */
#include "engine/scene/Spawn.h"

#include "engine/scene/ActionTiming.h"

namespace eng {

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

Spawn* Spawn::reverse() const {
  std::vector<FiniteTimeAction*> r;
  // An action without a reverse adds a null here, which create() skips, so the rest still run
  // reversed.
  for (auto* a : mActions) r.push_back(static_cast<FiniteTimeAction*>(a->reverse()));
  return create(r);
}

void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  mFinished.assign(mActions.size(), false);
  for (auto* a : mActions) a->startWithTarget(target);
}

void Spawn::stop() {
  // Finished actions were already stopped by update().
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
    // With durations 1 and 4, t = 0.5 gives now = 2: the first is capped at 1 and finishes, the
    // second gets 0.5.
    float local = d > 0 ? std::min(1.f, now / d) : 1;
    // Rounding in now / d could otherwise leave the longest action just short of its end.
    if (t >= 1) local = 1;
    mActions[i]->update(local);
    if (local >= 1) {
      mFinished[i] = true;
      mActions[i]->stop();
    }
  }
}

}  // namespace eng
