// The node tree: drawing order by z and arrival, tags, entering and leaving the running
// scene with its callbacks, transforms with anchor, scale and clockwise rotation, bounding
// boxes, and layers placed by their position alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Actions.h"
#include "engine/scene/Event.h"
#include "engine/scene/EventListenerKeyboard.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/Scene.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/EngineProbes.h"

namespace {

using namespace eng;
using Log = std::vector<std::string>;

// Tests build nodes with named() and mostly hang them under scene(), the scene the fixture is
// running. A node that a test still reads after removing it with cleanup is held in a RefPtr, as
// its parent no longer holds it.
class NodeTest : public testsupport::EngineFixture {
 protected:
  // With a parent the node is added before it is returned, so under a running parent it has
  // already entered by the time a test can set callbacks on it. Without one it comes back loose.
  Node* named(const std::string& name, Node* parent = nullptr, int z = 0) {
    Node* n = Node::create();
    n->setName(name);
    if (parent) parent->addChild(n, z);
    return n;
  }
  static Log names(const Node* parent) {
    Log out;
    for (const Node* c : parent->getChildren()) out.push_back(c->getName());
    return out;
  }
};

// Records the order in which nodes are drawn.
class DrawProbe : public Node {
 public:
  // The reference from new goes to the autorelease pool, so the caller releases nothing and the
  // parent it is added to keeps the probe alive.
  static DrawProbe* create(const std::string& name, Log* drawn) {
    auto* n = new DrawProbe(drawn);
    n->setName(name);
    n->autorelease();
    return n;
  }
  // The name is logged at the moment the frame's walk reaches the node, so after one frame the log
  // is the drawing order.
  void draw(Renderer&, const AffineTransform&, float) override { mDrawn->push_back(getName()); }

