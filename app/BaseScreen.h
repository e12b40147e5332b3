#pragma once
// One screen of the program. Not a node: the screen manager asks it to build a full-screen
// layer when it is shown and drops that layer when it is covered or finished. It owns the
// layer's touch and key listeners and its four transition actions.
#include "app/BaseLayer.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/RefVector.h"
#include "engine/scene/Actions.h"
#include "engine/scene/Event.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerKeyboard.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/Touch.h"

// How a screen's layer comes on: at once, sliding in from the left (a screen shown over
// another), or fading in (a screen uncovered when the one above it finishes).
enum class ScreenAnimation { kNone = -1, kSlideIn = 1, kFadeIn = 2 };

class BaseScreen : public eng::Ref {
 public:
  static constexpr float kAniTime = 0.25f;
  static constexpr int kTouchEffectTag = 0;
  static constexpr int kTouchEffectZ = 100;
  static constexpr int kTouchEffectParticles = 500;

  virtual void onUpdate(float dt) {}
  // Seconds during which onUpdate would change nothing on screen: a still window sleeps
  // through them. 0 (the default) is every update; a screen whose update shows the clock
  // says when its minute turns.
  virtual double getUpdateQuietTime() const { return 0; }
  virtual void enableControl();
  virtual void disableControl();
  virtual void onCreate();
  virtual BaseLayer* onCreateLayer();
  virtual void onLayerCreated();
  virtual void onDestroyLayer();
  virtual void onDestroy();
  virtual void onKeyReleased(eng::KeyCode keyCode, eng::Event* event) {}
  virtual void onKeyPressed(eng::KeyCode keyCode, eng::Event* event) {}
  virtual bool onTouchBegan(eng::Touch* touch, eng::Event* event);
  virtual void onTouchMoved(eng::Touch* touch, eng::Event* event);
  virtual void onTouchEnded(eng::Touch* touch, eng::Event* event);
  virtual void onTouchCancelled(eng::Touch* touch, eng::Event* event) {}

  void setLayer(BaseLayer* layer);
  BaseLayer* getLayer() const { return mLayer; }
  void registerTouch();
  void unRegisterTouch();
  void setKeyPadEnable(bool enable);
  void createAni();
  void onStartAniShow(ScreenAnimation animation);
  void finish();

  bool hasTransitionActions() const { return !mListAction.empty(); }
  eng::Action* getAniShow() const { return mAniShow; }
  eng::Action* getAniFinish() const { return mAniFinish; }
  eng::Action* getAniFadeIn() const { return mAniFadeIn; }
  eng::Action* getAniFadeOut() const { return mAniFadeOut; }
  eng::EventListenerTouchOneByOne* getTouchListener() const { return mTouchListener.get(); }
  eng::EventListenerKeyboard* getKeyListener() const { return mKeyListener.get(); }
  bool isKeypadEnable() const { return mIsKeypadEnable; }

 protected:
  BaseScreen() = default;
  ~BaseScreen() override;

  BaseLayer* mLayer = nullptr;  // not owned: the scene graph owns it while it is shown
  eng::RefPtr<eng::EventListenerTouchOneByOne> mTouchListener;
  eng::RefPtr<eng::EventListenerKeyboard> mKeyListener;
  bool mIsKeypadEnable = false;
  eng::Action* mAniShow = nullptr;
  eng::Action* mAniFinish = nullptr;
  eng::Action* mAniFadeIn = nullptr;
  eng::Action* mAniFadeOut = nullptr;
  eng::RefVector<eng::Action> mListAction;  // keeps the four transition actions alive
};
