/*
 * Creates keyboard listeners whose initial reference is left to autorelease().
 */
#include "engine/scene/EventListenerKeyboard.h"

namespace eng {

EventListenerKeyboard* EventListenerKeyboard::create() {
  auto* l = new EventListenerKeyboard();
  l->autorelease();
  return l;
}

}  // namespace eng
