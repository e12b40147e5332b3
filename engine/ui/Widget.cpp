/*
 * Ties a node to a touch listener that it holds only while touch is enabled. Enabling registers
 * the listener by the node's place in the scene graph, and its callbacks forward to the virtual
 * handlers, so a subclass changes behaviour by overriding those. By default a touch is claimed
 * when the widget is visible and the point, mapped into its own frame, lies in its box.
 */
#include "engine/ui/Widget.h"

#include "engine/scene/Director.h"
#include "engine/scene/Event.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/Touch.h"

namespace eng {

Widget::Widget() { mAnchorPoint = Vec2(0, 0); }

// The listener's callbacks hold a bare this, so it has to go first; a destructor runs Widget's own
// version here, not an override.
Widget::~Widget() { setTouchEnabled(false); }

Widget* Widget::create() {
  auto* w = new Widget();
  w->autorelease();
  return w;
}

void Widget::setTouchEnabled(bool enabled) {
  // Enabling twice would otherwise overwrite the pointer to a listener still registered and
  // retained.
  if (enabled == mTouchEnabled) return;
  mTouchEnabled = enabled;
  auto* dispatcher = Director::getInstance()->getEventDispatcher();
  if (!enabled) {
    if (mTouchListener) {
      dispatcher->removeEventListener(mTouchListener);
      mTouchListener->release();
      mTouchListener = nullptr;
    }
    return;
  }
  mTouchListener = EventListenerTouchOneByOne::create();
  mTouchListener->retain();
  mTouchListener->setSwallowTouches(mSwallow);
  mTouchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
  mTouchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
  mTouchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
  mTouchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
  dispatcher->addEventListenerWithSceneGraphPriority(mTouchListener, this);
}

void Widget::setSwallowTouches(bool swallow) {
  // Kept even without a listener, so that the next enabling applies it.
  mSwallow = swallow;
  if (mTouchListener) mTouchListener->setSwallowTouches(swallow);
}

bool Widget::hitTest(const Vec2& worldPoint) const {
  // A widget shrunk to nothing covers nothing (its transform has no inverse to map the point).
  AffineTransform toWorld = getNodeToWorldTransform();
  if (toWorld.a * toWorld.d - toWorld.b * toWorld.c == 0) return false;
  Vec2 local = toWorld.inverse().apply(worldPoint);
  return Rect(0, 0, mContentSize.width, mContentSize.height).containsPoint(local);
}

bool Widget::onTouchBegan(Touch* touch, Event*) { return isVisible() && hitTest(touch->getLocation()); }

}  // namespace eng
