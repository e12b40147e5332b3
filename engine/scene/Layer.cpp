/*
 * Sets up a node the size of the window and switches its keyboard listener on and off. The
 * listener pointer doubles as the on/off state: it is set and retained while the keyboard is on,
 * null while it is off.
 */
#include "engine/scene/Layer.h"

#include <cairo.h>

#include "engine/scene/Director.h"
#include "engine/scene/Event.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerKeyboard.h"
#include "engine/scene/Renderer.h"

namespace eng {

Layer::Layer() {
  mIgnoreAnchor = true;
  mAnchorPoint = Vec2(0.5f, 0.5f);
  mContentSize = Director::getInstance()->getWinSize();
}

Layer::~Layer() { setKeyboardEnabled(false); }

Layer* Layer::create() {
  auto* l = new Layer();
  l->autorelease();
  return l;
}

void Layer::setKeyboardEnabled(bool enabled) {
  auto* dispatcher = Director::getInstance()->getEventDispatcher();
  // Asking for the state already in force does nothing, so enabling twice adds no second listener.
  if (enabled == (mKeyboardListener != nullptr)) return;
  if (!enabled) {
    if (dispatcher) dispatcher->removeEventListener(mKeyboardListener);
    mKeyboardListener->release();
    mKeyboardListener = nullptr;
    return;
  }
  mKeyboardListener = EventListenerKeyboard::create();
  mKeyboardListener->retain();
  // Both callbacks hold a bare this, which is why the destructor switches the keyboard off.
  mKeyboardListener->onKeyPressed = [this](KeyCode key, Event*) { onLayerKeyPressed(int(key)); };
  mKeyboardListener->onKeyReleased = [this](KeyCode key, Event*) { onLayerKeyReleased(int(key)); };
  dispatcher->addEventListenerWithSceneGraphPriority(mKeyboardListener, this);
}

}  // namespace eng
