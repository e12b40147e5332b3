#pragma once
// A modal layer shown above every screen by the manager's dialog stack. It claims every touch
// that reaches it (without swallowing it); the manager disables the screen below.
#include "app/BaseLayer.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Event.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/Touch.h"

class BaseDialog : public BaseLayer {
 public:
  static BaseDialog* create();
  const char* kind() const override { return "BaseDialog"; }

  void enableControl() override;
  void disableControl() override;
  virtual void dismiss();

  void onEnter() override;
  void onExit() override;
  virtual bool onTouchBegan(eng::Touch* touch, eng::Event* event) { return true; }
  virtual void onTouchMoved(eng::Touch* touch, eng::Event* event) {}
  virtual void onTouchEnded(eng::Touch* touch, eng::Event* event) {}
  virtual void onTouchCancelled(eng::Touch* touch, eng::Event* event) {}

  void registerTouch();
  void unRegisterTouch();
  eng::EventListenerTouchOneByOne* getTouchListener() const { return mTouchListener.get(); }

 protected:
  BaseDialog() = default;
  ~BaseDialog() override;
  eng::RefPtr<eng::EventListenerTouchOneByOne> mTouchListener;
};
