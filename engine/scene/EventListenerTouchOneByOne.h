#pragma once
// EventListenerTouchOneByOne: takes touches one at a time: claims a touch on its start, may swallow it.
#include <functional>

#include "engine/scene/Event.h"
#include "engine/scene/EventListener.h"
#include "engine/scene/Touch.h"

namespace eng {

class EventListenerTouchOneByOne : public EventListener {
 public:
  static EventListenerTouchOneByOne* create();
  // A swallowing listener that claims a touch hides it from the listeners below.
  void setSwallowTouches(bool swallow) { mSwallow = swallow; }
  bool isSwallowTouches() const { return mSwallow; }

  std::function<bool(Touch*, Event*)> onTouchBegan;
  std::function<void(Touch*, Event*)> onTouchMoved;
  std::function<void(Touch*, Event*)> onTouchEnded;
  std::function<void(Touch*, Event*)> onTouchCancelled;

 private:
  friend class EventDispatcher;
  bool mSwallow = false;
  std::vector<int> mClaimed;  // ids of the touches this listener claimed
};

}  // namespace eng
