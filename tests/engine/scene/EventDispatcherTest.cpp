// Input dispatch: who claims a touch hears the rest of it, swallowing hides it from those
// below, the topmost drawn node hears first, and only nodes of the running scene hear at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Event.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerKeyboard.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Touch.h"
#include "engine/ui/Widget.h"
#include "tests/support/EngineFixture.h"

namespace {

using namespace eng;
using Phase = EventDispatcher::TouchPhase;
using Log = std::vector<std::string>;

// Builds small node trees, hangs listeners on them, feeds in touches and keys, and compares the
// order in which handlers ran with an expected log. The helper listeners append "name:phase"
// strings to one shared log, which is emptied between checks so that each expectation covers only
// the input just sent. Listeners are registered by scene graph priority, so a node's place in the
// tree decides who hears first. A touch left down would affect the next one with the same id, so
// tests end or cancel their touches before going on. The later tests put a layer's key handlers
// and a widget's hit test through the same dispatcher.
class EventDispatcherTest : public testsupport::EngineFixture {
 protected:
  EventDispatcher* dispatcher() const { return director()->getEventDispatcher(); }

  // A touch listener on node that writes "name:phase" into heard; began claims when claim is set.
  EventListenerTouchOneByOne* listen(Node* node, const std::string& name, bool claim = true, bool swallow = false) {
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(swallow);
    // The name and the claim flag are captured by copy because the handler runs long after this
    // call has returned.
    l->onTouchBegan = [this, name, claim](Touch*, Event*) {
      heard.push_back(name + ":began");
      return claim;
    };
    // These handlers log whatever reaches them, claimed or not, so a wrong delivery by the
    // dispatcher shows up as an extra entry.
    l->onTouchMoved = [this, name](Touch*, Event*) { heard.push_back(name + ":moved"); };
    l->onTouchEnded = [this, name](Touch*, Event*) { heard.push_back(name + ":ended"); };
    l->onTouchCancelled = [this, name](Touch*, Event*) { heard.push_back(name + ":cancelled"); };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
    return l;
  }
  EventListenerKeyboard* listenKeys(Node* node, const std::string& name) {
    auto* l = EventListenerKeyboard::create();
    // The key is logged as its number, so KEY_BACK appears as "name:pressed 6".
    l->onKeyPressed = [this, name](KeyCode k, Event*) { heard.push_back(name + ":pressed " + std::to_string(int(k))); };
    l->onKeyReleased = [this, name](KeyCode k, Event*) {
      heard.push_back(name + ":released " + std::to_string(int(k)));
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
    return l;
  }
  // With equal z, a node added later is drawn above those added before it, so the order of these
  // calls matters to the tests.
  Node* add(Node* parent, int z = 0) {
    Node* n = Node::create();
    parent->addChild(n, z);
    return n;
  }
  void gesture(int id = 1) {
    touch(Phase::BEGAN, 10, 10, id);
    touch(Phase::MOVED, 20, 20, id);
    touch(Phase::ENDED, 20, 20, id);
  }
  // Swapping with an empty log hands over the entries and clears the shared log in one step.
  Log take() {
    Log out;
    std::swap(out, heard);
    return out;
  }
  Log heard;
};

TEST_F(EventDispatcherTest, OnlyTheListenersThatClaimATouchHearItsMovesAndEnd) {
  Node* a = add(scene());
  Node* b = add(scene());  // drawn above a
  listen(a, "a", true);
  listen(b, "b", false);
  gesture();
  // b is on top and hears the beginning first, but returns false; the touch goes on to a, which
  // claims it and alone gets the rest.
  EXPECT_EQ(take(), (Log{"b:began", "a:began", "a:moved", "a:ended"}));
  EXPECT_FALSE(dispatcher()->isTouchDown(1));
}

TEST_F(EventDispatcherTest, SwallowingHidesAClaimedTouchFromTheListenersBelow) {
  struct Case {
    const char* name;
    bool topClaims, topSwallows;
    Log expected;
  };
  const Case cases[] = {
      {"claiming, not swallowing",
       true,
       false,
       {"top:began", "below:began", "top:moved", "below:moved", "top:ended", "below:ended"}},
      {"claiming and swallowing", true, true, {"top:began", "top:moved", "top:ended"}},
      {"swallowing without claiming", false, true, {"top:began", "below:began", "below:moved", "below:ended"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node* below = add(scene());
    Node* top = add(scene());
    listen(below, "below");
    listen(top, "top", c.topClaims, c.topSwallows);
    gesture();
    // In the last case top asks to swallow but returns false from its began handler, so below
    // still hears the whole gesture.
    EXPECT_EQ(take(), c.expected);
    // Both nodes go before the next case, or their listeners would add entries to its log.
    below->removeFromParent();
    top->removeFromParent();
    frame();
  }
}

TEST_F(EventDispatcherTest, TheTopmostDrawnNodeHearsFirst) {
  // Drawing order: z, then arrival; children with z < 0 under their parent, the others above.
  Node* a = add(scene(), 0);
  Node* b = add(scene(), 0);
  Node* c = add(scene(), -1);
  Node* a1 = add(a, 0);
  Node* a2 = add(a, -1);
  Node* d = add(scene(), 5);
  // The order of registration differs on purpose from the drawing order: the scene registers last
  // yet hears second to last.
  listen(a, "a");
  listen(b, "b");
  listen(c, "c");
  listen(a1, "a1");
  listen(a2, "a2");
  listen(d, "d");
  listen(scene(), "scene");
  // Every listener here claims and none swallows, so one touch visits them all. The cancel lifts
  // the touch again; otherwise the next call would begin with an id still down.
  auto beganOrder = [&] {
    touch(Phase::BEGAN, 0, 0);
    touch(Phase::CANCELLED, 0, 0);
    Log order;
    // Keeps the entries ending in the six characters ":began" and cuts those off: "a1:began" gives
    // "a1", while "a1:cancelled" is skipped.
    for (const std::string& h : take())
      if (h.size() > 6 && h.compare(h.size() - 6, 6, ":began") == 0) order.push_back(h.substr(0, h.size() - 6));
    return order;
  };
  // d has z 5, and b arrived after a. Around a, its child a1 is above it and a2, with z -1, below
  // it; in the same way c lies under the scene itself.
  EXPECT_EQ(beganOrder(), (Log{"d", "b", "a1", "a", "a2", "scene", "c"}));

  a->setLocalZOrder(1);  // now above b, under d
  // The children move with their parent, so a1, a and a2 pass b as one block.
  EXPECT_EQ(beganOrder(), (Log{"d", "a1", "a", "a2", "b", "scene", "c"}));
  d->setLocalZOrder(0);  // equal z: the later arrival is on top
  EXPECT_EQ(beganOrder(), (Log{"a1", "a", "a2", "d", "b", "scene", "c"}));

  // Two listeners on one node: the later one first.
  listen(b, "b2");
  EXPECT_EQ(beganOrder(), (Log{"a1", "a", "a2", "d", "b2", "b", "scene", "c"}));
}

TEST_F(EventDispatcherTest, ListenersOfNodesOutsideTheRunningSceneHearNothing) {
  RefPtr<Node> orphan = Node::create();
  RefPtr<Scene> other = Scene::create();  // a scene that is not running
  Node* inOther = add(other.get());
  Node* removed = add(scene());
  // This reference keeps the node alive while it has no parent, so that it can be added back
  // below.
  RefPtr<Node> keepRemoved(removed);
  Node* inScene = add(scene());
  listen(orphan.get(), "orphan");
  listen(inOther, "other");
  listen(removed, "removed");
  listen(inScene, "in");
  listenKeys(orphan.get(), "orphan");
  listenKeys(removed, "removed");
  scene()->removeChild(removed, false);
  gesture();
  key();
  // The only key listeners belong to the orphan and the removed node, so the key press must leave
  // no entry at all.
  EXPECT_EQ(take(), (Log{"in:began", "in:moved", "in:ended"}));

  // Back in the scene, the kept listeners hear again.
  scene()->addChild(removed);
  key();
  EXPECT_EQ(take(), (Log{"removed:pressed 6", "removed:released 6"}));
}

TEST_F(EventDispatcherTest, AListenerRemovedOrDisabledDuringDispatchHearsNoMore) {
  Node* below = add(scene());
  Node* top = add(scene());
  auto* belowListener = listen(below, "below");
  auto* topListener = listen(top, "top");
  // Keeps the listener alive after its removal, since its registration is asked about below.
  RefPtr<EventListenerTouchOneByOne> keepBelow(belowListener);
  // The top listener removes the one below as the touch begins.
  topListener->onTouchBegan = [&](Touch*, Event*) {
    heard.push_back("top:began");
    // top hears first, so this happens before below has had its turn, and not even its began
    // handler may run.
    dispatcher()->removeEventListener(belowListener);
    return true;
  };
  gesture();
  EXPECT_EQ(take(), (Log{"top:began", "top:moved", "top:ended"}));
  EXPECT_FALSE(belowListener->isRegistered());

  // A claimer removed while the touch is down hears neither its moves nor its end; one
  // disabled meanwhile neither.
  Node* third = add(scene());
  auto* thirdListener = listen(third, "third");
  topListener->onTouchBegan = [&](Touch*, Event*) {
    heard.push_back("top:began");
    return true;
  };
  topListener->onTouchMoved = [&](Touch*, Event*) {
    heard.push_back("top:moved");
    // The listener is taken out from within its own handler, while the dispatcher is still
    // delivering this move.
    dispatcher()->removeEventListener(topListener);
  };
  touch(Phase::BEGAN, 10, 10);
  thirdListener->setEnabled(false);
  touch(Phase::MOVED, 15, 15);
  touch(Phase::MOVED, 20, 20);
  touch(Phase::ENDED, 20, 20);
  // third was added last and so hears first. It claims but is disabled before the first move; top
  // hears that move, removes itself, and the second move and the end reach nobody.
  EXPECT_EQ(take(), (Log{"third:began", "top:began", "top:moved"}));
}

TEST_F(EventDispatcherTest, AListenerOfANodeThatDiedIsGone) {
  auto* node = add(scene());
  // The two references keep the listeners, not the node, alive, so they can still be questioned
  // once the node is gone.
  RefPtr<EventListenerTouchOneByOne> listener(listen(node, "dead"));
  RefPtr<EventListenerKeyboard> keys(listenKeys(node, "dead"));
  // Counted with both listeners registered, hence the drop of two below.
  const std::size_t count = dispatcher()->listenerCount();
  node->removeFromParent();
  frame();
  EXPECT_FALSE(listener->isRegistered());
  EXPECT_FALSE(keys->isRegistered());
  EXPECT_EQ(listener->getAssociatedNode(), nullptr);
  EXPECT_EQ(dispatcher()->listenerCount(), count - 2);
  gesture();
  key();
  EXPECT_TRUE(take().empty());
}

TEST_F(EventDispatcherTest, EachTouchIdIsItsOwnGesture) {
  Node* a = add(scene());
  Node* b = add(scene());
  auto* la = listen(a, "a");
  auto* lb = listen(b, "b");
  // These replacements do not log, so no "began" entries appear in the expectations that follow.
  la->onTouchBegan = [&](Touch* t, Event*) { return t->getID() == 1; };
  lb->onTouchBegan = [&](Touch* t, Event*) { return t->getID() == 2; };
  touch(Phase::BEGAN, 0, 0, 1);
  touch(Phase::BEGAN, 0, 0, 2);
  touch(Phase::MOVED, 5, 5, 1);
  touch(Phase::MOVED, 5, 5, 2);
  touch(Phase::ENDED, 5, 5, 2);
  touch(Phase::ENDED, 5, 5, 1);
  // Both listeners hear both beginnings, but a claims only id 1 and b only id 2. Ending 2 before 1
  // shows that one gesture's end leaves the other running.
  EXPECT_EQ(take(), (Log{"a:moved", "b:moved", "b:ended", "a:ended"}));

  // A new touch with an id still down cancels the old one first.
  touch(Phase::BEGAN, 0, 0, 1);
  touch(Phase::BEGAN, 3, 3, 1);
  EXPECT_EQ(take(), (Log{"a:cancelled"}));
  touch(Phase::ENDED, 3, 3, 1);
  // The second touch was claimed anew by a, so its end arrives although the first was cancelled.
  EXPECT_EQ(take(), (Log{"a:ended"}));
  // Moves and ends of a touch that never began are dropped.
  touch(Phase::MOVED, 3, 3, 9);
  touch(Phase::ENDED, 3, 3, 9);
  EXPECT_TRUE(take().empty());
}

TEST_F(EventDispatcherTest, ATouchKnowsWhereItStartedAndWhereItWasLast) {
  Node* n = add(scene());
  auto* l = listen(n, "n");
  std::vector<Vec2> seen;
  l->onTouchMoved = [&](Touch* t, Event*) {
    // Each move overwrites the list, so only the values of the last one are compared.
    seen = {t->getStartLocation(), t->getPreviousLocation(), t->getLocation(), t->getDelta()};
  };
  touch(Phase::BEGAN, 10, 20);
  touch(Phase::MOVED, 15, 30);
  touch(Phase::MOVED, 18, 26);
  // The start stays at (10, 20) while the previous location follows the first move; the delta is
  // (18 - 15, 26 - 30) = (3, -4).
  EXPECT_EQ(seen, (std::vector<Vec2>{Vec2(10, 20), Vec2(15, 30), Vec2(18, 26), Vec2(3, -4)}));
  touch(Phase::ENDED, 18, 26);
}

TEST_F(EventDispatcherTest, KeyListenersAllHearEachKeyTopmostFirstUnlessOneStopsIt) {
  Node* below = add(scene());
  Node* top = add(scene());
  listenKeys(below, "below");
  auto* topKeys = listenKeys(top, "top");
  key(KeyCode::KEY_BACK);
  // Keys have no claim to return: both listeners hear the press, then both hear the release.
  EXPECT_EQ(take(), (Log{"top:pressed 6", "below:pressed 6", "top:released 6", "below:released 6"}));

  topKeys->onKeyReleased = [&](KeyCode, Event* e) {
    heard.push_back("top:released");
    e->stopPropagation();
  };
  key(KeyCode::KEY_BACK);
  // Only the release handler stops the event, so the press before it still reaches below.
  EXPECT_EQ(take(), (Log{"top:pressed 6", "below:pressed 6", "top:released"}));
}

// Records the layer's key callbacks in a log of its own, apart from the fixture's, with no name in
// front of the entries.
class KeyLayer : public Layer {
 public:
  static KeyLayer* create() {
    auto* l = new KeyLayer();
    l->autorelease();
    return l;
  }
  void onLayerKeyPressed(int key) override { heard.push_back("pressed " + std::to_string(key)); }
  void onLayerKeyReleased(int key) override { heard.push_back("released " + std::to_string(key)); }
  Log heard;
};

TEST_F(EventDispatcherTest, ALayerWithKeysOnHearsThemThroughItsHandlers) {
  auto* layer = KeyLayer::create();
  scene()->addChild(layer);
  layer->setKeyboardEnabled(true);
  // A second listener registered here would make every entry below appear twice.
  layer->setKeyboardEnabled(true);  // once is enough
  key(KeyCode::KEY_BACK);
  EXPECT_EQ(layer->heard, (Log{"pressed 6", "released 6"}));
  layer->setKeyboardEnabled(false);
  key(KeyCode::KEY_BACK);
  // This log is not emptied in between, so a size still at 2 means the last key added nothing.
  EXPECT_EQ(layer->heard.size(), 2u);
}

// ---- widgets

TEST_F(EventDispatcherTest, AWidgetClaimsTouchesInsideItsBoxOnly) {
  // The touch is judged in the widget's own space. At scale 2, (480, 390) is (90, 45) from the
  // origin, inside 100 x 50. Turned 90 degrees clockwise, the box covers x 300..350 and y
  // 200..300, so (320, 250) is in and (350, 320) is out. At scale 0 the box has no area and no
  // point may count as inside.
  struct Case {
    const char* name;
    Vec2 position;
    float scale, rotation;
    bool visible;
    Vec2 touch;
    bool claimed;
  };
  // A 100 x 50 widget, anchored at its bottom left.
  const Case cases[] = {
      {"inside", {300, 300}, 1, 0, true, {350, 320}, true},
      {"outside", {300, 300}, 1, 0, true, {420, 320}, false},
      {"inside when scaled", {300, 300}, 2, 0, true, {480, 390}, true},
      {"turned clockwise, below its origin", {300, 300}, 1, 90, true, {320, 250}, true},
      {"turned clockwise, where it was", {300, 300}, 1, 90, true, {350, 320}, false},
      {"hidden", {300, 300}, 1, 0, false, {350, 320}, false},
      {"shrunk to nothing, at its own point", {300, 300}, 0, 0, true, {300, 300}, false},
      {"shrunk to nothing, near the world's origin", {300, 300}, 0, 0, true, {20, 20}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* w = Widget::create();
    w->setContentSize(Size(100, 50));
    w->setPosition(c.position);
    w->setScale(c.scale);
    w->setRotation(c.rotation);
    w->setVisible(c.visible);
    w->setTouchEnabled(true);
    scene()->addChild(w);
    // A listener below the widget: the widget swallows what it claims.
    Node* below = add(scene(), -1);
    // This listener logs and claims whatever reaches it, so an empty log means that the widget
    // took the touch.
    listen(below, "below");
    touch(Phase::BEGAN, c.touch.x, c.touch.y);
    touch(Phase::ENDED, c.touch.x, c.touch.y);
    EXPECT_EQ(take().empty(), c.claimed);
    // The cases place their widgets at the same point, so one left behind could swallow the next
    // case's touch.
    w->removeFromParent();
    below->removeFromParent();
    frame();
  }
}

}  // namespace
