#pragma once
// Scene, Layer and LayerColor: full-screen containers placed by their position alone.
#include "engine/scene/Node.h"

namespace eng {

class EventListenerKeyboard;

class Scene : public Node {
 public:
  static Scene* create();
  const char* kind() const override { return "Scene"; }

 protected:
  Scene();
};

class Layer : public Node {
 public:
  static Layer* create();
  const char* kind() const override { return "Layer"; }
  ~Layer() override;
  // The layer's own key handling: a keyboard listener on the layer that calls the two
  // handlers below (which do nothing here).
  void setKeyboardEnabled(bool enabled);
  bool isKeyboardEnabled() const { return mKeyboardListener != nullptr; }
  virtual void onLayerKeyPressed(int keyCode) {}
  virtual void onLayerKeyReleased(int keyCode) {}

 protected:
  Layer();
  EventListenerKeyboard* mKeyboardListener = nullptr;
};

class LayerColor : public Layer {
 public:
  bool deviceBounds(const Renderer& renderer, const AffineTransform& toWorld, Rect& out) const override {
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
