// The screen manager: the screen stack, plain and animated switches and finishes, the hook
// order each screen sees, and the periodic update.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/ApplicationManager.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"
#include "tests/app/ShellTestSupport.h"

namespace {

using shelltest::RecordingScreen;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

using Phase = eng::EventDispatcher::TouchPhase;

// Opacities of a layer's direct children.
std::vector<int> childOpacities(const eng::Node* layer) {
  // Each child's own value, in the order of the layer's child list.
  std::vector<int> result;
  for (const eng::Node* child : layer->getChildren()) result.push_back(child->getOpacity());
  return result;
}

// A layer without children gives false, so a check can not pass merely because the screen built
// nothing.
bool allChildrenAt(const eng::Node* layer, int opacity) {
  for (int o : childOpacities(layer))
    if (o != opacity) return false;
  return !layer->getChildren().empty();
}

// Both bounds are excluded: with 0 and 255 each child must be at 1 to 254, that is, in the middle
// of a fade.
bool allChildrenStrictlyBetween(const eng::Node* layer, int low, int high) {
  for (int o : childOpacities(layer))
    if (o <= low || o >= high) return false;
  return !layer->getChildren().empty();
}

// The show helpers empty the hook log before they return, so the next takeHooks() in a test holds
// only what the test itself caused.
class ScreenFlowTest : public shelltest::ShellFixture {
 protected:
  // A screen shown with a plain switch, settled, with its hooks taken.
  RecordingScreen* showPlain(const std::string& name) {
    RecordingScreen* screen = makeScreen(name);
    application()->switchScreen(screen);
    frame();
    takeHooks();
    return screen;
  }
  // A screen shown with the slide-in, after the transition has ended.
  RecordingScreen* showAnimated(const std::string& name) {
    RecordingScreen* screen = makeScreen(name);
    application()->switchScreenWithAni(screen);
    // Longer than the 0.25 s of the transition, so the screen has its listeners and the old layer
    // is gone.
    step(0.4f);
    takeHooks();
    return screen;
  }
  std::vector<BaseScreen*> stack() const {
    // Bottom of the stack first, the current screen last.
    const auto& list = application()->getListScreen();
    return std::vector<BaseScreen*>(list.begin(), list.end());
  }
  // A tap and a back key, with the hooks they caused.
  shelltest::HookLog tapAndKey() {
    // Drops what was logged before, so the result holds the input's hooks alone.
    takeHooks();
    touch(Phase::BEGAN, 360, 600);
    touch(Phase::ENDED, 360, 600);
    key();
    return takeHooks();
  }
};

TEST_F(ScreenFlowTest, PlainSwitchShowsTheNewScreenAndDropsTheOldLayerAtOnce) {
  RecordingScreen* a = makeScreen("A");
  application()->switchScreen(a);
  EXPECT_THAT(takeHooks(), ElementsAre("A.onCreate", "A.onCreateLayer", "A.onLayerCreated"));
  EXPECT_TRUE(a->mLayerRunningAtLayerCreated) << "the layer is in the scene before onLayerCreated";
  EXPECT_FALSE(a->hasTransitionActions());
  BaseLayer* layerA = a->getLayer();
  ASSERT_NE(layerA, nullptr);
  EXPECT_EQ(layerA->getParent(), application());
  EXPECT_EQ(layerA->getLocalZOrder(), 0);
  EXPECT_EQ(layerA->getPosition(), eng::Vec2(0, 0));
  EXPECT_NE(a->getTouchListener(), nullptr);
  EXPECT_NE(a->getKeyListener(), nullptr);
  frame();

  RecordingScreen* b = makeScreen("B");
  application()->switchScreen(b);
  // The old layer goes before the new screen is even created; at no time are both in the scene.
  EXPECT_THAT(takeHooks(), ElementsAre("A.onDestroyLayer", "B.onCreate", "B.onCreateLayer", "B.onLayerCreated"));
  EXPECT_EQ(layerA->getParent(), nullptr);
  EXPECT_EQ(a->getLayer(), nullptr);
  EXPECT_EQ(a->getTouchListener(), nullptr);
  EXPECT_EQ(a->getKeyListener(), nullptr);
  EXPECT_EQ(application()->getCurrentScreen(), b);
  EXPECT_THAT(stack(), ElementsAre(a, b)) << "the covered screen stays in the stack";
  EXPECT_THAT(drawnChildren(), ElementsAre(b->getLayer()));

  EXPECT_THAT(tapAndKey(), ElementsAre("B.onTouchBegan", "B.onTouchEnded", "B.onKeyPressed", "B.onKeyReleased"));
  // Time for anything put off to a later frame to show up in the log.
  step(0.2f);
  EXPECT_THAT(takeHooks(), IsEmpty()) << "the covered screen is neither destroyed nor told anything";
}

TEST_F(ScreenFlowTest, SwitchWithoutCreateSkipsOnCreate) {
  showPlain("A");
  RecordingScreen* b = makeScreen("B");
  // Despite the method's name, kNone makes this a plain switch: all hooks come within the call,
  // with no slide to wait for. The last argument is what leaves out onCreate.
  application()->switchScreenWithAni(b, ScreenAnimation::kNone, false);
  EXPECT_THAT(takeHooks(), ElementsAre("A.onDestroyLayer", "B.onCreateLayer", "B.onLayerCreated"));
}

TEST_F(ScreenFlowTest, AnimatedSwitchSlidesTheNewLayerInAndFadesTheOldOneOut) {
  RecordingScreen* a = showPlain("A");
  BaseLayer* layerA = a->getLayer();
  // Keeps the layer readable after the transition has removed it and the screen has let go of it.
  eng::RefPtr<BaseLayer> keepA(layerA);

  RecordingScreen* b = makeScreen("B");
  application()->switchScreenWithAni(b);
  // onLayerCreated is still to come: in an animated switch it waits for the end of the slide, and
  // so do the listeners checked below.
  EXPECT_THAT(takeHooks(), ElementsAre("B.onCreate", "B.onCreateLayer"));
  EXPECT_TRUE(b->mHadActionsAtCreate) << "the transition actions are made before onCreate";
  BaseLayer* layerB = b->getLayer();
  ASSERT_NE(layerB, nullptr);
  // One design width to the left, just out of sight; the slide runs from -720 to 0.
  EXPECT_EQ(layerB->getPosition(), eng::Vec2(-720, 0));
  EXPECT_THAT(drawnChildren(), ElementsAre(layerA, layerB)) << "the new layer is drawn above the old one";
  EXPECT_EQ(application()->getCurrentScreen(), b);
  EXPECT_EQ(b->getTouchListener(), nullptr);
  EXPECT_EQ(b->getKeyListener(), nullptr);

  // Taken after the switch, so that one more update of A during the slide would show.
  const int updatesOfA = a->mUpdates;
  step(0.1f);  // 6 frames
  EXPECT_EQ(a->mUpdates, updatesOfA) << "updates go to the new screen from the start";
  // At about 20 updates a second, 0.1 s has room for two; one is enough to show that they arrive.
  EXPECT_GE(b->mUpdates, 1);
  EXPECT_GT(layerB->getPositionX(), -720);
  EXPECT_LT(layerB->getPositionX(), 0);
  EXPECT_TRUE(allChildrenStrictlyBetween(layerA, 0, 255)) << ::testing::PrintToString(childOpacities(layerA));
  EXPECT_EQ(layerA->getOpacity(), 255) << "the fade goes to the children, not the layer's own value";
  // The old screen still takes input during the transition; the new one does not yet.
  EXPECT_THAT(tapAndKey(), ElementsAre("A.onTouchBegan", "A.onTouchEnded", "A.onKeyPressed", "A.onKeyReleased"));

  step(0.133f);  // 14 frames in all: not yet 0.25 s after the first step
  // 14 frames of 1/60 s are 0.233 s, so neither end callback may have run.
  EXPECT_THAT(takeHooks(), IsEmpty());
  EXPECT_EQ(layerA->getParent(), application());

  // Three more frames make 17, or 0.283 s: past the end even when the first step only starts the
  // clock.
  step(0.05f);
  // The slide and the fade end in the same step on two different layers; which callback comes
  // first is left open.
  EXPECT_THAT(takeHooks(), UnorderedElementsAre("A.onDestroyLayer", "B.onLayerCreated"));
  EXPECT_TRUE(engineLogged("endAniShow"));
  EXPECT_TRUE(engineLogged("endAniHide"));
  EXPECT_EQ(layerB->getPosition(), eng::Vec2(0, 0));
  // The faded children keep their last opacity, here read from a layer that is already out of the
  // scene.
  EXPECT_TRUE(allChildrenAt(layerA, 0));
  EXPECT_EQ(layerA->getParent(), nullptr);
  EXPECT_EQ(a->getLayer(), nullptr);
  EXPECT_EQ(a->getTouchListener(), nullptr);
  EXPECT_NE(b->getTouchListener(), nullptr);
  EXPECT_NE(b->getKeyListener(), nullptr);
  EXPECT_THAT(stack(), ElementsAre(a, b));
  EXPECT_THAT(drawnChildren(), ElementsAre(layerB));
  EXPECT_THAT(tapAndKey(), ElementsAre("B.onTouchBegan", "B.onTouchEnded", "B.onKeyPressed", "B.onKeyReleased"));
}

TEST_F(ScreenFlowTest, PlainFinishShowsTheScreenBelowAtOnceWithAFreshLayer) {
  RecordingScreen* a = showPlain("A");
  RecordingScreen* b = showPlain("B");
  // The hardest moment to leave: the screen is finished while its own key listener is being
  // called.
  b->mOnKeyReleased = [b]() { b->finish(); };

  key();
  // B leaves from its own key handler: it is gone before A builds its layer again, and A does
  // not hear the same key.
  EXPECT_THAT(takeHooks(), ElementsAre("B.onKeyPressed", "B.onKeyReleased", "B.onDestroyLayer", "B.onDestroy",
                                       "B.destroyed", "A.onCreateLayer", "A.onLayerCreated"));
  EXPECT_EQ(application()->getCurrentScreen(), a);
  EXPECT_THAT(stack(), ElementsAre(a));
  // One layer from the first showing and one from the uncovering; the dropped layer is not put
  // back.
  ASSERT_EQ(a->mBuiltLayers.size(), 2u);
  EXPECT_EQ(a->getLayer(), a->mBuiltLayers[1].get());
  EXPECT_EQ(a->mBuiltLayers[0]->getParent(), nullptr);
  EXPECT_THAT(drawnChildren(), ElementsAre(a->getLayer()));
  EXPECT_EQ(a->getLayer()->getPosition(), eng::Vec2(0, 0));
  // Without a transition there is no fade, so the new layer must be opaque from its first frame.
  EXPECT_TRUE(allChildrenAt(a->getLayer(), 255));
  EXPECT_THAT(tapAndKey(), ElementsAre("A.onTouchBegan", "A.onTouchEnded", "A.onKeyPressed", "A.onKeyReleased"));
}

TEST_F(ScreenFlowTest, AnimatedFinishSlidesOutWhileTheScreenBelowFadesIn) {
  RecordingScreen* a = showPlain("A");
  RecordingScreen* b = showAnimated("B");
  // B is destroyed when its slide ends, so the layer needs a reference of its own to be looked at
  // afterwards.
  eng::RefPtr<BaseLayer> layerB(b->getLayer());

  b->finish();
  EXPECT_THAT(takeHooks(), ElementsAre("A.onCreateLayer")) << "not onCreate: A was only covered";
  EXPECT_EQ(application()->getCurrentScreen(), a);
  // The stack changes at once; only the layer and the destruction of B wait for the slide.
  EXPECT_THAT(stack(), ElementsAre(a));
  BaseLayer* layerA = a->getLayer();
  ASSERT_EQ(a->mBuiltLayers.size(), 2u);
  EXPECT_EQ(layerA, a->mBuiltLayers[1].get()) << "the uncovered screen gets a freshly built layer";
  // Here the layer's own value is 0 as well as its children's, unlike the fade-out, where the
  // layer stays at 255.
  EXPECT_EQ(layerA->getOpacity(), 0);
  EXPECT_TRUE(allChildrenAt(layerA, 0));
  EXPECT_THAT(drawnChildren(), ElementsAre(layerB.get(), layerA)) << "the uncovered layer is drawn above";
  EXPECT_EQ(a->getTouchListener(), nullptr);

  const int updatesOfA = a->mUpdates;
  step(0.1f);
  EXPECT_GT(a->mUpdates, updatesOfA);
  // A screen comes in from -720 and leaves towards 720, so it crosses the area in one direction.
  EXPECT_GT(layerB->getPositionX(), 0);
  EXPECT_LT(layerB->getPositionX(), 720);
  EXPECT_TRUE(allChildrenStrictlyBetween(layerA, 0, 255)) << ::testing::PrintToString(childOpacities(layerA));

  step(0.133f);
  EXPECT_THAT(takeHooks(), IsEmpty()) << "B is destroyed only after its slide";
  EXPECT_EQ(layerB->getParent(), application());

  step(0.05f);
  const shelltest::HookLog hooks = takeHooks();
  EXPECT_THAT(hooks, Contains("A.onLayerCreated"));
  // The two layers' callbacks may come in either order, so the hooks of B are picked out by their
  // prefix and only their own order is checked.
  shelltest::HookLog ofB;
  for (const auto& h : hooks)
    if (h.rfind("B.", 0) == 0) ofB.push_back(h);
  EXPECT_THAT(ofB, ElementsAre("B.onDestroyLayer", "B.onDestroy", "B.destroyed"));
  EXPECT_TRUE(engineLogged("endAniFinish"));
  EXPECT_EQ(layerB->getPosition(), eng::Vec2(720, 0));
  EXPECT_EQ(layerB->getParent(), nullptr);
  EXPECT_TRUE(allChildrenAt(layerA, 255));
  EXPECT_EQ(layerA->getPosition(), eng::Vec2(0, 0));
  EXPECT_THAT(drawnChildren(), ElementsAre(layerA));
  EXPECT_THAT(tapAndKey(), ElementsAre("A.onTouchBegan", "A.onTouchEnded", "A.onKeyPressed", "A.onKeyReleased"));
}

TEST_F(ScreenFlowTest, FinishingTheOnlyScreenLeavesAnEmptySceneWithoutUpdates) {
  struct Case {
    bool animated;
    float settle;  // until the finish is complete
  };
  // The animated finish gets 0.3 s to end its 0.25 s slide; the plain one is complete when the
  // call returns.
  for (Case c : {Case{false, 0.f}, Case{true, 0.3f}}) {
    SCOPED_TRACE(c.animated ? "animated" : "plain");
    // The reference keeps the screen readable after the manager drops it. It is also why
    // "A.destroyed" is not among the hooks expected below.
    eng::RefPtr<RecordingScreen> a(c.animated ? showAnimated("A") : showPlain("A"));
    a->finish();
    EXPECT_EQ(application()->getCurrentScreen(), nullptr);
    EXPECT_THAT(stack(), IsEmpty());
    const int updates = a->mUpdates;
    // The extra half second would bring about ten updates if the finished screen still received
    // them.
    step(c.settle + 0.5f);
    EXPECT_THAT(takeHooks(), ElementsAre("A.onDestroyLayer", "A.onDestroy"));
    EXPECT_THAT(drawnChildren(), IsEmpty());
    EXPECT_EQ(a->mUpdates, updates);
    EXPECT_FALSE(a->hasTransitionActions());
    // A count above one would mean that the stack, an action or a callback still holds the screen.
    EXPECT_EQ(a->getReferenceCount(), 1u) << "nothing but this test keeps the finished screen";
  }
  // The manager still works afterwards.
  RecordingScreen* c = makeScreen("C");
  // An empty stack must not leave the manager stuck: there is no old layer to take away here.
  application()->switchScreen(c);
  EXPECT_EQ(application()->getCurrentScreen(), c);
  EXPECT_THAT(drawnChildren(), ElementsAre(c->getLayer()));
}

TEST_F(ScreenFlowTest, FinishWithNoScreenDoesNothing) {
  application()->finishCurrentScreen();
  step(0.2f);
  EXPECT_EQ(application()->getCurrentScreen(), nullptr);
  EXPECT_THAT(drawnChildren(), IsEmpty());
  EXPECT_THAT(takeHooks(), IsEmpty());
}

TEST_F(ScreenFlowTest, CoveredAndUncoveredThroughTwoLevels) {
  // A <- B (animated) <- C (plain); C and B leave again: each uncovered screen builds a new
  // layer, none is created twice.
  RecordingScreen* a = showPlain("A");
  RecordingScreen* b = showAnimated("B");
  // The plain switch takes B's layer away, so B has to build its second one when C leaves.
  showPlain("C");
  application()->finishCurrentScreen();  // C had no transition: B is back at once
  EXPECT_THAT(takeHooks(),
              ElementsAre("C.onDestroyLayer", "C.onDestroy", "C.destroyed", "B.onCreateLayer", "B.onLayerCreated"));
  // Once when shown and once when C left.
  EXPECT_EQ(b->mBuiltLayers.size(), 2u);
  EXPECT_TRUE(allChildrenAt(b->getLayer(), 255)) << "a plain uncover does not start transparent";
  application()->finishCurrentScreen();  // B slides out, A fades in
  step(0.3f);
  EXPECT_EQ(application()->getCurrentScreen(), a);
  // A was uncovered once, by B's leaving; C's coming and going above B did not make it build a
  // layer.
  EXPECT_EQ(a->mBuiltLayers.size(), 2u);
  EXPECT_THAT(stack(), ElementsAre(a));
  EXPECT_THAT(drawnChildren(), ElementsAre(a->getLayer()));
  // The hooks of C's finish were taken above, so these belong to B's finish alone.
  const shelltest::HookLog hooks = takeHooks();
  EXPECT_THAT(hooks, Contains("B.destroyed"));
  EXPECT_THAT(hooks, Contains("A.onLayerCreated"));
  EXPECT_THAT(hooks, ::testing::Not(Contains("A.onCreate")));
}

// The update runs about 20 times a second whatever the frame rate.
class PeriodicUpdateTest : public ScreenFlowTest, public ::testing::WithParamInterface<int> {};

TEST_P(PeriodicUpdateTest, TwentyTimesASecond) {
  const int fps = GetParam();
  RecordingScreen* a = showPlain("A");
  // The frame run while showing the screen may already have brought an update.
  a->mUpdates = 0;
  // One second in frames of 1/fps. At 10 fps a frame lasts 0.1 s, two periods of 0.05 s, so two
  // updates must come in one frame to reach 20; at 144 fps about every seventh frame brings one.
  step(1.0f, 1.0f / fps);
  // One update more or less is allowed, as a period may end just before or after the last frame.
  EXPECT_NEAR(a->mUpdates, 20, 1) << fps << " fps";
  // The screen is told the period, not the frame's length: 0.05 even at 10 fps, where the frame
  // takes 0.1.
  EXPECT_NEAR(a->mLastDt, 0.05f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, PeriodicUpdateTest, ::testing::Values(10, 30, 60, 144));

}  // namespace

namespace {

// The program runs the application as the first scene; tests (and any later scene change)
// run it in place of a scene that is already running. What the application scheduled when it
// was made, its periodic update, must survive that.
class ReplacedSceneTest : public shelltest::ShellFixture {
 protected:
  // Set in the constructor, which gtest runs before SetUp.
  ReplacedSceneTest() { mRunApplicationAtStart = false; }
};

TEST_F(ReplacedSceneTest, PeriodicUpdateSurvivesRunningInPlaceOfAnotherScene) {
  runScene(application());  // the fixture's plain scene is running
  RecordingScreen* a = makeScreen("A");
  application()->switchScreen(a);
  step(1.0f);
  // If the scene change had dropped the schedule, the count would stay near 0.
  EXPECT_NEAR(a->mUpdates, 20, 1);
}

}  // namespace
