/*
 * Works out the pixels per design point from the frame and design sizes and converts frame
 * positions back to design points.
 */
#include "engine/scene/GLView.h"

#include <algorithm>

#include "engine/scene/Director.h"

namespace eng {

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
  mDesignSize = Size(width, height);
  mPolicy = policy;
  updateScale();
}

void GLView::setFrameSize(float width, float height) {
  const bool changed = !(Size(width, height) == mFrameSize);
  mFrameSize = Size(width, height);
  updateScale();
  if (changed) Director::getInstance()->markSceneDirty();
}

void GLView::updateScale() {
  if (mDesignSize.width <= 0 || mDesignSize.height <= 0) return;
  mScaleX = mFrameSize.width / mDesignSize.width;
  mScaleY = mFrameSize.height / mDesignSize.height;
  // With scales 2 and 1, NO_BORDER uses 2 for both axes and SHOW_ALL uses 1; EXACT_FIT keeps them
  // apart.
  if (mPolicy == ResolutionPolicy::NO_BORDER) mScaleX = mScaleY = std::max(mScaleX, mScaleY);
  if (mPolicy == ResolutionPolicy::SHOW_ALL) mScaleX = mScaleY = std::min(mScaleX, mScaleY);
}

// The y axis is turned over: at scale 2 in a frame 2400 high, py 600 becomes (2400 - 600) / 2 =
// 900.
Vec2 GLView::frameToDesign(float px, float py) const { return Vec2(px / mScaleX, (mFrameSize.height - py) / mScaleY); }

HeadlessView* HeadlessView::create(float width, float height) {
  auto* v = new HeadlessView();
  v->setFrameSize(width, height);
  return v;
}

}  // namespace eng
