/*
 * Creates touch listeners whose initial reference is left to autorelease().
 */
#include "engine/scene/EventListenerTouchOneByOne.h"

namespace eng {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
  auto* l = new EventListenerTouchOneByOne();
  l->autorelease();
  return l;
}

}  // namespace eng
