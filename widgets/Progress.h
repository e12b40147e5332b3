#pragma once
// The modal waiting spinner: a shaded dialog in the manager's dialog stack with a turning
// spinner and a caption. At most one is open; show and hide are static. A screen whose load
// can be given up lets the back key and its back button (under the shade) reach it.
#include <functional>
#include <vector>

#include "app/BaseDialog.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

class Progress : public BaseDialog {
 public:
  static constexpr float kFrameDelay = 0.04f;
  static constexpr int kFrameCount = 9;
  static constexpr int kFrameSide = 120;
  static constexpr float kBaseScale = 4.7f / 6;

  // Opens the spinner unless one is already requested; the argument has no effect.
  static void show(bool = true);
  // Closes the open spinner, if any.
  static void hide();
  // For the open spinner: the back key, or a touch lifted inside backButton (design points),
  // runs onBack at the start of the next frame (byButton tells which), unless the spinner has
  // closed meanwhile. Forgotten when the spinner closes.
  static void setBackHandler(std::function<void(bool byButton)> onBack, const eng::Rect& backButton);
  static Progress* create();

  const char* kind() const override { return "Progress"; }
  void onExit() override;
  void onLayerKeyReleased(int keyCode) override;
  void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
  // End of each animation cycle: a quarter turn clockwise with the two scales exchanged.
  void endAnimation();

  eng::Sprite* getSpinner() const { return mSpinner; }

  static bool isShowing;
  static Progress* mInstance;  // the open spinner; owned by the dialog stack

  std::vector<eng::RefPtr<eng::SpriteFrame>> mListFrame;
  eng::Sprite* mSpinner = nullptr;  // a child of the dialog
  float mSpinnerScaleX = kBaseScale;
  float mSpinnerScaleY = kBaseScale;

 private:
  Progress() = default;
  ~Progress() override;
  bool init();
  void askBack(bool byButton);

  std::function<void(bool byButton)> mOnBack;
  eng::Rect mBackButton;
};
