/*
 * Gives a modal layer its own touch listener and key handling while it is in the running scene.
 * onEnter turns both on and onExit removes the touch listener. dismiss hands the dialog to the
 * application's dialog stack, which calls disableControl when another dialog covers it and
 * enableControl when it is on top again.
 */
#include "app/BaseDialog.h"

#include "app/Application.h"
#include "engine/scene/Director.h"
#include "engine/scene/Event.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/Touch.h"

BaseDialog* BaseDialog::create() {
  auto* dialog = new BaseDialog();
  dialog->autorelease();
  return dialog;
}

BaseDialog::~BaseDialog() { unRegisterTouch(); }

void BaseDialog::onEnter() {
  BaseLayer::onEnter();
  registerTouch();
  setKeyboardEnabled(true);  // the layer's own key handling: no action on the back key
}

void BaseDialog::onExit() {
  BaseLayer::onExit();
  unRegisterTouch();
}

void BaseDialog::registerTouch() {
  // Keeps a repeated call from adding a second listener, which would deliver each touch twice.
  if (mTouchListener) return;
  auto* listener = eng::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(false);
  // The lambdas hold a raw this, so the listener must leave the dispatcher before the dialog is
  // gone; onExit and the destructor both see to that.
  listener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBegan(t, e); };
  listener->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { onTouchMoved(t, e); };
  listener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { onTouchEnded(t, e); };
  listener->onTouchCancelled = [this](eng::Touch* t, eng::Event* e) { onTouchCancelled(t, e); };
  eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
  mTouchListener = listener;
}

void BaseDialog::unRegisterTouch() {
  if (!mTouchListener) return;
  eng::Director::getInstance()->getEventDispatcher()->removeEventListener(mTouchListener.get());
  mTouchListener.reset();
}

void BaseDialog::enableControl() {
  BaseLayer::enableControl();
  setKeyboardEnabled(true);
}

void BaseDialog::disableControl() {
  BaseLayer::disableControl();
  setKeyboardEnabled(false);
}

void BaseDialog::dismiss() { app::Application::getInstance()->removeDialog(this); }
