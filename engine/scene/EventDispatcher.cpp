/*
 * Holds the registered listeners and passes touches and keys to those whose nodes lie in the
 * running scene, topmost first. Each dispatch asks ordered() for a fresh sorted copy of the list,
 * so callbacks may add or remove listeners while it is being walked. A touch is tracked by id from
 * its start to its end, and a listener hears the later phases only if its onTouchBegan returned
 * true. Keys have no such claim and go down the list until a callback stops the event.
 */
#include "engine/scene/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"
#include "engine/scene/Event.h"
#include "engine/scene/EventListener.h"
#include "engine/scene/EventListenerKeyboard.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Touch.h"

namespace eng {

EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

// A listener already registered is left as it is, so it sits on one node at a time. The node is
// held by plain pointer and must outlive the registration.
void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
  if (!listener || !node || listener->mRegistered) return;
  listener->mNode = node;
  listener->mRegistered = true;
  listener->mOrder = ++mNextOrder;
  mListeners.emplace_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
  if (!listener) return;
  for (auto it = mListeners.begin(); it != mListeners.end(); ++it) {
    if (it->get() == listener) {
      // The fields are reset before the erase, which may drop the last reference to the listener.
      listener->mRegistered = false;
      listener->mNode = nullptr;
      if (auto* touch = dynamic_cast<EventListenerTouchOneByOne*>(listener)) touch->mClaimed.clear();
      mListeners.erase(it);
      return;
    }
  }
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
  // Collected first, because removeEventListener() erases from mListeners and would invalidate the
  // loop's iterator.
  std::vector<EventListener*> doomed;
  for (auto& l : mListeners)
    if (l->mNode == node) doomed.push_back(l.get());
  for (auto* l : doomed) removeEventListener(l);
}

void EventDispatcher::removeAllEventListeners() {
  for (auto& l : mListeners) {
    l->mRegistered = false;
    l->mNode = nullptr;
  }
  mListeners.clear();
}

template <class L>
std::vector<RefPtr<L>> EventDispatcher::ordered(Node* root) const {
  // Number the nodes in drawing order; the last drawn is on top and hears first.
  std::unordered_map<const Node*, long> rank;
  // A node with children at z -1 and 2 gives the first child 0, itself 1 and the second child 2,
  // so the second child's listeners come first.
  long next = 0;
  std::function<void(Node*)> walk = [&](Node* n) {
    // The split at z 0 below relies on the children being in z order.
    n->sortChildren();
    const auto& children = n->getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) walk(children[i]);
    rank[n] = next++;
    for (; i < children.size(); ++i) walk(children[i]);
  };
  if (root) walk(root);
  std::vector<RefPtr<L>> result;
  for (auto& l : mListeners) {
    auto* typed = dynamic_cast<L*>(l.get());
    if (!typed || !typed->mNode || !typed->mNode->isRunning()) continue;
    // The sort below reads rank[], which would insert 0 for a node outside this tree, so such
    // listeners are left out here.
    if (!rank.count(typed->mNode)) continue;
    result.emplace_back(typed);
  }
  std::stable_sort(result.begin(), result.end(), [&](const RefPtr<L>& a, const RefPtr<L>& b) {
    long ra = rank[a->mNode], rb = rank[b->mNode];
    if (ra != rb) return ra > rb;
    return a->mOrder > b->mOrder;  // on one node, the later listener first
  });
  return result;
}

void EventDispatcher::dispatchTouch(TouchPhase phase, int id, const Vec2& location) {
  Node* root = Director::getInstance()->getRunningScene();
  RefPtr<Touch> touch;
  if (phase == TouchPhase::BEGAN) {
    // A new touch with an id still down ends the old one first.
    if (mTouches.count(id)) dispatchTouch(TouchPhase::CANCELLED, id, mTouches[id]->getLocation());
    touch = Touch::create(id, location);
    mTouches[id] = touch;
  } else {
    auto it = mTouches.find(id);
    if (it == mTouches.end()) return;  // moves and ends of a touch that never began are dropped
    touch = it->second;
    touch->moveTo(location);
    // The local reference keeps the touch alive for the callbacks, though isTouchDown() is already
    // false for it.
    if (phase == TouchPhase::ENDED || phase == TouchPhase::CANCELLED) mTouches.erase(it);
  }

  auto listeners = ordered<EventListenerTouchOneByOne>(root);
  for (auto& listener : listeners) {
    // An earlier callback may have removed or disabled this listener since the list was made.
    if (!listener->mRegistered || !listener->mEnabled) continue;
    Event event(Event::Type::TOUCH);
    event.setCurrentTarget(listener->mNode);
    auto& claimed = listener->mClaimed;
    bool isClaimed = std::find(claimed.begin(), claimed.end(), id) != claimed.end();
    if (phase == TouchPhase::BEGAN) {
      if (!listener->onTouchBegan) continue;
      if (listener->onTouchBegan(touch.get(), &event)) {
        // The callback may have removed its own listener; a claim added then would survive into a
        // later registration.
        if (listener->mRegistered) listener->mClaimed.push_back(id);
        if (listener->mSwallow) break;
      }
    } else if (isClaimed) {
      // The claim goes before the callback, which may remove the listener and so empty mClaimed.
      if (phase != TouchPhase::MOVED) claimed.erase(std::find(claimed.begin(), claimed.end(), id));
      if (phase == TouchPhase::MOVED && listener->onTouchMoved) listener->onTouchMoved(touch.get(), &event);
      if (phase == TouchPhase::ENDED && listener->onTouchEnded) listener->onTouchEnded(touch.get(), &event);
      if (phase == TouchPhase::CANCELLED && listener->onTouchCancelled) listener->onTouchCancelled(touch.get(), &event);
      if (listener->mSwallow) break;
    }
    if (event.isStopped()) break;
  }
  // Listeners that did not hear the end of a touch (disabled meanwhile) forget it.
  if (phase == TouchPhase::ENDED || phase == TouchPhase::CANCELLED) {
    for (auto& l : mListeners)
      if (auto* t = dynamic_cast<EventListenerTouchOneByOne*>(l.get()))
        t->mClaimed.erase(std::remove(t->mClaimed.begin(), t->mClaimed.end(), id), t->mClaimed.end());
  }
}

void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
  Node* root = Director::getInstance()->getRunningScene();
  auto listeners = ordered<EventListenerKeyboard>(root);
  for (auto& listener : listeners) {
    if (!listener->mRegistered || !listener->mEnabled) continue;
    Event event(Event::Type::KEYBOARD);
    event.setCurrentTarget(listener->mNode);
    if (pressed && listener->onKeyPressed) listener->onKeyPressed(key, &event);
    if (!pressed && listener->onKeyReleased) listener->onKeyReleased(key, &event);
    if (event.isStopped()) break;
  }
}

}  // namespace eng
