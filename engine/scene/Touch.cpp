/*
 * Makes autoreleased touches whose three positions start equal, so getDelta begins at zero.
 */
#include "engine/scene/Touch.h"

namespace eng {

Touch* Touch::create(int id, const Vec2& location) {
  auto* t = new Touch();
  t->mId = id;
  t->mLocation = t->mPrevious = t->mStart = location;
  t->autorelease();
  return t;
}

}  // namespace eng
