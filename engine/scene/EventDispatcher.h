#pragma once
// EventDispatcher: hands touches (in design points, origin bottom left) and keys to the listeners
// registered on nodes. The listener of the node drawn topmost hears first.
#include <functional>
#include <map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Types.h"
#include "engine/scene/Event.h"
#include "engine/scene/EventListener.h"
#include "engine/scene/EventListenerKeyboard.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/Touch.h"

namespace eng {

class Node;

class EventDispatcher {
 public:
  enum class TouchPhase { BEGAN, MOVED, ENDED, CANCELLED };

  ~EventDispatcher();
  void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
  void removeEventListener(EventListener* listener);
  void removeEventListenersForTarget(Node* node);
  void removeAllEventListeners();
  std::size_t listenerCount() const { return mListeners.size(); }

  // Touches with the same id form one gesture from BEGAN to ENDED or CANCELLED.
  void dispatchTouch(TouchPhase phase, int id, const Vec2& location);
  void dispatchKey(KeyCode key, bool pressed);
  // Ids of touches that are down.
  bool isTouchDown(int id) const { return mTouches.count(id) != 0; }

 private:
  // Listeners whose node is in the running scene and enabled, the topmost node first.
  template <class L>
  std::vector<RefPtr<L>> ordered(Node* root) const;

  std::vector<RefPtr<EventListener>> mListeners;
  std::map<int, RefPtr<Touch>> mTouches;
  unsigned long mNextOrder = 0;
};

// A one-by-one listener that does not swallow, handing its four events to the handler's
// onTouchBegan / onTouchMoved / onTouchEnded / onTouchCancelled, registered with scene-graph
// priority on node. The caller keeps it (and removes it) as it likes.
template <class Handler>
EventListenerTouchOneByOne* listenTouchesOneByOne(Handler* handler, Node* node, EventDispatcher* dispatcher) {
  auto* listener = EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(false);
  listener->onTouchBegan = [handler](Touch* t, Event* e) { return handler->onTouchBegan(t, e); };
  listener->onTouchMoved = [handler](Touch* t, Event* e) { handler->onTouchMoved(t, e); };
  listener->onTouchEnded = [handler](Touch* t, Event* e) { handler->onTouchEnded(t, e); };
  listener->onTouchCancelled = [handler](Touch* t, Event* e) { handler->onTouchCancelled(t, e); };
  dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
  return listener;
}

}  // namespace eng
