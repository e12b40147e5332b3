// Reference counting: what nobody keeps goes at the end of the frame, what is kept stays,
// the owning pointer and list retain and release, and a removed subtree leaves nothing behind.
#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/RefVector.h"
#include "engine/base/Scheduler.h"
#include "engine/image/Texture2D.h"
#include "engine/scene/Actions.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Event.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerKeyboard.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleFlower.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Touch.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/EngineProbes.h"

namespace {

using namespace eng;
using testsupport::ProbeLog;
using testsupport::ProbeNode;

class RefTest : public testsupport::EngineFixture {};

// A new object starts with one reference that belongs to the pool, and the pool gives it up at the
// end of a frame. The first probe is made between frames and the second inside one; the same frame
// must end both.
TEST_F(RefTest, AnObjectNobodyKeepsLivesToTheEndOfTheFrameAndNoLonger) {
  const long before = Ref::liveCount();
  auto between = std::make_shared<ProbeLog>(), during = std::make_shared<ProbeLog>();
  ProbeNode::create(between);
  EXPECT_EQ(Ref::liveCount(), before + 1);

  // Made inside a frame: still there for the rest of that frame.
  int early = 0, late = 0;
  bool made = false, aliveLaterInFrame = false;
  auto* sched = director()->getScheduler();
  // Lower priorities run first, so the probe made at -100 can be looked at by the update at 100 in
  // the same frame. The flag limits it to one probe.
  sched->scheduleUpdate(&early, -100, false, [&](float) {
    if (!made) ProbeNode::create(during);
    made = true;
  });
  sched->scheduleUpdate(&late, 100, false, [&](float) {
    if (made && !during->dead) aliveLaterInFrame = true;
  });
  frame();
  EXPECT_TRUE(aliveLaterInFrame);
  EXPECT_TRUE(between->dead);
  EXPECT_TRUE(during->dead);
  // The updates are keyed by the addresses of locals and capture locals by reference, so they must
  // go before this test returns.
  sched->unscheduleUpdate(&early);
  sched->unscheduleUpdate(&late);
  EXPECT_EQ(Ref::liveCount(), before);
}

struct KeepCase {
  const char* name;
  // Keeps the node; returns what lets it go.
  std::function<std::function<void()>(Node*)> keep;
};

TEST_F(RefTest, AKeptObjectSurvivesTheFrameAndGoesWhenItsKeeperLetsGo) {
  const KeepCase cases[] = {
      {"a parent in the scene",
       [](Node* n) {
         Director::getInstance()->getRunningScene()->addChild(n);
         return std::function<void()>([n] { n->removeFromParent(); });
       }},
      {"a parent outside the scene",
       [](Node* n) {
         // On the heap, so that the parent outlives this lambda. Deleting the pointer drops the
         // last reference to the parent, and the parent's end releases the child.
         auto* parent = new RefPtr<Node>(Node::create());
         (*parent)->addChild(n);
         return std::function<void()>([parent] { delete parent; });
       }},
      {"an owning pointer",
       [](Node* n) {
         auto* p = new RefPtr<Node>(n);
         return std::function<void()>([p] { delete p; });
       }},
      {"an owning list",
       [](Node* n) {
         auto* list = new RefVector<Node>();
         list->pushBack(n);
         return std::function<void()>([list] { delete list; });
       }},
      {"a retain",
       [](Node* n) {
         n->retain();
         return std::function<void()>([n] { n->release(); });
       }},
      {"a running action",
       [](Node* n) {
         // The node has no parent here, so the action alone keeps it. The action repeats without
         // end and does not let go until it is stopped.
         n->runAction(RepeatForever::create(RotateBy::create(1, 360)));
         return std::function<void()>([n] { n->stopAllActions(); });
       }},
  };
  for (const KeepCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken anew for each case, so that a leak shows up under the name of the keeper that caused
    // it.
    const long before = Ref::liveCount();
    auto log = std::make_shared<ProbeLog>();
    auto letGo = c.keep(ProbeNode::create(log));
    // The first frame takes away the pool's reference; from then on the keeper alone holds the
    // node.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_FALSE(log->dead);
    letGo();
    // Covers keepers whose last release waits for the end of a frame as well as those that release
    // at once.
    frame();
    EXPECT_TRUE(log->dead);
    EXPECT_EQ(Ref::liveCount(), before);
  }
}

TEST_F(RefTest, OwningPointerRetainsAndReleases) {
  auto log = std::make_shared<ProbeLog>();
  Node* n = ProbeNode::create(log);
  frame();  // not yet kept: gone
  EXPECT_TRUE(log->dead);

  n = ProbeNode::create(log);
  {
    RefPtr<Node> a(n);
    // One reference is the pool's and one is held by a.
    EXPECT_EQ(n->getReferenceCount(), 2u);
    RefPtr<Node> b = a;
    EXPECT_EQ(n->getReferenceCount(), 3u);
    // A move hands the reference over: the count stays at 3 and b ends up empty.
    RefPtr<Node> c = std::move(b);
    EXPECT_EQ(n->getReferenceCount(), 3u);
    EXPECT_FALSE(b);
    a = a;  // self-assignment keeps it
    EXPECT_EQ(n->getReferenceCount(), 3u);
    c.reset();
    EXPECT_EQ(n->getReferenceCount(), 2u);
    // Taking n again raises the count to 3. Moving c into a then releases the reference a held
    // before, which brings it back to 2.
    c = n;
    a = std::move(c);
    EXPECT_EQ(n->getReferenceCount(), 2u);
    frame();  // the pool's reference goes
    EXPECT_EQ(n->getReferenceCount(), 1u);
    EXPECT_FALSE(log->dead);
  }
  EXPECT_TRUE(log->dead) << "the last owner releases it";
}

TEST_F(RefTest, OwningListRetainsEachElementWhileItHoldsIt) {
  auto la = std::make_shared<ProbeLog>(), lb = std::make_shared<ProbeLog>(), lc = std::make_shared<ProbeLog>();
  RefPtr<Node> a = ProbeNode::create(la), b = ProbeNode::create(lb), c = ProbeNode::create(lc);
  // Drains the pool, so that each node is down to the single reference of its pointer and the
  // counts below start from 1.
  frame();
  {
    RefVector<Node> list;
    list.pushBack(a.get());
    list.pushBack(b.get());
    // Inserting at the front makes the order c, a, b, which the erase by index below relies on.
    list.insert(0, c.get());
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(list.front(), c.get());
    EXPECT_EQ(a->getReferenceCount(), 2u);
    {
      RefVector<Node> copy = list;
      EXPECT_EQ(a->getReferenceCount(), 3u);
      copy = copy;
      EXPECT_EQ(a->getReferenceCount(), 3u);
      RefVector<Node> other;
      other.pushBack(a.get());
      // Assignment must release the old elements as well as retain the new ones. The holders of a
      // are the pointer, list, copy and other, so 4; without that release it would be 5.
      other = list;
      EXPECT_EQ(a->getReferenceCount(), 4u);
    }
    EXPECT_EQ(a->getReferenceCount(), 2u);
    EXPECT_TRUE(list.eraseObject(b.get()));
    EXPECT_FALSE(list.eraseObject(b.get()));
    EXPECT_EQ(b->getReferenceCount(), 1u);
    // Index 0 is c, so a is now the only element left.
    list.erase(0);
    EXPECT_EQ(c->getReferenceCount(), 1u);
    list.pushBack(c.get());
    list.popBack();
    EXPECT_EQ(c->getReferenceCount(), 1u);
    EXPECT_TRUE(list.contains(a.get()));
  }
  EXPECT_EQ(a->getReferenceCount(), 1u);
  a.reset();
  b.reset();
  c.reset();
  EXPECT_TRUE(la->dead && lb->dead && lc->dead);
}

// Makes a new object as it dies.
class Parent : public Node {
 public:
  static Parent* create(std::shared_ptr<ProbeLog> child) {
    auto* p = new Parent(child);
    p->autorelease();
    return p;
  }
  // Runs while the pool is being drained, so the new probe joins the pool in the middle of that
  // drain.
  ~Parent() override { ProbeNode::create(mChild); }

