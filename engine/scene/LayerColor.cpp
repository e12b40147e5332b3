/*
 * Builds window-sized or custom-sized colour layers and fills their content box through cairo.
 */
#include "engine/scene/LayerColor.h"

#include <cairo.h>

#include "engine/scene/Director.h"
#include "engine/scene/Renderer.h"

namespace eng {

LayerColor* LayerColor::create(const Color4B& color) {
  Size win = Director::getInstance()->getWinSize();
  return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
  auto* l = new LayerColor();
  l->mColor = Color3B(color.r, color.g, color.b);
  // The colour's alpha becomes the node's opacity and comes back to draw as its alpha argument:
  // 128 under a parent that does not cascade arrives as 128/255, about 0.5.
  l->mOpacity = color.a;
  l->mContentSize = Size(width, height);
  l->autorelease();
  return l;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& nodeToWorld, float alpha) {
  if (alpha <= 0) return;
  cairo_t* cr = renderer.context();
  cairo_save(cr);
  if (renderer.setTransform(nodeToWorld)) {
    cairo_rectangle(cr, 0, 0, mContentSize.width, mContentSize.height);
    cairo_set_source_rgba(cr, mColor.r / 255.0, mColor.g / 255.0, mColor.b / 255.0, alpha);
    cairo_fill(cr);
  }
  // Undoes the transform, so it does not leak into the next node drawn.
  cairo_restore(cr);
}

}  // namespace eng
