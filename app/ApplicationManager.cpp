#include "app/ApplicationManager.h"

#include "platform/DrawNode.h"
#include "platform/Log.h"

ApplicationManager::ApplicationManager() {
  schedule([this](float dt) { updateScreen(dt); }, kUpdateInterval, "screen_update");
}

void ApplicationManager::updateScreen(float dt) {
  if (mCurrentScreen) mCurrentScreen->onUpdate(dt);
}

void ApplicationManager::switchScreenWithAni(BaseScreen* screen, int aniType, bool isCreate) {
  if (!screen) return;
  eng::RefPtr<BaseScreen> keep(screen);
  if (aniType != 1) {
    if (mCurrentScreen) {
      BaseScreen* old = mCurrentScreen;
      if (BaseLayer* layer = old->getLayer()) removeChild(layer, true);
      old->setLayer(nullptr);
    }
    mCurrentScreen = screen;
    if (isCreate) screen->onCreate();
    BaseLayer* layer = screen->onCreateLayer();
    screen->setLayer(layer);
    mListScreen.pushBack(screen);
    if (layer) addChild(layer, 0);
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
  BaseLayer* layer = screen->onCreateLayer();
  screen->setLayer(layer);
  mListScreen.pushBack(screen);
  if (layer) addChild(layer, 0);
  if (old && old->getLayer()) {
    old->getLayer()->runAction(eng::Sequence::create(static_cast<eng::FiniteTimeAction*>(screen->getAniFadeOut()),
                                                     eng::CallFunc::create([this]() { endAniHide(); })));
  }
  if (layer) {
    layer->stopAllActions();
    screen->onStartAniShow(1);
    layer->runAction(eng::Sequence::create(static_cast<eng::FiniteTimeAction*>(screen->getAniShow()),
                                           eng::CallFunc::create([this]() { endAniShow(); })));
  }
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

  BaseScreen* uncovered = mListScreen.back();
  mCurrentScreen = uncovered;
  BaseLayer* layer = uncovered->onCreateLayer();
  uncovered->setLayer(layer);
  if (layer) addChild(layer, 0);
  if (fadeIn && layer) {
    layer->stopAllActions();
    uncovered->onStartAniShow(2);
    layer->runAction(eng::Sequence::create(static_cast<eng::FiniteTimeAction*>(fadeIn),
                                           eng::CallFunc::create([this]() { endAniShow(); })));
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
    mListDialog.eraseObject(dialog);
  }
}

void ApplicationManager::addtrans() {
  auto* dim = eng::DrawNode::create();
  dim->drawSolidRect(eng::Vec2(0, 0), eng::Vec2(720, 1200), eng::Color4F(0, 0, 0, 0.2f));
  addChild(dim, kDimZ, kDimTag);
}

void ApplicationManager::removeTrans() { removeChildByTag(kDimTag, true); }
