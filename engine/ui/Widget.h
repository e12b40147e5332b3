#pragma once
// Widget: the base of the UI widgets. A widget with touch enabled has its own one-by-one touch
// listener, which calls the four virtual touch handlers.
#include "engine/scene/Node.h"

namespace eng {

class EventListenerTouchOneByOne;
class Event;
class Touch;

class Widget : public Node {
 public:
  static Widget* create();
  ~Widget() override;
  const char* kind() const override { return "Widget"; }

  virtual void setTouchEnabled(bool enabled);
  bool isTouchEnabled() const { return mTouchEnabled; }
  void setSwallowTouches(bool swallow);
  // Whether a point (world) lies in the widget's box.
  virtual bool hitTest(const Vec2& worldPoint) const;

  // The default began claims touches inside the widget's box.
  virtual bool onTouchBegan(Touch* touch, Event* event);
  virtual void onTouchMoved(Touch* touch, Event* event) {}
  virtual void onTouchEnded(Touch* touch, Event* event) {}
  virtual void onTouchCancelled(Touch* touch, Event* event) {}

 protected:
  Widget();
  bool mTouchEnabled = false;
  bool mSwallow = true;
  EventListenerTouchOneByOne* mTouchListener = nullptr;
};

}  // namespace eng
