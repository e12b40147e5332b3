/*
 * Adds to a plain layer the filled box and the device bounds by which a partial redraw can skip
 * it.
 */
#pragma once
// LayerColor: a layer filled with one colour.
#include "engine/scene/Layer.h"

namespace eng {

class LayerColor : public Layer {
 public:
  bool deviceBounds(const Renderer& renderer, const AffineTransform& toWorld, Rect& out) const override {
    // The fill never leaves the content box; 2 device pixels are added on each side.
    out = boxBounds(renderer, toWorld, 2);
    return true;
  }
  static LayerColor* create(const Color4B& color);
  static LayerColor* create(const Color4B& color, float width, float height);
  const char* kind() const override { return "LayerColor"; }
  void draw(Renderer& renderer, const AffineTransform& nodeToWorld, float alpha) override;

 protected:
  LayerColor() = default;
};

}  // namespace eng