 private:
  // The log is borrowed: it has to outlive the last frame drawn with this probe in the scene.
  explicit DrawProbe(Log* drawn) : mDrawn(drawn) {}
  Log* mDrawn;
};

// ---- order, tags

TEST_F(NodeTest, ChildrenAreDrawnByZThenByArrivalWithNegativeZUnderTheParent) {
  Log drawn;
  auto* root = DrawProbe::create("root", &drawn);
  scene()->addChild(root);
  struct Child {
    const char* name;
    int z;
  };
  // Arrival and z disagree on purpose: p2 comes first, yet has to be drawn after q0 and r0.
  for (Child c : {Child{"p2", 2}, Child{"q0", 0}, Child{"m1", -1}, Child{"r0", 0}, Child{"s2", 2}})
    root->addChild(DrawProbe::create(c.name, &drawn), c.z);
  // A z counts among siblings and their parent alone: -5 puts this node just under q0, not under
  // m1 or root.
  root->getChildByName("q0")->addChild(DrawProbe::create("q0.under", &drawn), -5);
  root->getChildByName("q0")->addChild(DrawProbe::create("q0.over", &drawn), 0);

  director()->renderFrame();
  // m1 at -1 precedes root; then q0 with its whole subtree, r0, and the two nodes of z 2 in the
  // order they were added.
  EXPECT_EQ(drawn, (Log{"m1", "root", "q0.under", "q0", "q0.over", "r0", "p2", "s2"}));

  // A new z re-sorts and counts as a new arrival among its equals.
  drawn.clear();
  // p2 was added first of all, but on joining z 0 it has to line up behind q0 and r0. m1 goes from
  // under root to the very top.
  root->getChildByName("p2")->setLocalZOrder(0);
  root->getChildByName("m1")->setLocalZOrder(3);
  director()->renderFrame();
  EXPECT_EQ(drawn, (Log{"root", "q0.under", "q0", "q0.over", "r0", "p2", "s2", "m1"}));
  EXPECT_EQ(root->getChildByName("m1")->getLocalZOrder(), 3);
}

TEST_F(NodeTest, TagsFindAndRemoveChildren) {
  Node* a = Node::create();
  scene()->addChild(a, 0, 7);
  Node* b = Node::create();
  b->setTag(9);
  scene()->addChild(b);  // keeps its own tag
  Node* c = Node::create();
  // The 3 is a z, so c has to keep INVALID_TAG; the other overload, used for a, takes the tag as a
  // third argument.
  scene()->addChild(c, 3);
  EXPECT_EQ(scene()->getChildByTag(7), a);
  EXPECT_EQ(scene()->getChildByTag(9), b);
  EXPECT_EQ(c->getTag(), Node::INVALID_TAG);
  EXPECT_EQ(scene()->getChildByTag(42), nullptr);
  scene()->removeChildByTag(7);
  EXPECT_EQ(scene()->getChildByTag(7), nullptr);
  EXPECT_EQ(a->getParent(), nullptr);
  scene()->removeChildByTag(42);  // no such child: nothing happens
  // Three were added and the one tagged 7 removed, so b and c are left.
  EXPECT_EQ(scene()->getChildrenCount(), 2u);
}

TEST_F(NodeTest, ANodeWithAParentCannotBeAddedElsewhere) {
  Node* p = named("p", scene());
  Node* q = named("q", scene());
  Node* child = named("child", p);
  // The second addChild has to be refused, not treated as a move: otherwise child would stand in
  // two child lists while having one parent pointer. Moving a node takes a removal first.
  q->addChild(child);
  EXPECT_EQ(child->getParent(), p);
  EXPECT_EQ(q->getChildrenCount(), 0u);
}

// ---- entering and leaving

TEST_F(NodeTest, EnterAndExitCallbacksFollowTheRunningScene) {
  Log log;
  auto watch = [&](Node* n) {
    // n is captured by value because the parameter is gone when the callback runs; log is shared
    // by reference, so all watched nodes write into one record.
    n->setOnEnterCallback([&log, n] { log.push_back(n->getName() + ":enter"); });
    n->setOnExitCallback([&log, n] { log.push_back(n->getName() + ":exit"); });
  };
  // Parent and child each once; which of the two comes first is not the point here.
  auto take = [&] {
    // Swapping with an empty log also clears it, so each check sees just what happened since the
    // one before.
    Log out;
    std::swap(out, log);
    std::sort(out.begin(), out.end());
    return out;
  };
  RefPtr<Node> parent = named("parent");
  Node* child = named("child", parent.get());
  watch(parent.get());
  watch(child);
  RefPtr<Node> outside = named("outside");
  outside->addChild(named("grandchild"));
  watch(outside.get());
  outside->removeAllChildren();
  EXPECT_TRUE(take().empty()) << "nothing enters or leaves outside the running scene";

  scene()->addChild(parent.get());
  EXPECT_TRUE(parent->isRunning());
  EXPECT_TRUE(child->isRunning());
  EXPECT_EQ(take(), (Log{"child:enter", "parent:enter"}));

  // Removed without cleanup (false), the child keeps its callbacks, and adding it back has to make
  // it enter a second time.
  parent->removeChild(child, false);
  EXPECT_FALSE(child->isRunning());
  EXPECT_EQ(take(), (Log{"child:exit"}));
  parent->addChild(child);
  EXPECT_EQ(take(), (Log{"child:enter"}));

  // The scene removes the parent alone; the child's exit has to come down through the subtree. The
  // RefPtr keeps parent readable for the checks that follow.
  scene()->removeChild(parent.get(), true);
  EXPECT_FALSE(parent->isRunning());
  EXPECT_FALSE(child->isRunning());
  EXPECT_EQ(take(), (Log{"child:exit", "parent:exit"}));
  parent->removeAllChildren();
  EXPECT_TRUE(take().empty()) << "it left once";

  // Tearing the scene down makes everything in it leave.
  Node* last = named("last", scene());
  named("inner", last);
  watch(last);
  watch(last->getChildByName("inner"));
  // The callbacks read the nodes' names, so the exits have to run before the scene's tree is
  // released.
  director()->runWithScene(nullptr);
  EXPECT_EQ(take(), (Log{"inner:exit", "last:exit"}));
}

TEST_F(NodeTest, AnExitCallbackMayRemoveItsOwnNodeOrOthers) {
  // The logs are shared with the probes and outlive them, which is what lets dead be read after
  // the nodes are gone.
  auto la = std::make_shared<testsupport::ProbeLog>(), lb = std::make_shared<testsupport::ProbeLog>();
  auto* a = testsupport::ProbeNode::create(la);
  auto* b = testsupport::ProbeNode::create(lb);
  scene()->addChild(a);
  scene()->addChild(b);
  int exits = 0;
  a->setOnExitCallback([&, a, b] {
    ++exits;
    a->removeFromParent();  // removing itself again while it is being removed
    b->removeFromParent();
  });
  // The callback runs in the middle of this call: it asks again for a's removal, which must not
  // call exit twice, and takes b out of the same child list that the outer removal is working on.
  scene()->removeChild(a, true);
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(scene()->getChildrenCount(), 0u);
  // Destruction is checked after a frame, not right after the removal. A reference left over from
  // the nested removals would keep dead false.
  frame();
  EXPECT_TRUE(la->dead);
  EXPECT_TRUE(lb->dead);
}

TEST_F(NodeTest, CleanupStopsActionsAndCallbacksOfTheWholeSubtree) {
  RefPtr<Node> parent = named("parent", scene());
  Node* child = named("child", parent.get());
  int calls = 0;
  // Interval 0 asks for a call on each frame, so a callback that survived the cleanup would show
  // in the count at once.
  child->schedule([&](float) { ++calls; }, 0, "tick");
  child->runAction(MoveBy::create(1, Vec2(100, 0)));
  frame();
  scene()->removeChild(parent.get(), true);
  EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
  EXPECT_FALSE(child->isScheduled("tick"));
  const int before = calls;
  // Being in the running scene again must not revive what the cleanup stopped, neither the
  // schedule nor the action.
  scene()->addChild(parent.get());
  step(0.2f);
  EXPECT_EQ(calls, before);
  // A MoveBy still alive would have moved the child by about 20 in those 0.2 s (100 a second).
  EXPECT_EQ(child->getPositionX(), 0);
}

TEST_F(NodeTest, ReplacingTheRunningSceneKeepsWhatTheNewSceneSetUp) {
  // A scene that schedules, runs actions and listens as it is made, before it runs.
  RefPtr<Scene> next = Scene::create();
  Node* mover = named("mover", next.get());
  int ticks = 0, keys = 0;
  next->schedule([&](float) { ++ticks; }, 0.05f, "update");
  mover->runAction(MoveBy::create(0.25f, Vec2(100, 0)));
  auto* listener = EventListenerKeyboard::create();
  listener->onKeyReleased = [&](KeyCode, Event*) { ++keys; };
  // The listener is tied to a scene that is not running yet; it has to start hearing keys once
  // that scene runs, and not be dropped with the old scene's listeners.
  director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, next.get());

