// Frames are drawn only when something on screen changed: every property that changes a
// node's look brings a redraw (and the drawn frame shows the change), a still scene draws and
// presents nothing, and changes nobody can see (hidden, not in the scene) draw nothing. The
// loop's idle time says how long it may sleep before anything is due.
#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Scheduler.h"
#include "engine/image/Texture2D.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Actions.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DisplayView.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/HeadlessView.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ParticleFlower.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "tests/support/EngineFixture.h"

namespace {

using namespace eng;

// A view that counts what it was asked to show.
class CountingView : public HeadlessView {
 public:
  bool wantsFrames() const override { return true; }
  void present(const Renderer&) override { ++presented; }
  int presented = 0;
};

class DirtyTrackingTest : public testsupport::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    mView = new CountingView();
    mView->setFrameSize(720, 1200);
    mView->setDesignResolutionSize(720, 1200, ResolutionPolicy::EXACT_FIT);
    director()->setDisplayView(mView);
  }
  // One frame of the loop, drawn when something changed.
  void loopFrame() { director()->mainLoopStep(1.f / 60, true); }
  // Frames drawn (and presented) by `frames` loop frames after change.
  int drawsAfter(const std::function<void()>& change, int frames = 1) {
    loopFrame();
    const int before = mView->presented;
    EXPECT_EQ(director()->getDrawnFrames(), unsigned(before));
    change();
    for (int i = 0; i < frames; ++i) loopFrame();
    return mView->presented - before;
  }
  // The pixel at design point (x, y) of the last drawn frame.
  uint32_t pixel(int x, int y) const {
    cairo_surface_t* s = director()->getRenderer()->surface();
    const auto* data = cairo_image_surface_get_data(s);
    const int row = 1200 - 1 - y;
    return reinterpret_cast<const uint32_t*>(data + row * cairo_image_surface_get_stride(s))[x] & 0xffffff;
  }
  CountingView* mView = nullptr;
};

TEST_F(DirtyTrackingTest, AStillSceneDrawsAndPresentsNothing) {
  auto* box = LayerColor::create(Color4B(255, 0, 0, 255), 100, 100);
  scene()->addChild(box);
  auto* label = Label::createWithTTF("09:41", "fonts/UTM Duepuntozero_1.ttf", 40);
  label->setPosition(360, 600);
  scene()->addChild(label);
  loopFrame();
  const int drawn = mView->presented;
  EXPECT_EQ(drawn, 1);
  for (int i = 0; i < 120; ++i) {
    // Setters given the values already there change nothing either.
    label->setString("09:41");
    box->setPosition(box->getPosition());
    box->setVisible(true);
    loopFrame();
  }
  EXPECT_EQ(mView->presented, drawn);
}

