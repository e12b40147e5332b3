#pragma once
// Input: touches (in design points, origin bottom left) and keys, dispatched to listeners
// registered on nodes. The listener of the node drawn topmost hears first.
#include <functional>
#include <map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace eng {

class Node;

enum class KeyCode { KEY_NONE = 0, KEY_BACK = 6, KEY_ESCAPE = 6, KEY_ENTER = 35, KEY_SPACE = 59, KEY_OTHER = 1000 };

class Touch : public Ref {
 public:
  static Touch* create(int id, const Vec2& location);
  int getID() const { return mId; }
  Vec2 getLocation() const { return mLocation; }
  Vec2 getPreviousLocation() const { return mPrevious; }
  Vec2 getStartLocation() const { return mStart; }
  Vec2 getDelta() const { return mLocation - mPrevious; }
  void moveTo(const Vec2& location) {
    mPrevious = mLocation;
    mLocation = location;
  }

 private:
  int mId = 0;
  Vec2 mLocation, mPrevious, mStart;
};

class Event {
 public:
  enum class Type { TOUCH, KEYBOARD };
  explicit Event(Type type) : mType(type) {}
  Type getType() const { return mType; }
  void stopPropagation() { mStopped = true; }
  bool isStopped() const { return mStopped; }
  Node* getCurrentTarget() const { return mCurrentTarget; }
  void setCurrentTarget(Node* node) { mCurrentTarget = node; }

 private:
  Type mType;
  bool mStopped = false;
  Node* mCurrentTarget = nullptr;
};

class EventListener : public Ref {
 public:
  bool isEnabled() const { return mEnabled; }
  void setEnabled(bool enabled) { mEnabled = enabled; }
  Node* getAssociatedNode() const { return mNode; }
  bool isRegistered() const { return mRegistered; }

 protected:
  friend class EventDispatcher;
  Node* mNode = nullptr;
  bool mEnabled = true;
  bool mRegistered = false;
  unsigned long mOrder = 0;
};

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

class EventListenerKeyboard : public EventListener {
 public:
  static EventListenerKeyboard* create();
  std::function<void(KeyCode, Event*)> onKeyPressed;
  std::function<void(KeyCode, Event*)> onKeyReleased;
};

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
