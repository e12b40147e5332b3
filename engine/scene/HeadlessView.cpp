/*
 * Creates a windowless view and gives it its frame size.
 */
#include "engine/scene/HeadlessView.h"

namespace eng {

HeadlessView* HeadlessView::create(float width, float height) {
  auto* v = new HeadlessView();
  v->setFrameSize(width, height);
  return v;
}

}  // namespace eng
