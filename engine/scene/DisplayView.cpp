/*
 * Keeps the scale from design points to frame pixels in step with both sizes and the policy, and
 * maps frame points back through it.
 */
#include "engine/scene/DisplayView.h"

#include <algorithm>

#include "engine/scene/Director.h"

namespace eng {

void DisplayView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
  mDesignSize = Size(width, height);
  mPolicy = policy;
  updateScale();
}

void DisplayView::setFrameSize(float width, float height) {
  const bool changed = !(Size(width, height) == mFrameSize);
  mFrameSize = Size(width, height);
  updateScale();
  if (changed) Director::getInstance()->markSceneDirty();
}

void DisplayView::updateScale() {
  if (mDesignSize.width <= 0 || mDesignSize.height <= 0) return;
  mScaleX = mFrameSize.width / mDesignSize.width;
  mScaleY = mFrameSize.height / mDesignSize.height;
  // A 1080 x 1200 frame for a 720 x 1200 design gives 1.5 and 1: NO_BORDER uses 1.5 on both axes,
  // SHOW_ALL uses 1.
  if (mPolicy == ResolutionPolicy::NO_BORDER) mScaleX = mScaleY = std::max(mScaleX, mScaleY);
  if (mPolicy == ResolutionPolicy::SHOW_ALL) mScaleX = mScaleY = std::min(mScaleX, mScaleY);
}

Vec2 DisplayView::frameToDesign(float px, float py) const {
  // Frame y runs down and design y up, so y is flipped before it is scaled.
  return Vec2(px / mScaleX, (mFrameSize.height - py) / mScaleY);
}

}  // namespace eng