  Log left;
  named("old", scene())->setOnExitCallback([&] { left.push_back("old"); });
  runScene(next.get());
  EXPECT_EQ(left, Log{"old"}) << "the old scene leaves";
  step(0.5f);
  key();
  // 0.5 s at 0.05 s is ten ticks; nine are enough, since rounding of the time steps may push the
  // last one out. The move takes 0.25 s and so has surely ended.
  EXPECT_GE(ticks, 9);
  EXPECT_FLOAT_EQ(mover->getPositionX(), 100);
  EXPECT_EQ(keys, 1);
}

// ---- geometry

struct TransformCase {
  const char* name;
  Vec2 position, anchor;
  Size size;
  float scaleX, scaleY, rotation;
  Vec2 local, world;  // local maps to world
};

// Worked example, the clockwise quarter turn: local (40, 10) lies (20, 0) from the anchor point
// (20, 10); with y up the turn makes that (0, -20), and the position (100, 50) gives (100, 30).
// Scale comes before rotation: in the last case (10, 0) becomes (20, 0), then (0, -20); the other
// order would give (0, -10).
const TransformCase kTransforms[] = {
    {"plain", {100, 50}, {0, 0}, {40, 20}, 1, 1, 0, {10, 5}, {110, 55}},
    {"anchor at the centre", {100, 50}, {0.5f, 0.5f}, {40, 20}, 1, 1, 0, {20, 10}, {100, 50}},
    {"anchor corner", {100, 50}, {0.5f, 0.5f}, {40, 20}, 1, 1, 0, {0, 0}, {80, 40}},
    {"scaled about the anchor", {100, 50}, {0.5f, 0.5f}, {40, 20}, 2, 3, 0, {40, 20}, {140, 80}},
    {"clockwise quarter turn", {100, 50}, {0.5f, 0.5f}, {40, 20}, 1, 1, 90, {40, 10}, {100, 30}},
    {"clockwise quarter turn, top edge", {100, 50}, {0.5f, 0.5f}, {40, 20}, 1, 1, 90, {20, 20}, {110, 50}},
    {"half turn", {0, 0}, {0, 0}, {10, 10}, 1, 1, 180, {10, 0}, {-10, 0}},
    {"scaled and turned", {0, 0}, {0, 0}, {10, 10}, 2, 1, 90, {10, 0}, {0, -20}},
};

