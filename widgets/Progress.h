#pragma once
// The modal waiting spinner: a shaded dialog in the manager's dialog stack with a turning
// spinner and a caption. At most one is open; show and hide are static.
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
  static Progress* create();

  const char* kind() const override { return "Progress"; }
  void onExit() override;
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
};
