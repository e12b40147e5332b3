/*
 * Keeps one process-wide list of pending references and gives them all back in one sweep.
 */
#include "engine/base/AutoreleasePool.h"

#include <algorithm>
#include <atomic>
#include <cassert>

#include "engine/base/Ref.h"

namespace eng {

AutoreleasePool* AutoreleasePool::getInstance() {
  static AutoreleasePool pool;
  return &pool;
}

void AutoreleasePool::clear() {
  std::vector<Ref*> objects;
  // Swapped out first: a release may run a destructor that adds objects, which would invalidate
  // the loop's iterators.
  std::swap(objects, mObjects);
  for (Ref* object : objects) object->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
  return std::find(mObjects.begin(), mObjects.end(), object) != mObjects.end();
}

}  // namespace eng