TEST_F(NodeTest, ConvertsBetweenNodeAndWorldSpace) {
  for (const TransformCase& c : kTransforms) {
    SCOPED_TRACE(c.name);
    Node* n = named(c.name, scene());
    n->setPosition(c.position);
    n->setAnchorPoint(c.anchor);
    n->setContentSize(c.size);
    n->setScaleX(c.scaleX);
    n->setScaleY(c.scaleY);
    n->setRotation(c.rotation);
    Vec2 w = n->convertToWorldSpace(c.local);
    EXPECT_NEAR(w.x, c.world.x, 1e-3);
    EXPECT_NEAR(w.y, c.world.y, 1e-3);
    // The way back is checked from the table's world point, not from w, so an error in one
    // direction cannot cancel one in the other.
    Vec2 l = n->convertToNodeSpace(c.world);
    EXPECT_NEAR(l.x, c.local.x, 1e-3);
    EXPECT_NEAR(l.y, c.local.y, 1e-3);
    n->removeFromParent();
  }
}

TEST_F(NodeTest, TransformsOfParentsCompose) {
  Node* parent = named("parent", scene());
  parent->setPosition(200, 100);
  parent->setScale(2);
  parent->setRotation(90);  // clockwise: the child's +x points down
  Node* child = named("child", parent);
  child->setPosition(10, 0);
  // The point is at 10 + 5 = 15 on the parent's x axis, 30 after its scale, and the quarter turn
  // points that down: (200, 100 - 30).
  Vec2 w = child->convertToWorldSpace(Vec2(5, 0));
  EXPECT_NEAR(w.x, 200, 1e-3);
  EXPECT_NEAR(w.y, 100 - 30, 1e-3);
  Vec2 back = child->convertToNodeSpace(w);
  EXPECT_NEAR(back.x, 5, 1e-3);
  EXPECT_NEAR(back.y, 0, 1e-3);
}

struct BoxCase {
  const char* name;
  Vec2 position, anchor;
  Size size;
  float scale, rotation;
  Rect box;
};

