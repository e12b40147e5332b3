/*
 * Ties a screen's input listeners and transition actions to a layer that comes and goes. The
 * manager calls onCreate, onCreateLayer and setLayer, then onLayerCreated once the layer is in
 * place, which registers the touch and key listeners. When the layer leaves the scene, its exit
 * callback runs onDestroyLayer and both are removed. The screen outlives its layers, and onDestroy
 * lets go of the transition actions at the end.
 */
#include "app/BaseScreen.h"

#include "app/Application.h"
#include "engine/scene/Director.h"
#include "engine/scene/Event.h"
#include "engine/scene/EventListenerKeyboard.h"
#include "engine/scene/ParticleFlower.h"
#include "engine/scene/Touch.h"

// The key listener's lambdas hold a raw this, so it must leave the dispatcher before the screen is
// gone.
BaseScreen::~BaseScreen() {
  unRegisterTouch();
  if (mKeyListener) eng::Director::getInstance()->getEventDispatcher()->removeEventListener(mKeyListener.get());
}

void BaseScreen::enableControl() {
  registerTouch();
  setKeyPadEnable(true);
}

void BaseScreen::disableControl() {
  unRegisterTouch();
  setKeyPadEnable(false);
}

void BaseScreen::onCreate() { mLayer = nullptr; }

BaseLayer* BaseScreen::onCreateLayer() { return BaseLayer::create(); }

void BaseScreen::onLayerCreated() {
  registerTouch();
  setKeyPadEnable(true);
}

void BaseScreen::onDestroyLayer() {
  unRegisterTouch();
  setKeyPadEnable(false);
}

void BaseScreen::onDestroy() {
  mLayer = nullptr;
  mListAction.clear();
  // These raw pointers are kept valid by mListAction, so they are cleared together with it.
  mAniShow = mAniFinish = mAniFadeIn = mAniFadeOut = nullptr;
}

void BaseScreen::setLayer(BaseLayer* layer) {
  if (!layer) {
    mLayer = nullptr;
    return;
  }
  if (mLayer) return;  // a second layer while one is set is ignored
  mLayer = layer;
  // Whenever the layer leaves the running scene (removed by the manager, or the scene torn
  // down), the screen loses its listeners.
  layer->setOnExitCallback([this]() { onDestroyLayer(); });
}

void BaseScreen::registerTouch() {
  // Without a layer there is no node to listen on, and a second listener would deliver each touch
  // twice.
  if (mTouchListener || !mLayer) return;
  mTouchListener = eng::listenTouchesOneByOne(this, mLayer, eng::Director::getInstance()->getEventDispatcher());
}

void BaseScreen::unRegisterTouch() {
  if (!mTouchListener) return;
  eng::Director::getInstance()->getEventDispatcher()->removeEventListener(mTouchListener.get());
  mTouchListener.reset();
}

void BaseScreen::setKeyPadEnable(bool enable) {
  // The flag decides whether there is work, so a repeated call with the same value keeps the
  // present listener.
  if (enable == mIsKeypadEnable) return;
  mIsKeypadEnable = enable;
  auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();
  if (mKeyListener) {
    dispatcher->removeEventListener(mKeyListener.get());
    mKeyListener.reset();
  }
  if (enable) {
    auto* listener = eng::EventListenerKeyboard::create();
    listener->onKeyPressed = [this](eng::KeyCode k, eng::Event* e) { onKeyPressed(k, e); };
    listener->onKeyReleased = [this](eng::KeyCode k, eng::Event* e) { onKeyReleased(k, e); };
    // Without a layer there is nothing to register on; the listener waits for none.
    if (mLayer) dispatcher->addEventListenerWithSceneGraphPriority(listener, mLayer);
    mKeyListener = listener;
  }
}

void BaseScreen::createAni() {
  // The actions are made once until onDestroy clears them. A filled list is also what
  // hasTransitionActions reports, so this call makes finishCurrentScreen animate the screen's
  // departure.
  if (!mListAction.empty()) return;
  // On show x runs from -720 to 0, on finish from 0 to 720, so the layer enters on the left and
  // leaves on the right.
  mAniShow = eng::MoveTo::create(kAniTime, eng::Vec2(0, 0));
  mAniFinish = eng::MoveTo::create(kAniTime, eng::Vec2(720, 0));
  mAniFadeIn = eng::FadeIn::create(kAniTime);
  mAniFadeOut = eng::FadeOut::create(kAniTime);
  mListAction.pushBack(mAniShow);
  mListAction.pushBack(mAniFinish);
  mListAction.pushBack(mAniFadeIn);
  mListAction.pushBack(mAniFadeOut);
}

void BaseScreen::onStartAniShow(ScreenAnimation animation) {
  if (!mLayer) return;
  if (animation == ScreenAnimation::kSlideIn) {
    mLayer->setPositionX(-720);
  } else if (animation == ScreenAnimation::kFadeIn) {
    mLayer->setOpacity(0);             // every direct child
    mLayer->eng::Node::setOpacity(0);  // and the layer's own value, where the fade-in starts
  }
}

void BaseScreen::finish() { app::Application::getInstance()->finishCurrentScreen(); }

bool BaseScreen::onTouchBegan(eng::Touch* touch, eng::Event*) {
  if (!mLayer) return true;
  auto* effect = eng::ParticleFlower::createWithTotalParticles(kTouchEffectParticles);
  effect->setPosition(touch->getLocation());
  // The tag lets the move and end handlers find the effect again without a stored pointer.
  mLayer->addChild(effect, kTouchEffectZ, kTouchEffectTag);
  effect->setVisible(true);
  return true;
}

void BaseScreen::onTouchMoved(eng::Touch* touch, eng::Event*) {
  if (!mLayer) return;
  if (eng::Node* effect = mLayer->getChildByTag(kTouchEffectTag)) effect->setPosition(touch->getLocation());
}

void BaseScreen::onTouchEnded(eng::Touch*, eng::Event*) {
  if (mLayer) mLayer->removeChildByTag(kTouchEffectTag, true);
}
