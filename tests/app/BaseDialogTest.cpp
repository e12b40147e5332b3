// The dialog stack of the screen manager and the dialog base: which controls are on, the
// dimming layer, drawing order, and the dialog's own touch listener.
#include <cairo.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/ApplicationManager.h"
#include "app/BaseDialog.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Renderer.h"
#include "tests/app/ShellTestSupport.h"

namespace {

using shelltest::RecordingScreen;
using shelltest::TestDialog;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Phase = eng::EventDispatcher::TouchPhase;

// Each test starts with screen A shown by a plain switch, its controls on and the hook log empty.
class DialogStackTest : public shelltest::ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    mScreen = makeScreen("A");
    application()->switchScreen(mScreen);
    frame();
    takeHooks();
  }
  // Looked up afresh at each call, as the node comes and goes with the dialogs; null while none is
  // open.
  eng::Node* dim() const { return application()->getChildByTag(ApplicationManager::kDimTag); }
  std::vector<BaseDialog*> dialogs() const {
    const auto& list = application()->getListDialog();
    return std::vector<BaseDialog*>(list.begin(), list.end());
  }
  // Premultiplied ARGB of one pixel of the last rendered frame (origin top left).
  uint32_t pixel(int x, int y) const {
    cairo_surface_t* surface = director()->getRenderer()->surface();
    // Cairo requires a flush before a surface's pixels are read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // The stride is in bytes and a pixel takes four of them: pixel (2, 1) starts at stride + 8.
    // Read as one 32-bit value, alpha is in the top byte whatever the byte order of the machine.
    return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
  }

  RecordingScreen* mScreen = nullptr;
};

TEST_F(DialogStackTest, OnlyTheTopDialogHasItsControlsOn) {
  // The test's own references let a dialog be examined after the manager has removed it.
  eng::RefPtr<TestDialog> d1(TestDialog::create());
  eng::RefPtr<TestDialog> d2(TestDialog::create());

  application()->addDialog(d1.get());
  EXPECT_THAT(takeHooks(), ElementsAre("A.disableControl"));
  EXPECT_EQ(mScreen->getTouchListener(), nullptr);
  EXPECT_EQ(mScreen->getKeyListener(), nullptr);
  ASSERT_NE(dim(), nullptr);
  // Between the screen layers at 0 and the dialogs at 1000, so it darkens the former and not the
  // latter.
  EXPECT_EQ(dim()->getLocalZOrder(), 999);
  EXPECT_EQ(d1->getParent(), application());
  EXPECT_EQ(d1->getLocalZOrder(), 1000);
  EXPECT_TRUE(d1->mMenu->isEnabled());
  EXPECT_TRUE(d1->isKeyboardEnabled());
  EXPECT_THAT(dialogs(), ElementsAre(d1.get()));

  application()->addDialog(d2.get());
  EXPECT_THAT(takeHooks(), IsEmpty()) << "the screen is already off";
  EXPECT_FALSE(d1->mMenu->isEnabled());
  EXPECT_FALSE(d1->isKeyboardEnabled());
  EXPECT_TRUE(d2->mMenu->isEnabled());
  // The dialog on top keeps its controls as it was made; opening it does not touch its menu.
  EXPECT_EQ(d2->mMenu->mCalls, 0);
  EXPECT_THAT(dialogs(), ElementsAre(d1.get(), d2.get()));
  // The layer of A, the dimming layer and the two dialogs.
  EXPECT_EQ(application()->getChildrenCount(), 4u) << "one dimming layer for both dialogs";

  d2->dismiss();
  EXPECT_THAT(takeHooks(), IsEmpty());
  EXPECT_EQ(d2->getParent(), nullptr);
  EXPECT_EQ(d2->getTouchListener(), nullptr);
  EXPECT_TRUE(d1->mMenu->isEnabled());
  EXPECT_TRUE(d1->isKeyboardEnabled());
  EXPECT_NE(dim(), nullptr);
  EXPECT_THAT(dialogs(), ElementsAre(d1.get()));

  // The other way to close: d2 went by its own dismiss(), d1 goes through the manager, and both
  // must leave the same state.
  application()->removeDialog(d1.get());
  // The screen gets its controls back only with the last dialog; closing d2 above gave them to d1.
  EXPECT_THAT(takeHooks(), ElementsAre("A.enableControl"));
  EXPECT_NE(mScreen->getTouchListener(), nullptr);
  EXPECT_NE(mScreen->getKeyListener(), nullptr);
  EXPECT_EQ(dim(), nullptr);
  EXPECT_EQ(d1->getParent(), nullptr);
  EXPECT_THAT(dialogs(), IsEmpty());
  EXPECT_THAT(drawnChildren(), ElementsAre(mScreen->getLayer()));
}