// The quarter turn swaps the sides: 40 x 20 about (100, 100) becomes 20 x 40 from (90, 80). The
// eighth turn puts the corners of the 10 x 10 square at half its diagonal, 7.0711, from the
// centre.
const BoxCase kBoxes[] = {
    {"plain", {10, 20}, {0, 0}, {40, 20}, 1, 0, {10, 20, 40, 20}},
    {"centred", {100, 100}, {0.5f, 0.5f}, {40, 20}, 1, 0, {80, 90, 40, 20}},
    {"scaled", {100, 100}, {0.5f, 0.5f}, {40, 20}, 0.5f, 0, {90, 95, 20, 10}},
    {"quarter turn", {100, 100}, {0.5f, 0.5f}, {40, 20}, 1, 90, {90, 80, 20, 40}},
    {"eighth turn", {0, 0}, {0.5f, 0.5f}, {10, 10}, 1, 45, {-7.0711f, -7.0711f, 14.1421f, 14.1421f}},
};

TEST_F(NodeTest, TheBoundingBoxHoldsTheTransformedContentInTheParentsFrame) {
  for (const BoxCase& c : kBoxes) {
    SCOPED_TRACE(c.name);
    Node* n = named(c.name, scene());
    n->setPosition(c.position);
    n->setAnchorPoint(c.anchor);
    n->setContentSize(c.size);
    n->setScale(c.scale);
    n->setRotation(c.rotation);
    // All four corners count: at an eighth turn two opposite corners of the square lie on one
    // line, and a box made from them alone would have no width or no height.
    Rect box = n->getBoundingBox();
    EXPECT_NEAR(box.getMinX(), c.box.getMinX(), 1e-3);
    EXPECT_NEAR(box.getMinY(), c.box.getMinY(), 1e-3);
    EXPECT_NEAR(box.size.width, c.box.size.width, 1e-3);
    EXPECT_NEAR(box.size.height, c.box.size.height, 1e-3);
    n->removeFromParent();
  }
}

TEST_F(NodeTest, ALayerIsPlacedByItsPositionWhateverItsAnchor) {
  auto* layer = Layer::create();
  EXPECT_EQ(layer->getContentSize(), Size(720, 1200));
  layer->setAnchorPoint(Vec2(0.5f, 0.5f));
  layer->setPosition(-720, 0);
  scene()->addChild(layer);
  // If the anchor counted, the layer's origin would be at -720 - 360 = -1080, as it is for the
  // plain node below.
  Vec2 origin = layer->convertToWorldSpace(Vec2(0, 0));
  EXPECT_NEAR(origin.x, -720, 1e-3);
  EXPECT_NEAR(origin.y, 0, 1e-3);
  EXPECT_NEAR(layer->getBoundingBox().getMinX(), -720, 1e-3);
  Node* child = named("child", layer);
  child->setPosition(360, 600);
  Vec2 w = child->convertToWorldSpace(Vec2(0, 0));
  EXPECT_NEAR(w.x, -360, 1e-3);
  EXPECT_NEAR(w.y, 600, 1e-3);

  // A plain node with the same anchor is placed by its anchor instead.
  Node* plain = named("plain", scene());
  plain->setContentSize(Size(720, 1200));
  plain->setAnchorPoint(Vec2(0.5f, 0.5f));
  plain->setPosition(-720, 0);
  EXPECT_NEAR(plain->convertToWorldSpace(Vec2(0, 0)).x, -1080, 1e-3);
}

TEST_F(NodeTest, OpacityIsTheNodesOwnUnlessItsParentCascades) {
  Node* parent = named("parent", scene());
  Node* child = named("child", parent);
  parent->setOpacity(128);
  child->setOpacity(200);
  EXPECT_EQ(child->getDisplayedOpacity(), 200);
  parent->setCascadeOpacityEnabled(true);
  // 200 * 128 / 255 is 100.4, cut to 100. The child's own value stays 200, so the product is
  // worked out for display and not stored over it.
  EXPECT_EQ(child->getDisplayedOpacity(), 100);
  EXPECT_EQ(child->getOpacity(), 200);
}

}  // namespace
