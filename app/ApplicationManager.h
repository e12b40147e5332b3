#pragma once
// The one scene of the program and its screen manager: a stack of screens of which one is
// shown at a time, the transitions between them, a stack of modal dialogs over a dimming
// layer, and the periodic update of the current screen.
#include "app/BaseDialog.h"
#include "app/BaseScreen.h"
#include "engine/base/RefVector.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

class ApplicationManager : public eng::Scene {
 public:
  static constexpr float kUpdateInterval = 0.05f;
  static constexpr int kDimTag = 7658;
  static constexpr int kDimZ = 999;
  static constexpr int kDialogZ = 1000;

  const char* kind() const override { return "ApplicationManager"; }

  virtual void addDialog(BaseDialog* dialog);
  virtual void removeDialog(BaseDialog* dialog);

  void switchScreen(BaseScreen* screen) { switchScreenWithAni(screen, ScreenAnimation::kNone, true); }
  void switchScreenWithAni(BaseScreen* screen) { switchScreenWithAni(screen, ScreenAnimation::kSlideIn, true); }
  // Any animation but the slide shows the screen at once.
  void switchScreenWithAni(BaseScreen* screen, ScreenAnimation animation, bool isCreate);
  void finishCurrentScreen();

  void addtrans();
  void removeTrans();
  void endAniHide();
  void endAniShow();
  void endAniFinish();

  BaseScreen* getCurrentScreen() const { return mCurrentScreen; }
  const eng::RefVector<BaseScreen>& getListScreen() const { return mListScreen; }
  const eng::RefVector<BaseDialog>& getListDialog() const { return mListDialog; }
  eng::RefVector<BaseDialog> mListDialog;

 protected:
  ApplicationManager();
  // Every 0.05 s: the current screen's onUpdate.
  void updateScreen(float dt);
  // Asks the screen for a new layer, gives it the layer and adds the layer to the scene.
  BaseLayer* buildLayer(BaseScreen* screen);
  // Runs the animation on the screen's new layer, then endAniShow.
  void animateIn(BaseScreen* screen, BaseLayer* layer, eng::Action* animation, ScreenAnimation kind);

  BaseScreen* mCurrentScreen = nullptr;  // kept alive by mListScreen
  eng::RefVector<BaseScreen> mListScreen;
  eng::RefVector<BaseScreen> mListHide;
  eng::RefVector<BaseScreen> mListFinish;
};
