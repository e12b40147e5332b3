// The screen, layer and page bases: listeners, layer bookkeeping, transition preparation,
// controls of a layer, the layer's opacity, the touch effect and the page's touch handling.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/BaseLayer.h"
#include "app/BaseScreen.h"
#include "app/Baselayout.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Actions.h"
#include "engine/scene/Event.h"
#include "engine/scene/ParticleFlower.h"
#include "engine/scene/Touch.h"
#include "engine/ui/ScrollControl.h"
#include "tests/app/ShellTestSupport.h"

namespace {

using shelltest::RecordingScreen;
using shelltest::TestMenu;
using shelltest::TestTable;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Phase = eng::EventDispatcher::TouchPhase;

// Adds to the shell fixture the dispatcher, whose listener count tells whether a call registered
// or dropped something, and a helper that puts a bare layer in the scene without switching to a
// screen.
class BaseScreenTest : public shelltest::ShellFixture {
 protected:
  eng::EventDispatcher* dispatcher() const { return director()->getEventDispatcher(); }
  // A layer in the scene, not shown by the manager.
  BaseLayer* layerInScene() {
    BaseLayer* layer = BaseLayer::create();
    application()->addChild(layer);
    return layer;
  }
};

TEST_F(BaseScreenTest, RegisterTouchNeedsALayerAndRegistersOnce) {
  // No manager takes this screen, so the test holds its own reference.
  // TouchEffectFollowsTheFingerOnTheLayer hands its screen to switchScreen instead and keeps a
  // plain pointer.
  eng::RefPtr<RecordingScreen> s(makeScreen("S"));
  // Counts are compared with this starting value, so listeners that are already there do not
  // matter.
  const std::size_t before = dispatcher()->listenerCount();
  s->registerTouch();
  EXPECT_EQ(s->getTouchListener(), nullptr);
  EXPECT_EQ(dispatcher()->listenerCount(), before);

  BaseLayer* layer = layerInScene();
  s->setLayer(layer);
  s->registerTouch();
  // The repeated call must leave the count at before + 1; with a second listener each touch would
  // reach the hooks twice.
  s->registerTouch();
  EXPECT_EQ(dispatcher()->listenerCount(), before + 1);
  ASSERT_NE(s->getTouchListener(), nullptr);
  EXPECT_EQ(s->getTouchListener()->getAssociatedNode(), layer);
  // The screen listens without claiming the touch, so other listeners can still hear it.
  EXPECT_FALSE(s->getTouchListener()->isSwallowTouches());
  touch(Phase::BEGAN, 50, 50);
  touch(Phase::MOVED, 60, 50);
  touch(Phase::ENDED, 60, 50);
  touch(Phase::BEGAN, 50, 50);
  touch(Phase::CANCELLED, 50, 50);
  EXPECT_THAT(takeHooks(), ElementsAre("S.onTouchBegan", "S.onTouchMoved", "S.onTouchEnded", "S.onTouchBegan",
                                       "S.onTouchCancelled"));

  s->unRegisterTouch();
  // Unregistering again must do nothing: the count ends at before, not one below it.
  s->unRegisterTouch();
  EXPECT_EQ(s->getTouchListener(), nullptr);
  EXPECT_EQ(dispatcher()->listenerCount(), before);
  touch(Phase::BEGAN, 50, 50);
  touch(Phase::ENDED, 50, 50);
  EXPECT_THAT(takeHooks(), IsEmpty());
}

TEST_F(BaseScreenTest, KeypadEnableIsIdempotent) {
  eng::RefPtr<RecordingScreen> s(makeScreen("S"));
  s->setLayer(layerInScene());
  const std::size_t before = dispatcher()->listenerCount();
  s->setKeyPadEnable(true);
  s->setKeyPadEnable(true);
  EXPECT_TRUE(s->isKeypadEnable());
  EXPECT_EQ(dispatcher()->listenerCount(), before + 1);
  ASSERT_NE(s->getKeyListener(), nullptr);
  EXPECT_EQ(s->getKeyListener()->getAssociatedNode(), s->getLayer());
  key();
  EXPECT_THAT(takeHooks(), ElementsAre("S.onKeyPressed", "S.onKeyReleased")) << "one listener, heard once";

  s->setKeyPadEnable(false);
  s->setKeyPadEnable(false);
  EXPECT_FALSE(s->isKeypadEnable());
  EXPECT_EQ(s->getKeyListener(), nullptr);
  EXPECT_EQ(dispatcher()->listenerCount(), before);
  key();
  EXPECT_THAT(takeHooks(), IsEmpty());
}

TEST_F(BaseScreenTest, SetLayerKeepsTheFirstLayer) {
  eng::RefPtr<RecordingScreen> s(makeScreen("S"));
  BaseLayer* first = layerInScene();
  BaseLayer* second = layerInScene();
  s->setLayer(first);
  // While a layer is stored, a different one is ignored. The slot has to be emptied with null
  // first, as the end of this test does before it stores the third layer.
  s->setLayer(second);
  EXPECT_EQ(s->getLayer(), first);

  // Only the stored layer tells the screen when it leaves the scene.
  application()->removeChild(second);
  EXPECT_THAT(takeHooks(), IsEmpty());
  s->onLayerCreated();
  // The hooks recorded so far are thrown away, so the next list holds just what removing the layer
  // causes.
  takeHooks();
  application()->removeChild(first);
  EXPECT_THAT(takeHooks(), ElementsAre("S.onDestroyLayer"));
  EXPECT_EQ(s->getTouchListener(), nullptr);
  EXPECT_EQ(s->getKeyListener(), nullptr);

  s->setLayer(nullptr);
  EXPECT_EQ(s->getLayer(), nullptr);
  BaseLayer* third = layerInScene();
  s->setLayer(third);
  EXPECT_EQ(s->getLayer(), third);
}

TEST_F(BaseScreenTest, OnCreateAndOnDestroyForgetTheLayerButLeaveItInTheScene) {
  eng::RefPtr<RecordingScreen> s(makeScreen("S"));
  BaseLayer* layer = layerInScene();
  s->setLayer(layer);
  // onCreate drops the screen's pointer to the layer but does not take the layer out of its
  // parent, so whoever added it still has to remove it.
  s->onCreate();
  EXPECT_EQ(s->getLayer(), nullptr);
  EXPECT_EQ(layer->getParent(), application());

  s->setLayer(layer);
  s->createAni();
  ASSERT_TRUE(s->hasTransitionActions());
  eng::Action* show = s->getAniShow();
  s->createAni();
  EXPECT_EQ(s->getAniShow(), show) << "the actions are made once";
  // Besides forgetting the layer, onDestroy lets go of the transition actions, so the pointer in
  // show must not be used after this.
  s->onDestroy();
  EXPECT_EQ(s->getLayer(), nullptr);
  EXPECT_EQ(layer->getParent(), application());
  EXPECT_FALSE(s->hasTransitionActions());
}

TEST_F(BaseScreenTest, TransitionActionsMoveAndFadeInAQuarterSecond) {
  eng::RefPtr<RecordingScreen> s(makeScreen("S"));
  s->createAni();
  struct Case {
    const char* name;
    eng::Action* action;
    eng::Vec2 endPosition;
    int endOpacity;
  };
  // Each node starts at (30, 40) with opacity 100, values no action ends on, so an unwanted change
  // shows. The moves must leave the opacity at 100 and the fades the position at (30, 40). Finish
  // ends at x = 720, one design width to the right.
  for (const Case& c :
       {Case{"show", s->getAniShow(), {0, 0}, 100}, Case{"finish", s->getAniFinish(), {720, 0}, 100},
        Case{"fade in", s->getAniFadeIn(), {30, 40}, 255}, Case{"fade out", s->getAniFadeOut(), {30, 40}, 0}}) {
    SCOPED_TRACE(c.name);
    auto* timed = dynamic_cast<eng::FiniteTimeAction*>(c.action);
    // Stops the test before a null pointer is used, should the action have no duration.
    ASSERT_NE(timed, nullptr);
    EXPECT_FLOAT_EQ(timed->getDuration(), 0.25f);
    eng::Node* node = eng::Node::create();
    node->setPosition(30, 40);
    node->setOpacity(100);
    application()->addChild(node);
    node->runAction(timed);
    // 0.3 s is past the 0.25 s duration, so the node has reached the exact end value.
    step(0.3f);
    EXPECT_EQ(node->getPosition(), c.endPosition);
    EXPECT_EQ(node->getOpacity(), c.endOpacity);
  }
}

TEST_F(BaseScreenTest, StartAniShowPreparesTheLayer) {
  struct Case {
    ScreenAnimation animation;
    float x;
    int ownOpacity;
    int childOpacity;
  };
  // A slide starts one design width to the left, at -720, and the show action then brings the
  // layer to 0. A fade-in starts with the layer's own opacity at 0 as well as the children's,
  // because a fade runs from the layer's own value. With no animation the layer stays in place and
  // opaque.
  for (Case c : {Case{ScreenAnimation::kSlideIn, -720, 255, 255}, Case{ScreenAnimation::kFadeIn, 0, 0, 0},
                 Case{ScreenAnimation::kNone, 0, 255, 255}}) {
    SCOPED_TRACE(int(c.animation));
    eng::RefPtr<RecordingScreen> s(makeScreen("S"));
    BaseLayer* layer = layerInScene();
    layer->addChild(eng::Node::create());
    layer->addChild(TestMenu::create());
    s->setLayer(layer);
    s->onStartAniShow(c.animation);
    EXPECT_EQ(layer->getPositionX(), c.x);
    EXPECT_EQ(layer->getPositionY(), 0);
    EXPECT_EQ(layer->getOpacity(), c.ownOpacity);
    for (eng::Node* child : layer->getChildren()) EXPECT_EQ(child->getOpacity(), c.childOpacity);
  }
  eng::RefPtr<RecordingScreen> noLayer(makeScreen("N"));
  noLayer->onStartAniShow(ScreenAnimation::kSlideIn);  // nothing to prepare
  noLayer->onStartAniShow(ScreenAnimation::kFadeIn);
  EXPECT_EQ(noLayer->getLayer(), nullptr);
}

TEST_F(BaseScreenTest, TouchEffectFollowsTheFingerOnTheLayer) {
  RecordingScreen* s = makeScreen("S");
  application()->switchScreen(s);
  BaseLayer* layer = s->getLayer();
  // Searches the children anew on each call, since effects come and go between the touches; a list
  // from an earlier call may hold nodes already removed.
  auto effects = [layer]() {
    std::vector<eng::Node*> found;
    for (eng::Node* child : layer->getChildren())
      if (child->getTag() == BaseScreen::kTouchEffectTag) found.push_back(child);
    return found;
  };

  touch(Phase::BEGAN, 100, 200);
  ASSERT_EQ(effects().size(), 1u);
  auto* flower = dynamic_cast<eng::ParticleFlower*>(effects()[0]);
  ASSERT_NE(flower, nullptr);
  EXPECT_EQ(flower->getLocalZOrder(), 100);
  EXPECT_EQ(flower->getTotalParticles(), 500);
  EXPECT_TRUE(flower->isVisible());
  EXPECT_EQ(flower->getPosition(), eng::Vec2(100, 200));
  // Particles appear as time passes, so the count is read after a short step.
  step(0.1f);
  EXPECT_GT(flower->getParticleCount(), 0) << "the effect runs";

  touch(Phase::MOVED, 300, 400);
  EXPECT_EQ(flower->getPosition(), eng::Vec2(300, 400));
  touch(Phase::ENDED, 300, 400);
  EXPECT_THAT(effects(), IsEmpty());

  // A cancelled touch leaves its effect until the next touch end removes one.
  touch(Phase::BEGAN, 50, 50);
  touch(Phase::CANCELLED, 50, 50);
  step(0.1f);
  EXPECT_EQ(effects().size(), 1u);
  touch(Phase::BEGAN, 600, 600);
  // A new touch adds its own effect rather than taking over the one left by the cancelled touch.
  EXPECT_EQ(effects().size(), 2u);
  touch(Phase::ENDED, 600, 600);
  EXPECT_EQ(effects().size(), 1u);
  // Each end removes one effect, so the cancelled touch's extra one stays for good.
  touch(Phase::BEGAN, 10, 10);
  touch(Phase::ENDED, 10, 10);
  EXPECT_EQ(effects().size(), 1u);
}

// ---- BaseLayer

class BaseLayerTest : public shelltest::ShellFixture {};

TEST_F(BaseLayerTest, CreateCoversTheDesignAreaFromTheOrigin) {
  BaseLayer* layer = BaseLayer::create();
  EXPECT_EQ(layer->getAnchorPoint(), eng::Vec2(0, 0));
  EXPECT_EQ(layer->getPosition(), eng::Vec2(0, 0));
  EXPECT_EQ(layer->getContentSize(), eng::Size(720, 1200));
  EXPECT_TRUE(layer->getChildren().empty());
}

TEST_F(BaseLayerTest, ControlsOfDirectChildrenOnly) {
  BaseLayer* layer = BaseLayer::create();
  TestTable* table = TestTable::create();
  TestMenu* menu = TestMenu::create();
  eng::Node* box = eng::Node::create();
  TestMenu* nested = TestMenu::create();
  box->addChild(nested);
  // A scroll view that is also a menu is treated as the scroll view.
  struct Both : eng::Node, eng::MenuControl, eng::ScrollControl {
    // Both setters record their argument, so the test sees which interface the layer used, in what
    // order and with what value.
    void setEnabled(bool e) override { menuCalls.push_back(e); }
    bool isEnabled() const override { return true; }
    void setTouchEnabled(bool e) override { touchCalls.push_back(e); }
    bool isTouchEnabled() const override { return true; }
    std::vector<bool> menuCalls, touchCalls;
  };
  auto* both = new Both();
  both->autorelease();
  // The casts give the list a single element type, which the compiler could not deduce from the
  // different classes. The last, plain node has no controls and must simply be passed over.
  for (eng::Node* child : {static_cast<eng::Node*>(table), static_cast<eng::Node*>(menu), box,
                           static_cast<eng::Node*>(both), eng::Node::create()})
    layer->addChild(child);

  layer->disableControl();
  EXPECT_FALSE(table->isTouchEnabled());
  EXPECT_FALSE(menu->isEnabled());
  layer->enableControl();
  EXPECT_TRUE(table->isTouchEnabled());
  EXPECT_TRUE(menu->isEnabled());
  // Two calls each: one from disableControl and one from enableControl.
  EXPECT_EQ(table->mCalls, 2);
  EXPECT_EQ(menu->mCalls, 2);
  EXPECT_EQ(nested->mCalls, 0) << "a menu inside another node belongs to that node";
  EXPECT_THAT(both->touchCalls, ElementsAre(false, true));
  EXPECT_THAT(both->menuCalls, IsEmpty());
}

TEST_F(BaseLayerTest, OpacityGoesToTheChildrenOnly) {
  BaseLayer* layer = BaseLayer::create();
  // The layer has to be in the scene for step to advance the fade that runs on it below.
  application()->addChild(layer);
  eng::Node* child = eng::Node::create();
  eng::Node* grandchild = eng::Node::create();
  child->addChild(grandchild);
  layer->addChild(child);
  layer->addChild(eng::Node::create());

  layer->setOpacity(100);
  EXPECT_EQ(layer->getOpacity(), 255);
  for (eng::Node* c : layer->getChildren()) EXPECT_EQ(c->getOpacity(), 100);
  // The value goes one level down: a grandchild keeps its own opacity.
  EXPECT_EQ(grandchild->getOpacity(), 255);

  // A fade runs from the layer's own value: with it at 255 the children fade from 255 down.
  layer->setOpacity(255);
  layer->runAction(eng::FadeOut::create(0.25f));
  // 0.133 of 0.25 s is 53 percent, which leaves about 119 of 255, within the 20 allowed around
  // 128.
  step(0.133f);  // about half-way
  EXPECT_NEAR(child->getOpacity(), 128, 20);
  EXPECT_EQ(layer->getOpacity(), 255);
  // The steps add up to 0.333 s, past the end of the fade, so the children must be at exactly 0
  // while the layer still reports 255.
  step(0.2f);
  EXPECT_EQ(child->getOpacity(), 0);
  EXPECT_EQ(layer->getOpacity(), 255);
}

// ---- Baselayout

class TestPage : public Baselayout {
 public:
  // Lays the page out and then switches its controls off, so a new page has already logged
  // onCreateLayout and disableControl. The page keeps a bare pointer to the log, which belongs to
  // the test.
  static TestPage* create(std::vector<std::string>* log) {
    auto* page = new TestPage(log);
    page->autorelease();
    page->onCreateLayout();
    page->disableControl();
    return page;
  }
  void onCreateLayout() override {
    mLog->push_back("onCreateLayout");
    // The size makes the page cover the points touched in the tests, such as (360, 600).
    setContentSize(eng::Size(720, 1200));
  }
  // The two overrides replace the base behaviour and just log, so no real controls are needed.
  void enableControl() override { mLog->push_back("enableControl"); }
  void disableControl() override { mLog->push_back("disableControl"); }