TEST_F(DirtyTrackingTest, EveryChangeOfLookRedraws) {
  struct Case {
    const char* what;
    std::function<void(Sprite*, Label*, Node* parent)> change;
  };
  const Case cases[] = {
      {"position", [](Sprite* s, Label*, Node*) { s->setPosition(200, 300); }},
      {"anchor point", [](Sprite* s, Label*, Node*) { s->setAnchorPoint(Vec2(0, 0)); }},
      {"content size", [](Sprite* s, Label*, Node*) { s->setContentSize(Size(10, 10)); }},
      {"scale", [](Sprite* s, Label*, Node*) { s->setScale(2); }},
      {"scale y", [](Sprite* s, Label*, Node*) { s->setScaleY(0.5f); }},
      {"rotation", [](Sprite* s, Label*, Node*) { s->setRotation(30); }},
      {"opacity", [](Sprite* s, Label*, Node*) { s->setOpacity(100); }},
      {"hidden", [](Sprite* s, Label*, Node*) { s->setVisible(false); }},
      {"colour", [](Sprite* s, Label*, Node*) { s->setColor(Color3B(255, 0, 0)); }},
      {"flip", [](Sprite* s, Label*, Node*) { s->setFlippedX(true); }},
      {"picture rectangle", [](Sprite* s, Label*, Node*) { s->setTextureRect(Rect(0, 0, 20, 20)); }},
      {"picture",
       [](Sprite* s, Label*, Node*) { s->setSpriteFrame(SpriteFrame::create("bubble.png", Rect(0, 0, 30, 30))); }},
      {"text", [](Sprite*, Label* l, Node*) { l->setString("10:00"); }},
      {"font size", [](Sprite*, Label* l, Node*) { l->setFontSize(60); }},
      {"text colour", [](Sprite*, Label* l, Node*) { l->setTextColor(Color4B(255, 0, 0, 255)); }},
      {"z order", [](Sprite* s, Label*, Node*) { s->setLocalZOrder(5); }},
      {"child added", [](Sprite*, Label*, Node* p) { p->addChild(Node::create()); }},
      {"child removed", [](Sprite* s, Label*, Node*) { s->removeFromParent(); }},
      {"drawn shape",
       [](Sprite*, Label*, Node* p) {
         auto* d = DrawNode::create();
         p->addChild(d);
         d->drawDot(Vec2(10, 10), 5, Color4F(1, 1, 1, 1));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scene()->removeAllChildren();
    auto* parent = Node::create();
    scene()->addChild(parent);
    auto* sprite = Sprite::create("bubble.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(360, 600);
    parent->addChild(sprite);
    auto* label = Label::createWithTTF("09:41", "fonts/UTM Duepuntozero_1.ttf", 40);
    parent->addChild(label);
    loopFrame();
    EXPECT_EQ(drawsAfter([&] { c.change(sprite, label, parent); }), 1);
    EXPECT_EQ(drawsAfter([] {}), 0);
  }
}

TEST_F(DirtyTrackingTest, ARunningActionRedrawsEveryFrameUntilItEnds) {
  auto* box = LayerColor::create(Color4B(255, 0, 0, 255), 50, 50);
  scene()->addChild(box);
  // Its first step starts it where it stands; every frame after that moves the box.
  EXPECT_EQ(drawsAfter([&] { box->runAction(MoveBy::create(0.5f, Vec2(300, 0))); }, 20), 19);
  drawsAfter([] {}, 20);  // it ends
  EXPECT_EQ(box->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(drawsAfter([] {}, 30), 0);
  // A pause changes nothing on screen.
  EXPECT_EQ(drawsAfter([&] { box->runAction(DelayTime::create(0.2f)); }, 10), 0);
}

TEST_F(DirtyTrackingTest, TheDrawnFrameShowsTheChange) {
  auto* box = LayerColor::create(Color4B(255, 0, 0, 255), 50, 50);
  scene()->addChild(box);
  loopFrame();
  EXPECT_EQ(pixel(25, 25), 0xff0000u);
  box->setPosition(400, 400);
  loopFrame();
  EXPECT_EQ(pixel(25, 25), 0x000000u);
  EXPECT_EQ(pixel(425, 425), 0xff0000u);
  box->setColor(Color3B(0, 0, 255));
  loopFrame();
  EXPECT_EQ(pixel(425, 425), 0x0000ffu);
}

TEST_F(DirtyTrackingTest, ChangesNobodyCanSeeDrawNothing) {
  auto* hiddenParent = Node::create();
  hiddenParent->setVisible(false);
  scene()->addChild(hiddenParent);
  auto* inside = LayerColor::create(Color4B(255, 0, 0, 255), 50, 50);
  hiddenParent->addChild(inside);
  auto* offScene = LayerColor::create(Color4B(0, 255, 0, 255), 50, 50);
  offScene->retain();
  loopFrame();
  EXPECT_EQ(drawsAfter([&] {
              inside->setPosition(100, 100);
              inside->setOpacity(10);
              offScene->setPosition(300, 300);
            }),
            0);
  // A blink running forever on a hidden node keeps time but draws nothing.
  EXPECT_EQ(
      drawsAfter(
          [&] {
            inside->runAction(RepeatForever::create(Sequence::create(FadeOut::create(0.2f), FadeIn::create(0.2f))));
          },
          30),
      0);
  // Shown again: drawn at once.
  EXPECT_EQ(drawsAfter([&] { hiddenParent->setVisible(true); }), 1);
  offScene->release();
}

TEST_F(DirtyTrackingTest, ParticlesRedrawWhileTheyLive) {
  auto* effect = ParticleFlower::createWithTotalParticles(20);
  effect->setPosition(360, 600);
  scene()->addChild(effect);
  drawsAfter([] {}, 30);  // the first ones come out
  EXPECT_EQ(drawsAfter([] {}, 30), 30);
  effect->stopSystem();
  drawsAfter([] {}, 6 * 60);  // the last ones fade out
  EXPECT_EQ(effect->getParticleCount(), 0);
  EXPECT_EQ(drawsAfter([] {}, 30), 0);
}

TEST_F(DirtyTrackingTest, AResizedOutputRedraws) {
  loopFrame();
  EXPECT_EQ(drawsAfter([&] { mView->setFrameSize(360, 600); }), 1);
  EXPECT_EQ(drawsAfter([&] { mView->setFrameSize(360, 600); }), 0);
}

// ---- how long an idle loop may sleep

class IdleTimeTest : public testsupport::EngineFixture {};

TEST_F(IdleTimeTest, SleepsUntilTheNextTimerAndNotThroughWork) {
  director()->renderFrame();  // nothing left to draw
  EXPECT_DOUBLE_EQ(director()->getIdleTime(0.5), 0.5);

  auto* node = Node::create();
  scene()->addChild(node);
  director()->renderFrame();
  node->schedule([](float) {}, 0.05f, "tick");
  frame(0.02f);
  director()->renderFrame();
  EXPECT_NEAR(director()->getIdleTime(0.5), 0.03, 1e-4);

  node->runAction(DelayTime::create(1));
  EXPECT_EQ(director()->getIdleTime(0.5), 0);
  node->stopAllActions();
  EXPECT_NEAR(director()->getIdleTime(0.5), 0.03, 1e-4);

  // Work queued from elsewhere, or a change still to draw, is due now.
  director()->getScheduler()->performFunctionInMainThread([] {});
  EXPECT_EQ(director()->getIdleTime(0.5), 0);
  frame();
  director()->renderFrame();
  EXPECT_GT(director()->getIdleTime(0.5), 0);
  node->setPosition(5, 5);
  EXPECT_EQ(director()->getIdleTime(0.5), 0);
}

TEST_F(IdleTimeTest, ParticlesKeepTheLoopAwakeOnlyWhileTheyLive) {
  auto* effect = ParticleFlower::createWithTotalParticles(10);
  scene()->addChild(effect);
  frame();
  director()->renderFrame();
  EXPECT_EQ(director()->getIdleTime(0.5), 0);
  effect->stopSystem();
  step(6);
  director()->renderFrame();
  EXPECT_EQ(effect->getParticleCount(), 0);
  EXPECT_DOUBLE_EQ(director()->getIdleTime(0.5), 0.5);
}

// A blink that runs for ever on a message nobody sees.
Action* blink() {
  return RepeatForever::create(Sequence::create(FadeOut::create(1), FadeIn::create(1), DelayTime::create(0.3f)));
}

TEST_F(IdleTimeTest, ActionsThatOnlyChangeTheLookOfAnUnseenNodeLetTheLoopSleep) {
  struct Case {
    const char* name;
    bool hidden, parentHidden;
    std::function<Action*()> action;
    double idle;  // of at most 5 s
  } cases[] = {
      {"a blink on a hidden node", true, false, blink, 5},
      {"a blink under a hidden parent", false, true, blink, 5},
      {"a blink on a visible node", false, false, blink, 0},
      {"a move on a hidden node", true, false, [] { return MoveBy::create(2, Vec2(10, 0)); }, 5},
      // Callbacks, showing and hiding happen on time, seen or not: the loop wakes for them.
      {"a callback after a delay on a hidden node", true, false,
       [] { return Sequence::create(DelayTime::create(1), CallFunc::create([] {})); }, 1},
      {"a show after a delay on a hidden node", true, false,
       [] { return Sequence::create(DelayTime::create(1), Show::create()); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* parent = Node::create();
    auto* node = Node::create();
    parent->addChild(node);
    scene()->addChild(parent);
    node->setVisible(!c.hidden);
    parent->setVisible(!c.parentHidden);
    node->runAction(c.action());
    frame();
    director()->renderFrame();
    EXPECT_NEAR(director()->getIdleTime(5), c.idle, 1e-4);
    parent->removeFromParent();
    frame();
  }
}

// An action that changes nothing for a while (a frame of an animation still shown, a pause,
// a slow move between two whole pixels) lets the loop sleep until its next change, on a node
// that is seen too.
TEST_F(IdleTimeTest, SleepsThroughTheStillPartsOfActions) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 10);
  RefPtr<Texture2D> texture(Texture2D::createWithSurface(surface, Size(40, 10)));
  auto frames = [&texture] {
    std::vector<SpriteFrame*> list;
    for (int i = 0; i < 4; ++i)
      list.push_back(SpriteFrame::createWithTexture(texture.get(), Rect(i * 10.f, 0, 10, 10)));
    return list;
  };
  auto animate = [&frames] { return Animate::create(Animation::createWithSpriteFrames(frames(), 0.15f)); };
  struct Case {
    const char* name;
    std::function<Action*()> action;
    float after;  // seconds run before asking
    double idle;
    Vec2 anchor = Vec2(0.5f, 0.5f);
  } cases[] = {
      {"a frame just shown", animate, 0, 0.15},
      {"a frame shown a while", animate, 0.1f, 0.05},
      {"the last frame of a repeated animation, until the next round", [&] { return RepeatForever::create(animate()); },
       0.5f, 0.1},
      {"the pause after a blink's fades", blink, 2.1f, 0.2},
      {"a fade", blink, 0.5f, 0},
      // A steady change: until it has moved a whole pixel (the view here is 1 pixel a point).
      {"a slow move, 5 points a second", [] { return MoveBy::create(2, Vec2(10, 0)); }, 0.5f, 0.2},
      {"a fast move", [] { return MoveBy::create(0.5f, Vec2(0, 300)); }, 0.1f, 1.0 / 600},
      // A swell: until its edge that moves the most has gone a pixel.
      {"a 10-point sprite swelling from its middle, each edge 5 points a second",
       [] { return ScaleBy::create(1, 2, 1.5f); }, 0.5f, 0.2},
      {"the same from its left edge, the right edge 10 points a second", [] { return ScaleBy::create(1, 2, 1.5f); },
       0.5f, 0.1, Vec2(0, 0.5f)},
      {"the same from a quarter in, the far edge 7.5 points a second", [] { return ScaleBy::create(1, 2, 1.5f); }, 0.5f,
       1 / 7.5, Vec2(0.25f, 0.5f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* sprite = Sprite::createWithSpriteFrame(frames()[0]);
    sprite->setAnchorPoint(c.anchor);
    scene()->addChild(sprite);
    sprite->runAction(c.action());
    frame();  // the first step shows the start
    for (float t = 0; t + 1e-4f < c.after; t += 0.05f) frame(0.05f);
    director()->renderFrame();
    EXPECT_NEAR(director()->getIdleTime(5), c.idle, 1e-3);
    sprite->removeFromParent();
    frame();
  }
}

TEST_F(IdleTimeTest, AnUnseenBlinkIsWhereItWouldBeWhenShown) {
  // One message stepped every frame, one stepped only at the frames a sleeping loop runs.
  auto* everyFrame = Node::create();
  auto* sleeping = Node::create();
  for (Node* n : {everyFrame, sleeping}) {
    scene()->addChild(n);
    n->setVisible(false);
    n->runAction(blink());
  }
  frame();
  for (float t : {0.5f, 0.5f, 0.5f, 0.35f, 0.5f, 0.5f, 0.5f, 0.5f}) {
    // A long step moves the whole scene on; the frame-by-frame node catches up in small steps.
    ActionManager* actions = director()->getActionManager();
    actions->pauseTarget(sleeping);
    actions->resumeTarget(everyFrame);
    step(t);
    actions->pauseTarget(everyFrame);
    actions->resumeTarget(sleeping);
    frame(t);
  }
  director()->getActionManager()->resumeTarget(everyFrame);
  sleeping->setVisible(true);
  EXPECT_NEAR(sleeping->getOpacity(), everyFrame->getOpacity(), 2);
  EXPECT_NE(int(sleeping->getOpacity()), 255);  // mid-blink: the test would see a stuck blink
  EXPECT_EQ(director()->getIdleTime(0.5), 0);   // shown, it blinks frame by frame again
}

}  // namespace