 private:
  explicit Parent(std::shared_ptr<ProbeLog> child) : mChild(std::move(child)) {}
  std::shared_ptr<ProbeLog> mChild;
};

// The first frame ends the parent, whose destructor pools the child. That drain must leave the
// newcomer alone, so the child dies in the second frame.
TEST_F(RefTest, AnObjectMadeWhileThePoolDrainsIsKeptForTheNextDrain) {
  auto child = std::make_shared<ProbeLog>();
  Parent::create(child);
  frame();
  EXPECT_FALSE(child->dead);
  frame();
  EXPECT_TRUE(child->dead);
}

TEST_F(RefTest, RemovingASubtreeWithCleanupLeavesNothingBehind) {
  // Clears what is still pooled from setting up, which would otherwise be counted in the baseline
  // and vanish later.
  frame();
  const long before = Ref::liveCount();
  auto* dispatcher = director()->getEventDispatcher();
  const std::size_t listenersBefore = dispatcher->listenerCount();

  auto* layer = Layer::create();
  scene()->addChild(layer);
  layer->setKeyboardEnabled(true);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
  auto* sprite = Sprite::createWithTexture(Texture2D::createWithSurface(surface, Size(16, 16)));
  layer->addChild(sprite);
  // Endless, so it is still running when the subtree is removed and the clean-up has to stop it.
  sprite->runAction(RepeatForever::create(Sequence::create(FadeOut::create(0.2f), FadeIn::create(0.2f))));
  auto* label = Label::createWithTTF("Thứ Hai", "fonts/UTM Duepuntozero_1.ttf", 30);
  layer->addChild(label, 2, 5);
  label->schedule([](float) {}, 0.05f, "tick");
  auto* disc = DrawNode::create();
  disc->drawDot(Vec2(0, 0), 20, Color4F(0, 0, 0, 0));
  // The disc is passed as the stencil and not added as a child, so its release is a path of its
  // own.
  auto* clip = ClippingNode::create(disc);
  clip->addChild(Node::create());
  layer->addChild(clip);
  auto* effect = ParticleFlower::createWithTotalParticles(50);
  layer->addChild(effect, 100, 0);

  auto* touch = EventListenerTouchOneByOne::create();
  // Returning true claims the touch, so the tap below goes through the listener's whole course and
  // not just its first call.
  touch->onTouchBegan = [](Touch*, Event*) { return true; };
  dispatcher->addEventListenerWithSceneGraphPriority(touch, label);
  auto* keys = EventListenerKeyboard::create();
  keys->onKeyReleased = [](KeyCode, Event*) {};
  dispatcher->addEventListenerWithSceneGraphPriority(keys, sprite);
  // Ten seconds outlast the half second stepped below, so this sequence is removed while still
  // waiting.
  layer->runAction(Sequence::create(DelayTime::create(10), CallFunc::create([] {})));

  // Long enough for one full fade out and in (0.4 s) and the start of the next. The tap and key
  // then send events through the listeners before the removal.
  step(0.5f);
  tap(100, 100);
  key();
  // Guards the test itself: the later comparison would mean little if the subtree had added
  // nothing.
  EXPECT_GT(Ref::liveCount(), before);

  layer->removeFromParentAndCleanup(true);
  frame();
  EXPECT_EQ(Ref::liveCount(), before) << "every node, action, frame, texture and listener of the subtree is gone";
  EXPECT_EQ(dispatcher->listenerCount(), listenersBefore);
}

TEST_F(RefTest, TearingTheSceneDownReleasesIt) {
  auto log = std::make_shared<ProbeLog>();
  scene()->addChild(ProbeNode::create(log));
  // Drops the pool's reference, so that the scene is the only owner of the probe when it is torn
  // down.
  frame();
  director()->runWithScene(nullptr);
  frame();
  EXPECT_TRUE(log->dead);
}

}  // namespace