 private:
  explicit TestPage(std::vector<std::string>* log) : mLog(log) {}
  std::vector<std::string>* mLog;
};

class BaselayoutTest : public shelltest::ShellFixture {};

TEST_F(BaselayoutTest, APageNeverClaimsATouch) {
  std::vector<std::string> log;
  eng::Node* below = eng::Node::create();
  application()->addChild(below, 0);
  shelltest::ListenerProbe probe;
  probe.attach(below);
  TestPage* page = TestPage::create(&log);
  page->setTouchEnabled(true);  // a swallowing widget listener, as in the page view
  // The page lies at order 1 above the probe's node at 0, so the probe tells whether the page let
  // the touch through.
  application()->addChild(page, 1);

  touch(Phase::BEGAN, 360, 600);
  touch(Phase::MOVED, 380, 600);
  touch(Phase::ENDED, 380, 600);
  EXPECT_THAT(probe.heard, ElementsAre("began", "moved", "ended")) << "the touch went on past the page";

  eng::RefPtr<eng::Touch> t(eng::Touch::create(1, eng::Vec2(360, 600)));
  eng::Event event(eng::Event::Type::TOUCH);
  // The handler is also called directly, to check the answer itself: false means the page does not
  // claim the touch.
  EXPECT_FALSE(page->onTouchBegan(t.get(), &event));
}

TEST_F(BaselayoutTest, ShowAndLeaveSwitchTheControls) {
  std::vector<std::string> log;
  TestPage* page = TestPage::create(&log);
  // Removes the entries made by create, leaving those of the calls below.
  log.clear();
  page->onShowLayout();
  page->onFinishShow();
  page->onUpdate(0.05f);
  page->onDestroy();
  // Over the four calls the controls go on once and off once, in that order; a repeated switch
  // would add an entry and fail the match.
  EXPECT_THAT(log, ElementsAre("enableControl", "disableControl"));
}

}  // namespace
