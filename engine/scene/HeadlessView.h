#pragma once
// HeadlessView: a display with no window: frames are drawn only when asked for (screenshots,
// benchmarks), or every frame when measuring.
#include "engine/scene/DisplayView.h"

namespace eng {

class HeadlessView : public DisplayView {
 public:
  static HeadlessView* create(float width, float height);
  // Draw every frame as a screen would (to measure it), though nobody sees them.
  void setDrawEveryFrame(bool draw) { mDrawEveryFrame = draw; }
  bool wantsFrames() const override { return mDrawEveryFrame; }
  bool isHeadless() const override { return true; }

 private:
  bool mDrawEveryFrame = false;
};

}  // namespace eng
