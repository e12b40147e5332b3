#pragma once
// Layer: a full-screen container placed by its position alone, with its own key handling.
#include "engine/scene/Node.h"

namespace eng {

class EventListenerKeyboard;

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

}  // namespace eng
