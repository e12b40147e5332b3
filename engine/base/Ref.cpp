/*
 * Counts the references to an object and deletes it when the last is released, with an atomic
 * tally of live objects.
 */
#include "engine/base/Ref.h"

#include <algorithm>
#include <atomic>
#include <cassert>

#include "engine/base/AutoreleasePool.h"

namespace eng {
namespace {
std::atomic<long> gLive{0};
}

Ref::Ref() { ++gLive; }
Ref::~Ref() { --gLive; }
long Ref::liveCount() { return gLive.load(); }

void Ref::release() {
  assert(mReferenceCount > 0);
  if (--mReferenceCount == 0) delete this;
}

// Takes no extra reference: the pool's clear() gives up the caller's.
Ref* Ref::autorelease() {
  AutoreleasePool::getInstance()->addObject(this);
  return this;
}

}  // namespace eng