TEST_F(DialogStackTest, ClosingADialogBelowTheTopLeavesTheTopAlone) {
  eng::RefPtr<TestDialog> d1(TestDialog::create());
  eng::RefPtr<TestDialog> d2(TestDialog::create());
  application()->addDialog(d1.get());
  application()->addDialog(d2.get());
  takeHooks();
  // Not 0 by now, since d1 was switched off when d2 opened; only a further call would matter.
  const int callsOnD1 = d1->mMenu->mCalls;

  d1->dismiss();
  EXPECT_EQ(d1->getParent(), nullptr);
  EXPECT_THAT(dialogs(), ElementsAre(d2.get()));
  EXPECT_EQ(d2->mMenu->mCalls, 0);
  EXPECT_TRUE(d2->isKeyboardEnabled());
  EXPECT_EQ(d1->mMenu->mCalls, callsOnD1) << "the closed dialog is not switched on again";
  EXPECT_THAT(takeHooks(), IsEmpty()) << "the screen stays off while a dialog is open";
  // The dimming layer belongs to the stack as a whole, not to the dialog that was opened first.
  EXPECT_NE(dim(), nullptr);

  d2->dismiss();
  EXPECT_THAT(takeHooks(), ElementsAre("A.enableControl"));
  EXPECT_EQ(dim(), nullptr);
}

TEST_F(DialogStackTest, RemovingADialogThatIsNotOpen) {
  // With no dialog open, nothing at all happens, even to a dialog that is a child.
  eng::RefPtr<TestDialog> stray(TestDialog::create());
  // Added directly, so it is in the scene but not in the manager's list of dialogs.
  application()->addChild(stray.get(), 1000);
  application()->removeDialog(stray.get());
  EXPECT_EQ(stray->getParent(), application());
  EXPECT_THAT(takeHooks(), IsEmpty());
  // A node has one parent at most, so it must leave before it is added again below.
  application()->removeChild(stray.get());

  // With one open: a stray child is taken out of the scene, nothing else changes.
  eng::RefPtr<TestDialog> open(TestDialog::create());
  application()->addDialog(open.get());
  takeHooks();
  application()->addChild(stray.get(), 1000);
  const int calls = open->mMenu->mCalls;
  application()->removeDialog(stray.get());
  EXPECT_EQ(stray->getParent(), nullptr);
  eng::RefPtr<TestDialog> elsewhere(TestDialog::create());  // not in the scene at all
  application()->removeDialog(elsewhere.get());
  // Null is accepted even while a dialog is open, and changes nothing.
  application()->removeDialog(nullptr);
  EXPECT_THAT(dialogs(), ElementsAre(open.get()));
  EXPECT_EQ(open->mMenu->mCalls, calls);
  EXPECT_TRUE(open->isKeyboardEnabled());
  EXPECT_NE(dim(), nullptr);
  EXPECT_THAT(takeHooks(), IsEmpty());
}

TEST_F(DialogStackTest, DialogsWithoutAScreen) {
  // A was shown without a transition, so it is gone when this returns; mScreen must not be used
  // from here on.
  mScreen->finish();
  takeHooks();
  eng::RefPtr<TestDialog> d(TestDialog::create());
  // There is no screen to switch off, and the dialog must open and close all the same.
  application()->addDialog(d.get());
  EXPECT_NE(dim(), nullptr);
  d->dismiss();
  EXPECT_EQ(dim(), nullptr);
  EXPECT_THAT(drawnChildren(), IsEmpty());
}

TEST_F(DialogStackTest, DrawingOrderAndDimming) {
  // A second screen layer, a white picture on the screen, and two dialogs.
  RecordingScreen* b = makeScreen("B");
  application()->switchScreenWithAni(b);  // both layers are in the scene for a while
  b->getLayer()->addChild(eng::LayerColor::create(eng::Color4B(255, 255, 255, 255)));
  // The slide starts at -720, out of sight. Moved to 0 by hand, the white layer covers the whole
  // area without waiting for the transition.
  b->getLayer()->setPositionX(0);
  eng::RefPtr<TestDialog> d1(TestDialog::create());
  eng::RefPtr<TestDialog> d2(TestDialog::create());
  application()->addDialog(d1.get());
  application()->addDialog(d2.get());

  const auto children = drawnChildren();
  // Stops the test before the indexing below if a node is missing or there is one too many.
  ASSERT_EQ(children.size(), 5u);
  EXPECT_EQ(children[0], mScreen->getLayer());
  EXPECT_EQ(children[1], b->getLayer());
  EXPECT_EQ(children[2], dim());
  EXPECT_EQ(children[3], d1.get());
  EXPECT_EQ(children[4], d2.get());
  // Equal orders are drawn in the order of adding: A's layer below B's, and likewise d1 below d2.
  EXPECT_EQ(children[0]->getLocalZOrder(), 0);
  EXPECT_EQ(children[1]->getLocalZOrder(), 0);
  EXPECT_STREQ(dim()->kind(), "DrawNode");

  // The dimming layer darkens the whole white design area by a fifth.
  director()->renderFrame();
  // Two opposite corners and the middle of the 720 by 1200 area, so a dimming layer that is too
  // small or misplaced shows up.
  for (auto [x, y] : {std::pair{0, 0}, std::pair{719, 1199}, std::pair{360, 600}}) {
    const uint32_t p = pixel(x, y);
    SCOPED_TRACE(::testing::Message() << "pixel " << x << "," << y << " = " << std::hex << p);
    // The result stays opaque, so the premultiplied colours can be compared as they are.
    EXPECT_EQ(p >> 24, 0xFFu);
    // White is 255; less a fifth of it, 51, leaves 204. The tolerance is for rounding in the
    // blend.
    EXPECT_NEAR(int((p >> 16) & 0xFF), 204, 2);
    EXPECT_NEAR(int((p >> 8) & 0xFF), 204, 2);
    EXPECT_NEAR(int(p & 0xFF), 204, 2);
  }
  // After both are closed the next frame must be plain white again, with no trace of the dimming.
  d2->dismiss();
  d1->dismiss();
  director()->renderFrame();
  EXPECT_NEAR(int(pixel(360, 600) & 0xFF), 255, 1);
}

