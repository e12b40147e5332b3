#pragma once
// A short message near the bottom of the screen: fades in, stays for its duration, fades out.
// Toasts never overlap: one asked for while another shows waits its turn, first in, first out.
// A message already on screen or waiting is not queued a second time, so repeated failures
// do not pile up a minute of the same toast.
#include <string>

#include "engine/base/RefVector.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

class Toast : public eng::Node {
 public:
  static constexpr int kTag = 8785768;
  static constexpr int kZ = 10000;
  static constexpr float kFade = 0.3f;
  static constexpr float kMaxLineWidth = 576;

  // Shows the message at once, or after the toasts already waiting; nothing when the same
  // text is showing or waiting already.
  static void show(eng::Scene* scene, const std::string& text, float duration);
  // A toast with its fields set, not yet shown.
  static Toast* create(eng::Scene* scene, const std::string& text, float duration);

  const char* kind() const override { return "Toast"; }
  // Puts this toast on screen.
  void show();
  // End of the toast's animation: leaves the scene and shows the next waiting toast.
  void endShow();
  void onExit() override;

  const std::string& getText() const { return mText; }
  float getDuration() const { return mDuration; }

  static eng::RefVector<Toast> mListWait4Show;
  static bool mIsShowing;
  // The text of the toast on screen while mIsShowing.
  static std::string mShowingText;

 private:
  Toast() = default;

  eng::Scene* mScene = nullptr;  // the application scene, which outlives its toasts
  std::string mText;
  float mDuration = 0;
  bool mEnding = false;
};
