#include "engine/base/Ref.h"

#include <algorithm>
#include <atomic>
#include <cassert>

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

Ref* Ref::autorelease() {
  AutoreleasePool::getInstance()->addObject(this);
  return this;
}

AutoreleasePool* AutoreleasePool::getInstance() {
  static AutoreleasePool pool;
  return &pool;
}

void AutoreleasePool::clear() {
  std::vector<Ref*> objects;
  std::swap(objects, mObjects);
  for (Ref* object : objects) object->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
  return std::find(mObjects.begin(), mObjects.end(), object) != mObjects.end();
}

}  // namespace eng
