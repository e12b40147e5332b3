/*
 * Runs the screen stack, the transitions between screens and the dialog stack. A covered screen
 * stays in mListScreen but loses its layer, so finishing the one above builds it a new layer.
 * Animated changes end in callbacks: endAniShow calls the current screen's onLayerCreated, while
 * endAniHide and endAniFinish take the oldest entry of their waiting list and drop its layer. The
 * screen on top supplies the actions for itself and for the one beneath.
 */
#include "app/ApplicationManager.h"

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/DrawNode.h"

ApplicationManager::ApplicationManager() {
  schedule([this](float dt) { updateScreen(dt); }, kUpdateInterval, "screen_update");
  // Tells the scheduler how long updates would change nothing; with no screen that is 1e9 seconds,
  // in effect no reason to wake.
  setScheduleQuietTime("screen_update",
                       [this]() { return mCurrentScreen ? mCurrentScreen->getUpdateQuietTime() : 1e9; });
}

void ApplicationManager::updateScreen(float dt) {
  if (mCurrentScreen) mCurrentScreen->onUpdate(dt);
}

BaseLayer* ApplicationManager::buildLayer(BaseScreen* screen) {
  BaseLayer* layer = screen->onCreateLayer();
  // The screen gets its layer before the layer joins the scene, so the exit callback is already in
  // place when it enters.
  screen->setLayer(layer);
  if (layer) addChild(layer, 0);
  return layer;
}

void ApplicationManager::animateIn(BaseScreen* screen, BaseLayer* layer, eng::Action* animation, ScreenAnimation kind) {
  layer->stopAllActions();
  screen->onStartAniShow(kind);
  layer->runAction(eng::Sequence::create(static_cast<eng::FiniteTimeAction*>(animation),
                                         eng::CallFunc::create([this]() { endAniShow(); })));
}

void ApplicationManager::switchScreenWithAni(BaseScreen* screen, ScreenAnimation animation, bool isCreate) {
  if (!screen) return;
  eng::RefPtr<BaseScreen> keep(screen);
  if (animation != ScreenAnimation::kSlideIn) {
    if (mCurrentScreen) {
      BaseScreen* old = mCurrentScreen;
      if (BaseLayer* layer = old->getLayer()) removeChild(layer, true);
      // Without this, setLayer would ignore the new layer when the screen is uncovered later.
      old->setLayer(nullptr);
    }
    mCurrentScreen = screen;
    if (isCreate) screen->onCreate();
    mListScreen.pushBack(screen);
    buildLayer(screen);
    screen->onLayerCreated();
    return;
  }

  screen->createAni();
  BaseScreen* old = nullptr;
  if (mCurrentScreen) {
    mListHide.pushBack(mCurrentScreen);
    old = mCurrentScreen;
  }
  mCurrentScreen = screen;
  if (isCreate) screen->onCreate();
  mListScreen.pushBack(screen);
  BaseLayer* layer = buildLayer(screen);
  if (old && old->getLayer()) {
    // The new screen's fade-out runs on the old layer, which stays in the scene until endAniHide
    // removes it.
    old->getLayer()->runAction(eng::Sequence::create(static_cast<eng::FiniteTimeAction*>(screen->getAniFadeOut()),
                                                     eng::CallFunc::create([this]() { endAniHide(); })));
  }
  if (layer) animateIn(screen, layer, screen->getAniShow(), ScreenAnimation::kSlideIn);
}

void ApplicationManager::endAniShow() {
  eng::log("endAniShow");
  if (mCurrentScreen) mCurrentScreen->onLayerCreated();
}

void ApplicationManager::endAniHide() {
  eng::log("endAniHide");
  if (mListHide.empty()) return;
  eng::RefPtr<BaseScreen> screen(mListHide.front());
  if (screen) {
    if (BaseLayer* layer = screen->getLayer()) removeChild(layer, true);
    screen->setLayer(nullptr);
  }
  mListHide.erase(0);
}

void ApplicationManager::finishCurrentScreen() {
  eng::Action* fadeIn = nullptr;
  eng::RefPtr<eng::Action> keepFadeIn;
  if (mCurrentScreen) {
    eng::RefPtr<BaseScreen> finished(mCurrentScreen);
    if (finished->hasTransitionActions()) {
      fadeIn = finished->getAniFadeIn();
      // The fade-in belongs to the finishing screen but runs on the uncovered one, so a reference
      // holds it until animateIn has used it.
      keepFadeIn = fadeIn;
      mListFinish.pushBack(finished.get());
      if (BaseLayer* layer = finished->getLayer()) {
        layer->runAction(eng::Sequence::create(static_cast<eng::FiniteTimeAction*>(finished->getAniFinish()),
                                               eng::CallFunc::create([this]() { endAniFinish(); })));
      }
    } else {
      if (BaseLayer* layer = finished->getLayer()) removeChild(layer, true);
      finished->setLayer(nullptr);
      finished->onDestroy();
    }
    mListScreen.popBack();
    mCurrentScreen = nullptr;
  }
  if (mListScreen.empty()) return;

  // With A below B, popping B leaves A at the back; A gets a new layer but no second onCreate.
  BaseScreen* uncovered = mListScreen.back();
  mCurrentScreen = uncovered;
  BaseLayer* layer = buildLayer(uncovered);
  if (fadeIn && layer) {
    animateIn(uncovered, layer, fadeIn, ScreenAnimation::kFadeIn);
  } else {
    uncovered->onLayerCreated();
  }
}

void ApplicationManager::endAniFinish() {
  eng::log("endAniFinish");
  if (mListFinish.empty()) return;
  eng::RefPtr<BaseScreen> screen(mListFinish.front());
  if (screen) {
    if (BaseLayer* layer = screen->getLayer()) removeChild(layer, true);
    screen->setLayer(nullptr);
    screen->onDestroy();
  }
  mListFinish.erase(0);
}

void ApplicationManager::addDialog(BaseDialog* dialog) {
  if (!dialog) return;
  // The first dialog disables the screen and adds the dimming; a later one disables the dialog
  // below it, so one dim layer serves the whole stack.
  if (mListDialog.empty()) {
    if (mCurrentScreen) mCurrentScreen->disableControl();
    addtrans();
  } else {
    mListDialog.back()->disableControl();
  }
  mListDialog.pushBack(dialog);
  addChild(dialog, kDialogZ);
}

void ApplicationManager::removeDialog(BaseDialog* dialog) {
  if (mListDialog.empty()) return;
  // The dialog may itself be the caller, through dismiss, so this reference keeps it alive until
  // the list is settled.
  eng::RefPtr<BaseDialog> keep(dialog);
  if (dialog && dialog->getParent() == this) removeChild(dialog, true);
  if (mListDialog.back() == dialog) {
    mListDialog.popBack();
    if (!mListDialog.empty()) {
      mListDialog.back()->enableControl();
    } else {
      if (mCurrentScreen) mCurrentScreen->enableControl();
      removeTrans();
    }
  } else {
    // Taking out a dialog that lies under another leaves the controls and the dimming as they are.
    mListDialog.eraseObject(dialog);
  }
}

void ApplicationManager::addtrans() {
  auto* dim = eng::DrawNode::create();
  dim->drawSolidRect(eng::Vec2(0, 0), eng::Vec2(720, 1200), eng::Color4F(0, 0, 0, 0.2f));
  addChild(dim, kDimZ, kDimTag);
}

void ApplicationManager::removeTrans() { removeChildByTag(kDimTag, true); }