// The dialog base on its own.
class BaseDialogTest : public shelltest::ShellFixture {};

TEST_F(BaseDialogTest, ClaimsTouchesWithoutSwallowingThem) {
  RecordingScreen* a = makeScreen("A");
  application()->switchScreen(a);
  shelltest::ListenerProbe below;
  // The probe is a listener apart from the screen's own, so it stays on when the dialog switches
  // the screen's controls off.
  below.attach(a->getLayer());
  eng::RefPtr<TestDialog> d(TestDialog::create());
  application()->addDialog(d.get());
  takeHooks();

  touch(Phase::BEGAN, 100, 100);
  touch(Phase::MOVED, 120, 100);
  touch(Phase::ENDED, 120, 100);
  EXPECT_EQ(d->mBegan, 1);
  // The later phases show that the dialog's claim on the touch does not take it away from others.
  EXPECT_THAT(below.heard, ElementsAre("began", "moved", "ended")) << "a listener below still hears the touch";
  EXPECT_THAT(takeHooks(), IsEmpty()) << "the screen below is off while the dialog is open";

  // The dialog hears touches anywhere, not only over a content box.
  touch(Phase::BEGAN, 700, 1190);
  touch(Phase::ENDED, 700, 1190);
  EXPECT_EQ(d->mBegan, 2);
}

TEST_F(BaseDialogTest, HasItsTouchListenerOnlyWhileInTheScene) {
  auto* dispatcher = director()->getEventDispatcher();
  eng::RefPtr<TestDialog> d(TestDialog::create());
  EXPECT_EQ(d->getTouchListener(), nullptr);

  eng::RefPtr<eng::Node> holder(eng::Node::create());
  holder->addChild(d.get());
  EXPECT_EQ(d->getTouchListener(), nullptr) << "a parent outside the scene is not the scene";

  // Counted before the dialog enters, so other listeners do not matter to the sum at the end.
  const std::size_t before = dispatcher->listenerCount();
  // The dialog enters the scene through its parent: what counts is being in the running scene, not
  // who adds it.
  application()->addChild(holder.get());
  ASSERT_NE(d->getTouchListener(), nullptr);
  EXPECT_TRUE(d->getTouchListener()->isRegistered());
  EXPECT_EQ(d->getTouchListener()->getAssociatedNode(), d.get());
  EXPECT_FALSE(d->getTouchListener()->isSwallowTouches());
  EXPECT_TRUE(d->isKeyboardEnabled());
  touch(Phase::BEGAN, 10, 10);
  touch(Phase::ENDED, 10, 10);
  EXPECT_EQ(d->mBegan, 1);

  // The dialog forgets its listener on leaving; this reference lets the test see that the
  // dispatcher has dropped it too.
  eng::RefPtr<eng::EventListenerTouchOneByOne> old(d->getTouchListener());
  // The holder still owns the dialog, so only the link to the scene is cut.
  application()->removeChild(holder.get());
  EXPECT_EQ(d->getTouchListener(), nullptr);
  EXPECT_FALSE(old->isRegistered());
  touch(Phase::BEGAN, 10, 10);
  touch(Phase::ENDED, 10, 10);
  EXPECT_EQ(d->mBegan, 1);

  // Back in the scene: one listener again, not two.
  application()->addChild(holder.get());
  EXPECT_NE(d->getTouchListener(), nullptr);
  // If the first pair had stayed registered, the number would be before + 4.
  EXPECT_EQ(dispatcher->listenerCount(), before + 2) << "touch and key listener of the dialog";

  // The engine tearing the scene down takes the listener too.
  director()->end();
  EXPECT_EQ(d->getTouchListener(), nullptr);
}

TEST_F(BaseDialogTest, ControlsSwitchTheMenuAndTheKeys) {
  eng::RefPtr<TestDialog> d(TestDialog::create());
  // Added as a plain child instead of through addDialog, so the manager takes no part in switching
  // its controls.
  application()->addChild(d.get(), 1000);
  d->disableControl();
  EXPECT_FALSE(d->mMenu->isEnabled());
  EXPECT_FALSE(d->isKeyboardEnabled());
  d->enableControl();
  EXPECT_TRUE(d->mMenu->isEnabled());
  EXPECT_TRUE(d->isKeyboardEnabled());
  // The dialog's own key handling does nothing with the back key.
  key();
  // It is still in the scene: closing on the back key is left to the derived dialogs.
  EXPECT_EQ(d->getParent(), application());
}

}  // namespace
